#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A choice shown as a filmstrip frame (the selected item's index) with no text;
// WidgetLookAndFeel::drawComboBox draws it. The product creates none.
class WaveformWidget : public juce::ComboBox
{
public:
    WaveformWidget() = default;
    ~WaveformWidget() override = default;

    int imageIndex = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WaveformWidget)
};
