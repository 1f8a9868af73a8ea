// The browser look-and-feel's popup-menu items, painted into images beside
// the framework's own drawing of the same items.
#include <gtest/gtest.h>

#include "support/Painting.h"

#include "editor/BrowserLookAndFeel.h"

namespace
{
const juce::Colour amber (0xffffaa30u);
const juce::Colour red (0xffff0000u);
const juce::Rectangle<int> itemArea (0, 0, 240, 26);

struct Item
{
    const char* name;
    bool separator = false;
    bool active = true;
    bool highlighted = false;
    bool ticked = false;
    bool subMenu = false;
    const juce::Colour* colour = nullptr;
    const char* shortcut = "";
};

juce::Image paintItem (juce::LookAndFeel& lookAndFeel, const Item& item, juce::Rectangle<int> area = itemArea)
{
    juce::Image image (juce::Image::ARGB, area.getRight(), area.getBottom(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    lookAndFeel.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, item.ticked, item.subMenu, "Parallel Crush", item.shortcut, nullptr, item.colour);
    return image;
}

// The most opaque pixel of an area, where a glyph or the tick covers a whole pixel.
juce::Colour mostOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Colour best = juce::Colours::transparentBlack;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

int countPixelsOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (painttest::sameColour (image.getPixelAt (x, y), colour, tolerance))
                ++count;
    return count;
}

// The columns in which a picture has any ink.
juce::Range<int> inkColumns (const juce::Image& image, juce::Rectangle<int> area)
{
    int left = area.getRight(), right = area.getX();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x + 1);
            }
    return { left, juce::jmax (left, right) };
}

class BrowserMenuItems : public ::testing::Test
{
protected:
    BrowserLookAndFeel browser;
    juce::LookAndFeel_V4 framework;

    // Where the tick goes: the item less one pixel all round, less
    // min(5, width / 20) on each side, a strip as wide as the font may be tall.
    const juce::Rectangle<int> tickArea { 6, 1, 18, 24 };
};
} // namespace

TEST_F (BrowserMenuItems, ChangesNoColours)
{
    for (const auto id : { juce::PopupMenu::backgroundColourId, juce::PopupMenu::textColourId, juce::PopupMenu::highlightedBackgroundColourId, juce::PopupMenu::highlightedTextColourId })
        EXPECT_EQ (browser.findColour (id), framework.findColour (id)) << id;
}

TEST_F (BrowserMenuItems, DrawLikeTheFrameworkWhereNothingDiffers)
{
    const Item items[] = {
        { "separator", true },
        { "plain" },
        { "inactive", false, false },
        { "highlighted", false, true, true },
        { "highlighted inactive", false, false, true },
        { "submenu", false, true, false, false, true },
        { "highlighted submenu", false, true, true, false, true },
        { "own colour", false, true, false, false, false, &red },
        { "own colour inactive", false, false, false, false, false, &red },
    };

    for (const auto& item : items)
    {
        const auto ours = paintItem (browser, item);
        const auto theirs = paintItem (framework, item);
        juce::String first;
        EXPECT_EQ (painttest::countDifferences (ours, theirs, itemArea, &first), 0) << item.name << ": " << first;
        EXPECT_GT (inkColumns (ours, itemArea).getLength(), 0) << item.name;
    }

    // Also in an area too small for a margin or a tick.
    const Item plain { "plain" };
    for (const auto& area : { juce::Rectangle<int> (0, 0, 30, 8), juce::Rectangle<int> (0, 0, 1, 1) })
        EXPECT_EQ (painttest::countDifferences (paintItem (browser, plain, area), paintItem (framework, plain, area), area), 0) << area.toString();
}

TEST_F (BrowserMenuItems, TickedItemShowsTickAndTextInAmber)
{
    const auto image = paintItem (browser, { "ticked", false, true, false, true });
    painttest::savePngIfAsked (image, "browser_menu_ticked");

    // Wherever the tick or a glyph covers a pixel whole, it is amber.
    EXPECT_TRUE (painttest::sameColour (mostOpaque (image, tickArea), amber)) << mostOpaque (image, tickArea).toDisplayString (true);
    const juce::Rectangle<int> textArea (30, 0, 200, 26);
    EXPECT_TRUE (painttest::sameColour (mostOpaque (image, textArea), amber)) << mostOpaque (image, textArea).toDisplayString (true);
    EXPECT_GT (countPixelsOf (image, textArea, amber, 0), 5);

    // The framework draws the same item in the menu's text colour.
    EXPECT_GT (painttest::countDifferences (image, paintItem (framework, { "ticked", false, true, false, true }), itemArea), 50);
}

