#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The skinned drop-down list: a combo box with the product's colours whose
// items take the IDs 1, 2, ... in the order of the names given. Message thread only.
class DropdownWidget : public juce::ComboBox
{
public:
    // An empty or null name adds no item but still uses up its ID.
    DropdownWidget (const char* const* itemNames, int numItems);
    ~DropdownWidget() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropdownWidget)
};
