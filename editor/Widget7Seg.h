#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// A slider shown as numDigits right-aligned 7-segment digits from a filmstrip
// (frames 0-9 digits, 10 minus, 11 blank); Widget7SegLookAndFeel draws it.
// The product creates none.
class Widget7Seg : public juce::Slider
{
public:
    Widget7Seg() = default;
    ~Widget7Seg() override = default;

    int imageIndex = 0;
    std::int8_t numDigits = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Widget7Seg)
};
