#pragma once

#include "tools/host/HostOptions.h"

#include <juce_events/juce_events.h>

// The manager-close command: opens the plug-in's editor in a window, clicks
// the editor's button that opens the preset manager (--click), sends the
// clicks --manager-click to the manager window in order (each but the last
// waits for the window to change and settle), waits for the box titled
// --box-title that the last one opens, then closes the editor as a host does,
// keeping the plug-in instance and the process running, and waits for the box
// and the manager window to leave the screen. It reports whether each left.
// Every input goes through the X server (xdotool), natively and under Wine;
// points are in pixels of the manager window's client area.
//
// Calls onFinished once with the JSON result and the exit code; destroying the
// returned object closes what is still open.
[[nodiscard]] std::shared_ptr<void> startManagerCloseRun (const HostOptions& options,
                                                          std::function<void (const juce::var&, int)> onFinished);
