// The control and slot factories of qel::LayoutEditor, and the decorations
// (visibility pairs, overlay labels) that go with them. All message thread.
#include "editor/LayoutEditor.h"

namespace qel
{
namespace
{
// The sign is tested before the cast, which would otherwise turn -1 into a huge index.
template <typename List>
bool isPlaceOf (const List& list, int place)
{
    return place >= 0 && static_cast<size_t> (place) < list.size();
}

// The pointer leads into the shared vector, so it is for immediate use: refilling or releasing the
// skin invalidates it. Null means there is no such image, and the factories then give the widget a
// zero size.
const SkinImage* skinImageAt (int index)
{
    if (index < 0 || static_cast<size_t> (index) >= skinImages.size())
        return nullptr;
    return &skinImages[static_cast<size_t> (index)];
}

constexpr int toggleCentreX = 45;
constexpr int toggleCentreY = 345;
constexpr int dropdownTop = 284;
constexpr int dropdownWidth = 110;
constexpr int dropdownHeight = 22;
} // namespace

juce::RangedAudioParameter* LayoutEditor::findParameter (ParamRef ref)
{
    if (ref.paramId == nullptr || processor == nullptr)
        return nullptr;

    const juce::String wanted (juce::CharPointer_UTF8 (ref.paramId));
    // The processor's list holds base-class parameters, which have no getParameterID here, hence
    // the cast. The search ends at the first equal ID even if that parameter turns out not to be
    // ranged.
    for (auto* parameter : processor->getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
            if (withId->getParameterID() == wanted)
                return dynamic_cast<juce::RangedAudioParameter*> (withId);

    return nullptr;
}

void LayoutEditor::addKnob (int place, ParamRef ref, int centreX, int centreY, int imageNumber)
{
    if (! isPlaceOf (knobs, place) || ! isPlaceOf (knobAttachments, place))
        return;

    const auto index = static_cast<size_t> (place);
    // The old attachment must go before the next line destroys the slider it refers to, because
    // its destructor unregisters from that slider.
    knobAttachments[index].reset();
    knobs[index] = std::make_unique<Widget>();
    auto& knob = *knobs[index];

    // Without a matching parameter the knob is still built and shown, just not bound.
    if (auto* parameter = findParameter (ref))
        knobAttachments[index] = std::make_unique<juce::SliderParameterAttachment> (*parameter, knob);

    knob.setLookAndFeel (&widgetLookAndFeel);
    knob.imageIndex = imageNumber;
    // The size has to be set before the centre, since setCentrePosition derives the top-left
    // corner from the current size. A 64 x 64 frame centred at (100, 80) lands at (68, 48).
    if (const auto* strip = skinImageAt (imageNumber))
        knob.setSize (strip->frameWidth, strip->frameHeight);
    else
        knob.setSize (0, 0);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setCentrePosition (centreX, centreY);

    tagWithParameter (knob, ref);
    knob.setVisible (true);
    addAndMakeVisible (knob);
}

void LayoutEditor::addToggle (ParamRef ref)
{
    // There is one toggle, at place 0, so it is enough that both lists are not empty.
    if (toggles.empty() || toggleAttachments.empty())
        return;

    // As with the knobs, the attachment is dropped before its button is replaced.
    toggleAttachments[0].reset();
    toggles[0] = std::make_unique<BtnWidget> (false);
    auto& toggle = *toggles[0];

    if (ref.paramId != nullptr || ref.index >= 0)
        if (auto* parameter = findParameter (ref))
            toggleAttachments[0] = std::make_unique<juce::ButtonParameterAttachment> (*parameter, toggle);

    if (toggleAttachments[0] == nullptr)
    {
        // Unbound: the switch keeps its own state, and the editor repaints so
        // that anything drawn from that state follows it.
        toggle.setClickingTogglesState (true);
        // Capturing the editor is sound because it owns the toggle, so the callback can't outlive
        // it.
        toggle.onClick = [this]
        { repaint(); };
    }

    toggle.setLookAndFeel (&widgetLookAndFeel);
    toggle.imageIndex = skinSwitch;
    if (const auto* strip = skinImageAt (skinSwitch))
        toggle.setSize (strip->frameWidth, strip->frameHeight);
    else
        toggle.setSize (0, 0);
    toggle.setCentrePosition (toggleCentreX, toggleCentreY);
    toggle.updateHitBox();

    tagWithParameter (toggle, ref);
    addAndMakeVisible (toggle);
}

void LayoutEditor::addDropdown (int place, ParamRef ref, int leftX, const char* const* itemNames)
{
    if (! isPlaceOf (dropdowns, place) || ! isPlaceOf (dropdownAttachments, place))
        return;

    const auto index = static_cast<size_t> (place);
    dropdownAttachments[index].reset();
    // Four entries are read from a non-null itemNames, so the array must have at least that many.
    dropdowns[index] = std::make_unique<DropdownWidget> (itemNames, 4);
    auto& dropdown = *dropdowns[index];

    // The items must already be in the box: the attachment sets the first selection by scaling the
    // normalised value to the item count. With 4 items, 0.667 times 3 rounds to index 2.
    if (auto* parameter = findParameter (ref))
        dropdownAttachments[index] = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, dropdown);

    dropdown.setBounds (leftX, dropdownTop, dropdownWidth, dropdownHeight);

    tagWithParameter (dropdown, ref);
    addAndMakeVisible (dropdown);
}

void LayoutEditor::addSlot (int place, const char* name, int x, int y, int width, int height)
{
    if (! isPlaceOf (slots, place) || ! isPlaceOf (slotNames, place))
        return;

    const auto index = static_cast<size_t> (place);
    // The name is kept even when no component comes back, in which case the slot itself stays
    // null.
    slotNames[index] = juce::String (juce::CharPointer_UTF8 (name != nullptr ? name : ""));

    auto component = createSlotComponent (slotNames[index], place);
    if (component == nullptr)
        return;

    component->setBounds (x, y, width, height);
    addAndMakeVisible (*component);
    // addAndMakeVisible takes no ownership, so the slot list must hold the component. The move
    // changes the owning pointer, not the component's address, and the editor's child entry stays
    // valid.
    slots[index] = std::move (component);
}

void LayoutEditor::updateToggleVisibility()
{
    for (const auto& pair : visibilityPairs)
    {
        if (pair.toggle == nullptr)
            continue;

        // One state drives both sides, so exactly one of the two is shown when both are set;
        // either may be null.
        const auto on = pair.toggle->getToggleState();
        if (pair.shownWhenOn != nullptr)
            pair.shownWhenOn->setVisible (on);
        if (pair.shownWhenOff != nullptr)
            pair.shownWhenOff->setVisible (! on);
    }
}

void LayoutEditor::paintOverlayLabels (juce::Graphics& g)
{
    for (const auto& label : overlayLabels)
    {
        // A label tied to a toggle is left out when that toggle does not exist. The state is
        // compared as 0 or 1, so any other shownWhenState never matches.
        if (label.toggleIndex >= 0)
        {
            if (! isPlaceOf (toggles, label.toggleIndex))
                continue;
            const auto& toggle = toggles[static_cast<size_t> (label.toggleIndex)];
            if (toggle == nullptr || (toggle->getToggleState() ? 1 : 0) != label.shownWhenState)
                continue;
        }

        g.setColour (juce::Colour (label.colour));
        g.setFont (juce::Font (label.fontHeight));

        // With the anchor at (100, 50), the centred box covers x 60 to 140 and y 43 to 57, while
        // the other has its top-left corner at the anchor itself.
        if (label.centred)
            g.drawText (label.text, label.x - 40, label.y - 7, 80, 14, juce::Justification::centred, false);
        else
            g.drawText (label.text, label.x, label.y, 80, 14, juce::Justification::centredLeft, false);
    }
}
} // namespace qel
