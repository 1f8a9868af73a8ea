/*
 * Fills a combo box from a list of C strings and applies its colours, all in the constructor.
 */
#include "editor/DropdownWidget.h"

DropdownWidget::DropdownWidget (const char* const* itemNames, int numItems)
    : juce::ComboBox (juce::String())
{
    setPaintingIsUnclipped (true);

    // A null list gives an empty box. The names "A", "", "C" yield two items with the IDs 1 and 3,
    // since the ID follows the position in the list.
    for (int i = 0; itemNames != nullptr && i < numItems; ++i)
    {
        const juce::String name (juce::CharPointer_UTF8 (itemNames[i] != nullptr ? itemNames[i] : ""));
        // ComboBox::addItem refuses an empty name (and asserts); skipping it
        // here keeps the ID sequence the same.
        if (name.isNotEmpty())
            addItem (name, i + 1);
    }

    setJustificationType (juce::Justification::centredLeft);
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1a1a1eu));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffd8d8e0u));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff4a4a58u));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffb0b0c0u));
}

DropdownWidget::~DropdownWidget() = default;
