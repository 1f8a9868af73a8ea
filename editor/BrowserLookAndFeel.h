#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's own look, but for popup-menu items: a ticked item shows its
// tick and its text in amber, and a text colour passed with an item wins over
// the highlight colour. The editor base holds one for browser menus; the
// product's menus keep the default look. Message thread only.
class BrowserLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    BrowserLookAndFeel() = default;
    ~BrowserLookAndFeel() override = default;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;

    // The colour an item's text (and tick) is drawn in: the passed colour, else
    // amber when ticked, else the highlighted text colour when highlighted and
    // active, else the menu text colour; at half alpha when inactive.
    [[nodiscard]] juce::Colour itemTextColour (bool isActive, bool isHighlighted, bool isTicked, const juce::Colour* textColour) const;

    static constexpr juce::uint32 tickedTextColour = 0xffffaa30u;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrowserLookAndFeel)
};
