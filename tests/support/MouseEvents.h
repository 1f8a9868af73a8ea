#pragma once

// Mouse events as a window would deliver them to a component, for tests that
// press and release without a desktop window.
#include <juce_gui_basics/juce_gui_basics.h>

namespace mousetest
{
inline juce::MouseEvent mouseEvent (juce::Component& component, int x, int y, juce::ModifierKeys mods, int clicks = 1)
{
    const juce::Point<float> position (static_cast<float> (x), static_cast<float> (y));
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, position, now, clicks, false };
}

inline const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);
inline const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
inline const juce::ModifierKeys middleButton (juce::ModifierKeys::middleButtonModifier);

inline void press (juce::Component& component, int x, int y, juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    component.mouseDown (mouseEvent (component, x, y, mods, clicks));
}

inline void release (juce::Component& component, int x, int y, juce::ModifierKeys mods = leftButton, int clicks = 1)
{
    component.mouseUp (mouseEvent (component, x, y, mods, clicks));
}

inline void click (juce::Component& component, int x, int y, juce::ModifierKeys mods = leftButton)
{
    press (component, x, y, mods);
    release (component, x, y, mods);
}
} // namespace mousetest
