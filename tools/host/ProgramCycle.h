#pragma once

#include "tools/host/HostOptions.h"

#include <juce_events/juce_events.h>

// The cycle-programs command, a host's program walk as an application with its
// message loop on the main thread does it: one instance, each of its programs
// selected in turn with setCurrentProgram, one block processed and the message
// loop left to run for 150 ms after each, then the instance destroyed.
// The host quits as soon as onFinished has been called, so a plug-in that
// leaves something in the host's message loop keeps the host from ending.
//
// Calls onFinished once, from the message loop, with the JSON result and the
// exit code; destroying the returned object destroys the instance.
[[nodiscard]] std::shared_ptr<void> startProgramCycle (const HostOptions& options,
                                                       std::function<void (const juce::var&, int)> onFinished);
