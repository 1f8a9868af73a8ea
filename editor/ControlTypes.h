#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The small records the editor's control factories take and keep.
namespace qel
{
// A parameter reference, passed by value. Binding goes by paramId alone; index
// only serves as the "qelParam" tag when there is no ID.
struct ParamRef
{
    int index = -1;                // a parameter number, or -1 for none
    const char* paramId = nullptr; // a static text, or null for none
};

// A switch that shows one component while on and another while off. None of
// the pointers owns; an entry with a null toggle is skipped.
struct VisibilityPair
{
    juce::ToggleButton* toggle = nullptr;
    juce::Component* shownWhenOn = nullptr;
    juce::Component* shownWhenOff = nullptr;
};

// A text drawn over the background, optionally only for one state of a toggle.
struct OverlayLabel
{
    juce::String text;
    int x = 0, y = 0; // the anchor, in editor coordinates
    float fontHeight = 12.0f;
    std::uint32_t colour = 0xffffffff;
    int toggleIndex = -1;   // -1: always shown; else the place in the editor's toggles
    int shownWhenState = 1; // the toggle state (0 or 1) for which the label shows
    bool centred = false;   // centred in an 80 x 14 box around the anchor, else left at it
};

// Marks a control with its parameter: the property "qelParam" becomes the ID as
// text, or the index as an integer when there is no ID. A reference with
// neither leaves the control alone.
void tagWithParameter (juce::Component& component, ParamRef ref);

// The property "qelDim" as a bool; false when absent.
[[nodiscard]] bool isDimmed (const juce::Component& component);
} // namespace qel
