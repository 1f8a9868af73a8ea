#pragma once

#include <juce_graphics/juce_graphics.h>

// The test host's manager runs find the windows the plug-in opens (the
// manager, its boxes) by title: natively through the X server, under Wine
// through the Windows API. Message thread.
// A visible top-level window titled exactly title: its client area in screen
// pixels and its id. False when there is none (error stays empty) or when the
// X server could not be asked (error says why).
[[nodiscard]] bool findWindow (const juce::String& title, juce::Rectangle<int>& area, juce::String& id, juce::String& error);

// The id and area of a window found, as the runs report it in their JSON.
[[nodiscard]] juce::var describeWindow (const juce::String& id, juce::Rectangle<int> area);
