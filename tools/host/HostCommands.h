#pragma once

#include "tools/host/HostOptions.h"

#include <juce_events/juce_events.h>

// The test host's commands. Each runs on the message thread. The synchronous
// ones return the exit code (0 success, 1 failure) and fill result with the
// JSON object to print; "play" prints its own report for people.
namespace HostCommands
{
[[nodiscard]] int run (const HostOptions& options, juce::var& result);

// The editor command keeps a window open while the message loop runs; it
// calls onFinished once, with the JSON result and the exit code, when its time
// is up, its screenshot is saved or the user closed the window. Destroying the
// returned object closes the window.
[[nodiscard]] std::shared_ptr<void> startEditor (const HostOptions& options,
                                                 std::function<void (const juce::var&, int)> onFinished);
} // namespace HostCommands
