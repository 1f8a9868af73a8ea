/*
 * Draws one popup-menu row from left to right by cutting strips off a shrinking rectangle: the
 * icon or tick column first, then the submenu arrow at the right, then the text in what remains.
 * Each cut changes the space left for later parts, so the order of the steps sets the layout.
 * itemTextColour picks one colour that the tick, arrow, text and shortcut all share.
 */
#include "editor/BrowserLookAndFeel.h"

juce::Colour BrowserLookAndFeel::itemTextColour (bool isActive, bool isHighlighted, bool isTicked, const juce::Colour* textColour) const
{
    juce::Colour colour;

    if (textColour != nullptr)
        colour = *textColour;
    else if (isTicked)
        colour = juce::Colour (tickedTextColour);
    else if (isHighlighted && isActive)
        colour = findColour (juce::PopupMenu::highlightedTextColourId);
    else
        colour = findColour (juce::PopupMenu::textColourId);

    // Multiplying keeps a passed colour's own transparency in proportion: an alpha of 0.8 becomes
    // 0.4, not 0.5.
    return isActive ? colour : colour.withMultipliedAlpha (0.5f);
}

void BrowserLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour)
{
    // Separators have no text to colour, so the base class draws them.
    if (isSeparator)
    {
        juce::LookAndFeel_V4::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text, shortcutKeyText, icon, textColour);
        return;
    }

    auto r = area.reduced (1);

    if (isHighlighted && isActive)
    {
        // The fill comes before the side inset below, so the highlight covers nearly the full
        // width of the row.
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
    }

    const auto colour = itemTextColour (isActive, isHighlighted, isTicked, textColour);

    // The side inset grows with the row and stops at 5 pixels: 3 for a width of 60, 5 from 100 up.
    r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

    auto font = getPopupMenuFont();
    // The font is only ever shrunk to fit: a row 22 high leaves 20 after the inset, so the limit
    // is about 15.4.
    const auto maxFontHeight = static_cast<float> (r.getHeight()) / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);
    g.setColour (colour);

    // This column is cut off even without an icon or tick, so plain and ticked rows start their
    // text at the same x.
    const auto iconArea = r.removeFromLeft (juce::roundToInt (maxFontHeight)).toFloat();

    if (icon != nullptr)
    {
        icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        r.removeFromLeft (juce::roundToInt (maxFontHeight * 0.5f));
    }
    else if (isTicked)
    {
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5, 0), true));
    }

    if (hasSubMenu)
    {
        // The arrow is sized from the menu font before any shrinking, and its strip is removed
        // first so that the text stops short of it.
        const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
        const auto x = static_cast<float> (r.removeFromRight (static_cast<int> (arrowH)).getX());
        const auto halfH = static_cast<float> (r.getCentreY());

        juce::Path path;
        path.startNewSubPath (x, halfH - arrowH * 0.5f);
        path.lineTo (x + arrowH * 0.6f, halfH);
        path.lineTo (x, halfH + arrowH * 0.5f);
        g.strokePath (path, juce::PathStrokeType (2.0f));
    }

    r.removeFromRight (3);
    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Proportions kept and fitted on one line, unlike the framework's
        // narrowed, ellipsised shortcut text.
        g.setFont (font.withHeight (font.getHeight() * 0.75f));
        g.drawFittedText (shortcutKeyText, r, juce::Justification::centredRight, 1);
    }
}
