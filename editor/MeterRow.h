#pragma once

#include "editor/LevelMeter.h"

// One labelled meter of the editor: a short label at the left and a
// LevelMeter to its right. The editor writes the fields directly (message
// thread) and repaints the row; the row computes nothing over time.
class MeterRow final : public juce::Component
{
public:
    MeterRow (const juce::String& labelText, int meterMode, juce::Colour labelTextColour);

    void paint (juce::Graphics& g) override;
    void resized() override;

    LevelMeter meter;
    juce::String label;
    juce::Colour labelColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterRow)
};
