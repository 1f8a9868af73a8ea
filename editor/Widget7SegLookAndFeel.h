#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Draws Widget7Seg sliders as right-aligned digits from a filmstrip and plain
// square-cornered button backgrounds. Built by every editor, attached to nothing
// in the product. Message thread only.
class Widget7SegLookAndFeel : public juce::LookAndFeel_V4
{
public:
    Widget7SegLookAndFeel() = default;
    ~Widget7SegLookAndFeel() override = default;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    // The frames drawn for a value at numDigits positions, left to right:
    // 0-9 digits, 10 the minus sign, 11 blank. drawRotarySlider draws exactly these.
    [[nodiscard]] static juce::Array<int> framesForValue (double value, int numDigits);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Widget7SegLookAndFeel)
};
