#pragma once

#include "tools/host/HostOptions.h"

#include <juce_events/juce_events.h>

// The manager command: opens the plug-in's editor in a window, clicks the
// editor's button that opens the plug-in's preset manager (--click), finds
// that window on the X server by its title, grabs it (--manager-screenshot),
// double-clicks a row of it (--manager-load) and waits for the parameters to
// change, then clicks a text field (--manager-field), types a text
// (--manager-type, in place of its text), clicks a button (--manager-save) and
// grabs the window once more when it has settled (--manager-screenshot-after).
// With --manager-steps the load, type and save give way to the steps of a JSON
// file (drags, clicks, keys, typing), each waiting for its condition (a file
// written, a window shown or gone, the keyboard focus, a settled screen); see
// the steps' description in ManagerRun.cpp.
// Every input goes through the X server as a user's would (xdotool), natively
// and under Wine. Points are in pixels of the manager window's client area.
//
// Calls onFinished once with the JSON result and the exit code; destroying the
// returned object closes the windows.
[[nodiscard]] std::shared_ptr<void> startManagerRun (const HostOptions& options,
                                                     std::function<void (const juce::var&, int)> onFinished);
