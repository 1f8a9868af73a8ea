/*
 * Sets up a vertically dragged rotary slider without a text box and can narrow its mouse area to a
 * smaller box.
 */
#include "editor/Widget.h"

Widget::Widget()
    : juce::Slider (juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox)
{
    setPaintingIsUnclipped (true);
    setRepaintsOnMouseActivity (false);
}

Widget::~Widget()
{
    customImage = {};
}

bool Widget::hitTest (int x, int y)
{
    if (! juce::Component::hitTest (x, y))
        return false;

    if (! useHitBox)
        return true;

    // Both edges are excluded: hitLeft 10 and hitRight 20 accept x from 11 to 19.
    return hitLeft < x && x < hitRight && hitTop < y && y < hitBottom;
}
