#pragma once

#include "editor/ControlTypes.h"

#include <array>

// The skinned switch: a toggle button that WidgetLookAndFeel draws as frame 0
// (off) or 1 (on) of a two-frame filmstrip. It takes mouse hits only strictly
// inside its hit box, so a switch whose box was never set accepts none.
// Message thread only.
class BtnWidget : public juce::ToggleButton
{
public:
    explicit BtnWidget (bool inverted);
    ~BtnWidget() override;

    bool hitTest (int x, int y) override;

    // A 14 x 26 box centred in one frame of the filmstrip imageIndex.
    void updateHitBox();

    // Shows each linked pair's shownWhenOn component exactly while the switch is
    // on and its shownWhenOff component exactly while it is off.
    void updateLinkedVisibility();

    int imageIndex = 0;
    bool inverted = false;                                    // draw frame 1 while off and frame 0 while on
    int hitLeft = 0, hitRight = 0, hitTop = 0, hitBottom = 0; // exclusive bounds
    std::array<qel::VisibilityPair*, 6> links {};             // not owned; null entries are skipped

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BtnWidget)
};