TEST_F (BrowserMenuItems, TickedAmberWinsOverTheHighlight)
{
    const auto image = paintItem (browser, { "ticked highlighted", false, true, true, true });
    const auto background = browser.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    EXPECT_TRUE (painttest::pixelIs (image, 1, 1, background));
    EXPECT_TRUE (painttest::pixelIs (image, 238, 24, background));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "the highlight leaves a one-pixel edge";
    EXPECT_GT (countPixelsOf (image, itemArea, amber, 0), 5);
    EXPECT_EQ (countPixelsOf (image, itemArea, browser.findColour (juce::PopupMenu::highlightedTextColourId), 0), 0);
}

TEST_F (BrowserMenuItems, PassedColourWinsOverTickAndHighlight)
{
    for (const bool ticked : { false, true })
    {
        const auto image = paintItem (browser, { "own colour", false, true, true, ticked, false, &red });
        EXPECT_GT (countPixelsOf (image, itemArea, red, 0), 5) << ticked;
        EXPECT_EQ (countPixelsOf (image, itemArea, amber, 0), 0) << ticked;
        EXPECT_EQ (countPixelsOf (image, itemArea, browser.findColour (juce::PopupMenu::highlightedTextColourId), 0), 0) << ticked;
    }
}

TEST_F (BrowserMenuItems, InactiveItemIsDrawnAtHalfAlpha)
{
    // Alpha 255 halves to 128 (127.5 rounded); the tick and the text both.
    const auto image = paintItem (browser, { "ticked inactive", false, false, false, true });
    EXPECT_TRUE (painttest::sameColour (mostOpaque (image, tickArea).withAlpha (static_cast<juce::uint8> (255)), amber, 2));
    EXPECT_NEAR (mostOpaque (image, tickArea).getAlpha(), 128, 1);
    EXPECT_NEAR (mostOpaque (image, { 30, 0, 200, 26 }).getAlpha(), 128, 1);

    // A passed colour's alpha is halved too: 0x82 to 0x41.
    const juce::Colour faint (0x82ff0000u);
    const auto faintImage = paintItem (browser, { "faint inactive", false, false, false, false, false, &faint });
    EXPECT_NEAR (mostOpaque (faintImage, itemArea).getAlpha(), 0x41, 1);
}

TEST_F (BrowserMenuItems, ShortcutIsSmallerAndKeepsItsProportions)
{
    const Item withShortcut { "shortcut", false, true, false, false, false, nullptr, "Ctrl+Shift+S" };
    const auto ours = paintItem (browser, withShortcut);
    const auto theirs = paintItem (framework, withShortcut);
    const auto without = paintItem (browser, { "no shortcut" });
    painttest::savePngIfAsked (ours, "browser_menu_shortcut");

    // Only the right-hand end of the item gains ink, and it ends before the
    // item's margins (5 pixels, then 3 more).
    const juce::Rectangle<int> rightPart (140, 0, 100, 26);
    const auto shortcutInk = inkColumns (ours, rightPart);
    ASSERT_GT (shortcutInk.getLength(), 0);
    EXPECT_LE (shortcutInk.getEnd(), 240 - 1 - 5 - 3);
    EXPECT_EQ (painttest::countDifferences (ours, without, { 0, 0, 140, 26 }), 0);
    EXPECT_EQ (painttest::countDifferences (paintItem (browser, { "no shortcut" }), paintItem (framework, { "no shortcut" }), itemArea), 0);

    // At 0.75 of the font's height: as wide as the string measures in that font.
    const auto font = browser.getPopupMenuFont();
    const auto expectedWidth = font.withHeight (font.getHeight() * 0.75f).getStringWidthFloat ("Ctrl+Shift+S");
    EXPECT_NEAR (static_cast<float> (shortcutInk.getLength()), expectedWidth, 3.0f);

    // The framework narrows its shortcut to 0.95 of that width.
    EXPECT_GT (shortcutInk.getLength(), inkColumns (theirs, rightPart).getLength() + 1);
}
