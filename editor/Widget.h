#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The skinned knob: a rotary slider that WidgetLookAndFeel draws as one frame
// of a filmstrip of the shared skin. Message thread only.
class Widget : public juce::Slider
{
public:
    Widget();
    ~Widget() override;

    // Outside the hit box (when useHitBox is set) the knob takes no mouse hits.
    bool hitTest (int x, int y) override;

    int imageIndex = 0;      // the filmstrip in qel::skinImages
    juce::Image customImage; // drawn instead of the filmstrip's image when valid; the frame geometry stays the filmstrip's
    bool useHitBox = false;
    int hitLeft = 0, hitRight = 0, hitTop = 0, hitBottom = 0; // exclusive bounds, component pixels

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Widget)
};
