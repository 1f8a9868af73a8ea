/*
 * Splits the row between a fixed label area and a meter that takes the remaining width, and draws
 * the label text itself.
 */
#include "editor/MeterRow.h"

namespace
{
// Width reserved for the label; the meter starts 2 pixels after it.
constexpr int labelAreaWidth = 36;
constexpr int labelBoxWidth = 34;
} // namespace

MeterRow::MeterRow (const juce::String& labelText, int meterMode, juce::Colour labelTextColour)
    : meter (meterMode)
    , label (labelText)
    , labelColour (labelTextColour)
{
    addAndMakeVisible (meter);
}

void MeterRow::resized()
{
    // At width 100 the meter gets x 38 and width 60, which leaves 2 pixels free at the right; at
    // width 30 its width is held at 0 instead of going to -4.
    const auto labelArea = juce::jmin (getWidth(), labelAreaWidth);
    meter.setBounds (labelArea + 2,
                     3,
                     juce::jmax (getWidth() - labelArea - 4, 0),
                     juce::jmax (getHeight() - 6, 0));
}

void MeterRow::paint (juce::Graphics& g)
{
    g.setFont (juce::Font (10.0f));
    g.setColour (labelColour);
    g.drawFittedText (label, juce::Rectangle<int> (0, 0, labelBoxWidth, getHeight()), juce::Justification::centredRight, 1, 1.0f);
}
