#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The skin's artwork, drawn procedurally. Every image is a filmstrip in the
// layout the editor reads: frames stacked top to bottom, each the full width.
namespace skinart
{
// The size of the editor background; at least 696 x 366 so the product's
// layout fits, with a margin to the right of and below the meter rows.
constexpr int backgroundWidth = 708;
constexpr int backgroundHeight = 378;

struct Fonts
{
    juce::Typeface::Ptr regular; // also shipped as the skin's font
    juce::Typeface::Ptr bold;
};

juce::Image drawBackground (const Fonts& fonts);
juce::Image drawKnobStrip (int size, int numFrames);
juce::Image drawSwitchStrip (int size);
juce::Image drawBrowserBackground (int width, int height);
juce::Image drawBrowserButtonStrip (int size, bool next);
} // namespace skinart
