// The skinned selector painted into images and clicked zone by zone, with the
// skin table set by hand and the typeface pinned to DejaVu Sans.
#include <gtest/gtest.h>

#include "support/Painting.h"
#include "SkinTestSupport.h"

#include "editor/SampleBrowserWidget.h"
#include "editor/SkinResources.h"
#include "support/MessageLoop.h"
#include "support/MouseEvents.h"
#include "support/SampleBrowserTestAccess.h"

#include "SkinArtwork.h"

#include <cmath>

namespace
{
const juce::Colour bgLeft (0xff203040u);
const juce::Colour bgRight (0xff405060u);
const juce::Colour prevReleased (0xff10a010u);
const juce::Colour prevPressed (0xff10f010u);
const juce::Colour nextReleased (0xffa01010u);
const juce::Colour nextPressed (0xfff01010u);
const juce::Colour labelInk (0xffe05818u);
const juce::Colour extraFill (0xff1e3048u);
const juce::Colour extraFillPressed (0xff3a5070u);
const juce::Colour extraOutline (0xff506880u);
const juce::Colour extraInk (0xffb8d0f0u);
const juce::Colour extraInkPressed (0xffffffffu);

// A two-frame button strip of w x w frames in two plain colours.
juce::Image buttonStrip (int w, juce::Colour released, juce::Colour pressed)
{
    juce::Image image (juce::Image::ARGB, w, 2 * w, true);
    image.clear ({ 0, 0, w, w }, released);
    image.clear ({ 0, w, w, w }, pressed);
    return image;
}

// A label background whose left half and right half differ, so that a
// picture shows how it was scaled.
juce::Image twoHalves (int w, int h)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear ({ 0, 0, w / 2, h }, bgLeft);
    image.clear ({ w / 2, 0, w - w / 2, h }, bgRight);
    return image;
}

juce::Image plain (int w, int h, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::File monoFontFile()
{
    return skintest::dejaVuFont().getSiblingFile ("DejaVuSansMono.ttf");
}

// The width of a line of text by the typeface's advances, a measure the
// widget does not use.
float advanceWidth (const juce::String& text, float height)
{
    return qel::makeUiFont (height).getStringWidthFloat (text);
}

// The product's selector: label 196 x 24, 24-pixel buttons, 12-pixel font, "P".
SampleBrowserWidget productWidget()
{
    return { qel::skinBrowserBackground, qel::skinBrowserPrevious, qel::skinBrowserNext, 196, 24, 24, 12, true };
}

// Every callback writes its name into one log, so a test sees exactly which
// ones a gesture reached, and in which order.
struct CallbackLog
{
    explicit CallbackLog (SampleBrowserWidget& widget)
    {
        widget.onLabelClick = [this]
        { calls.add ("label"); };
        widget.onLabelRightClick = [this]
        { calls.add ("labelRight"); };
        widget.onPrevious = [this]
        { calls.add ("previous"); };
        widget.onNext = [this]
        { calls.add ("next"); };
        widget.onExtraButton = [this]
        { calls.add ("extra"); };
    }

    juce::String text() const { return calls.joinIntoString (","); }

    juce::StringArray calls;
};

using mousetest::click;
using mousetest::leftButton;
using mousetest::middleButton;
using mousetest::press;
using mousetest::release;
using mousetest::rightButton;

// The skin images the product's selector uses, a plain label background and
// the DejaVu Sans typeface in the shared table.
class BrowserWidget : public ::testing::Test
{
protected:
    void SetUp() override
    {
        skintest::installSkinImage (qel::skinBrowserBackground, twoHalves (140, 12), 1);
        skintest::installSkinImage (qel::skinBrowserPrevious, buttonStrip (24, prevReleased, prevPressed), 2);
        skintest::installSkinImage (qel::skinBrowserNext, buttonStrip (24, nextReleased, nextPressed), 2);
        qel::skinTypeface = loadTypeface (skintest::dejaVuFont());
        ASSERT_NE (qel::skinTypeface, nullptr) << skintest::dejaVuFont().getFullPathName();
    }

    void TearDown() override { skintest::clearSharedSkin(); }

    // A plain background, for pictures that are compared shifted.
    static void usePlainBackground() { skintest::installSkinImage (qel::skinBrowserBackground, plain (196, 24, bgLeft), 1); }

    const juce::Rectangle<int> labelZone { 0, 0, 196, 24 };
};
} // namespace

TEST_F (BrowserWidget, NewWidgetShowsThePlaceholderAtRest)
{
    auto widget = productWidget();
    EXPECT_EQ (widget.getText(), "(no sample)");
    EXPECT_FALSE (widget.isScrolling());
    EXPECT_EQ (widget.getPressedZone(), SampleBrowserWidget::zoneNone);
    EXPECT_EQ (widget.getScrollPhase(), 0.0f);
    EXPECT_EQ (widget.getScrollOffset(), 0.0f);
    EXPECT_TRUE (widget.isPaintingUnclipped());

    // The placeholder is painted, from the still label's left edge.
    auto blank = productWidget();
    blank.setText ({});
    const auto ink = painttest::differenceBounds (painttest::render (widget), painttest::render (blank), labelZone);
    EXPECT_FALSE (ink.isEmpty());
    EXPECT_GE (ink.getX(), 7);
    EXPECT_LE (ink.getX(), 9);
}

TEST_F (BrowserWidget, SizeCountsTheButtonsAndTheTallerOfLabelAndButton)
{
    struct Case
    {
        int labelWidth, height, buttonSize;
        bool extra;
        int width, totalHeight;
    };
    const Case cases[] = {
        { 196, 24, 24, true, 280, 24 },  // the product's selector
        { 196, 24, 24, false, 252, 24 }, // without "P"
        { 100, 16, 24, true, 184, 24 },  // buttons taller than the label
        { 100, 30, 20, false, 148, 30 }, // label taller than the buttons
    };

    for (const auto& c : cases)
    {
        SampleBrowserWidget widget (5, 6, 7, c.labelWidth, c.height, c.buttonSize, 12, c.extra);
        EXPECT_EQ (widget.getWidth(), c.width) << c.labelWidth << " " << c.extra;
        EXPECT_EQ (widget.getHeight(), c.totalHeight) << c.labelWidth << " " << c.height;
        EXPECT_EQ (widget.getPosition(), juce::Point<int>()); // placed by the owner
    }
}

TEST_F (BrowserWidget, ClickInEachZoneReachesOnlyItsCallback)
{
    struct Case
    {
        int x, y;
        int zone;
        const char* calls;
    };
    // The product's selector: label x 0-196, previous 200-224, next 228-252,
    // "P" 256-280, buttons y 0-24.
    const Case cases[] = {
        { 0, 0, 1, "label" },
        { 195, 23, 1, "label" },
        { 100, 12, 1, "label" },
        { 196, 0, 0, "" },
        { 199, 12, 0, "" },
        { 200, 0, 2, "previous" },
        { 223, 23, 2, "previous" },
        { 224, 12, 0, "" },
        { 227, 12, 0, "" },
        { 228, 0, 3, "next" },
        { 251, 23, 3, "next" },
        { 252, 12, 0, "" },
        { 255, 12, 0, "" },
        { 256, 0, 4, "extra" },
        { 279, 23, 4, "extra" },
        { 280, 12, 0, "" },
        { 100, 24, 0, "" },
        { 210, 24, 0, "" },
        { -1, 5, 0, "" },
        { 210, -1, 0, "" },
    };

    for (const auto& c : cases)
    {
        auto widget = productWidget();
        CallbackLog log (widget);
        press (widget, c.x, c.y);
        EXPECT_EQ (widget.getPressedZone(), c.zone) << c.x << ", " << c.y;
        EXPECT_EQ (log.text(), "") << "a press alone calls nothing: " << c.x << ", " << c.y;
        release (widget, c.x, c.y);
        EXPECT_EQ (widget.getPressedZone(), 0);
        EXPECT_EQ (log.text(), c.calls) << c.x << ", " << c.y;
    }
}

TEST_F (BrowserWidget, ZonesOfOtherGeometries)
{
    struct Case
    {
        int labelWidth, height, buttonSize;
        bool extra;
        int x, y;
        const char* calls;
    };
    const Case cases[] = {
        // Without "P" its square is nothing.
        { 196, 24, 24, false, 256, 0, "" },
        { 196, 24, 24, false, 270, 12, "" },
        { 196, 24, 24, false, 240, 12, "next" },
        // A label lower than the buttons ends at its own height; the buttons
        // still start at the top edge.
        { 100, 16, 24, true, 50, 15, "label" },
        { 100, 16, 24, true, 50, 16, "" },
        { 100, 16, 24, true, 104, 23, "previous" },
        { 100, 16, 24, true, 160, 20, "extra" },
        { 100, 16, 24, true, 156, 20, "" },
        // Buttons lower than the label: only their own height counts.
        { 100, 30, 20, false, 104, 19, "previous" },
        { 100, 30, 20, false, 104, 20, "" },
        { 100, 30, 20, false, 99, 29, "label" },
        { 100, 30, 20, false, 128, 0, "next" },
        { 100, 30, 20, false, 148, 0, "" },
    };

    for (const auto& c : cases)
    {
        SampleBrowserWidget widget (5, 6, 7, c.labelWidth, c.height, c.buttonSize, 12, c.extra);
        CallbackLog log (widget);
        click (widget, c.x, c.y);
        EXPECT_EQ (log.text(), c.calls) << c.labelWidth << "x" << c.height << " button " << c.buttonSize << " at " << c.x << ", " << c.y;
    }
}

TEST_F (BrowserWidget, RightPressOnTheLabelCallsOnlyItsOwnCallbackAtOnce)
{
    auto widget = productWidget();
    CallbackLog log (widget);

    press (widget, 50, 12, rightButton);
    EXPECT_EQ (log.text(), "labelRight");
    EXPECT_EQ (widget.getPressedZone(), 0);
    release (widget, 50, 12, rightButton);
    EXPECT_EQ (log.text(), "labelRight") << "no zone was recorded, so the release calls nothing";

    // On a button any mouse button counts as the left one.
    log.calls.clear();
    click (widget, 240, 12, rightButton);
    click (widget, 210, 12, middleButton);
    click (widget, 50, 12, middleButton);
    EXPECT_EQ (log.text(), "next,previous,label");

    // Without its callback a right press on the label does nothing at all.
    widget.onLabelRightClick = nullptr;
    log.calls.clear();
    click (widget, 50, 12, rightButton);
    EXPECT_EQ (log.text(), "");
}

TEST_F (BrowserWidget, ReleaseOutsideThePressedZoneCallsNothing)
{
    struct Case
    {
        int pressX, pressY, releaseX, releaseY;
    };
    const Case cases[] = {
        { 210, 12, 240, 12 }, // previous, released on next
        { 240, 12, 210, 12 }, // next, released on previous
        { 50, 12, 210, 12 },  // label, released on previous
        { 50, 12, 198, 12 },  // label, released in the gap
        { 240, 12, 240, 30 }, // next, released below the widget
        { 268, 12, 50, 12 },  // "P", released on the label
        { 198, 12, 240, 12 }, // the gap, released on next
    };

    for (const auto& c : cases)
    {
        auto widget = productWidget();
        CallbackLog log (widget);
        press (widget, c.pressX, c.pressY);
        release (widget, c.releaseX, c.releaseY);
        EXPECT_EQ (log.text(), "") << c.pressX << " to " << c.releaseX << ", " << c.releaseY;
        EXPECT_EQ (widget.getPressedZone(), 0);
    }
}

TEST_F (BrowserWidget, DoubleClickOnAButtonCallsItTwice)
{
    auto widget = productWidget();
    CallbackLog log (widget);
    press (widget, 240, 12, leftButton, 1);
    release (widget, 240, 12, leftButton, 1);
    press (widget, 240, 12, leftButton, 2);
    release (widget, 240, 12, leftButton, 2);
    EXPECT_EQ (log.text(), "next,next");
}

TEST_F (BrowserWidget, UnsetCallbacksAreSkipped)
{
    auto widget = productWidget();
    for (const auto x : { 50, 210, 240, 268 })
    {
        click (widget, x, 12);
        click (widget, x, 12, rightButton);
        EXPECT_EQ (widget.getPressedZone(), 0);
    }
}

TEST_F (BrowserWidget, ACallbackMayReplaceItselfWhileItRuns)
{
    auto widget = productWidget();
    int calls = 0;
    widget.onNext = [&widget, &calls, big = std::vector<int> (64, 7)]
    {
        ++calls;
        widget.onNext = nullptr; // destroys the stored function while it runs
        EXPECT_EQ (big.size(), 64u);
    };
    click (widget, 240, 12);
    click (widget, 240, 12);
    EXPECT_EQ (calls, 1);
}

TEST_F (BrowserWidget, BackgroundIsScaledIntoTheLabelZoneOnly)
{
    auto widget = productWidget();
    widget.setText ({});
    const auto image = painttest::render (widget);
    painttest::savePngIfAsked (image, "browser_background");

    // The 140 x 12 image fills 196 x 24: its halves meet at x 98.
    for (const auto y : { 0, 12, 23 })
    {
        EXPECT_TRUE (painttest::pixelIs (image, 0, y, bgLeft));
        EXPECT_TRUE (painttest::pixelIs (image, 90, y, bgLeft));
        EXPECT_TRUE (painttest::pixelIs (image, 106, y, bgRight));
        EXPECT_TRUE (painttest::pixelIs (image, 195, y, bgRight, 2));
    }

    // Between the parts nothing is painted.
    for (const auto x : { 196, 199, 224, 227, 252, 255 })
        for (const auto y : { 0, 12, 23 })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << ", " << y;
}

TEST_F (BrowserWidget, LowLabelLeavesTheAreaBelowItUnpainted)
{
    SampleBrowserWidget widget (qel::skinBrowserBackground, qel::skinBrowserPrevious, qel::skinBrowserNext, 100, 16, 24, 12, false);
    widget.setText ({});
    const auto image = painttest::render (widget);
    EXPECT_TRUE (painttest::pixelIs (image, 10, 15, bgLeft));
    EXPECT_EQ (image.getPixelAt (10, 16).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (99, 23).getAlpha(), 0);
    EXPECT_TRUE (painttest::pixelIs (image, 104, 23, prevReleased));
    EXPECT_TRUE (painttest::pixelIs (image, 147, 23, nextReleased));
}

TEST_F (BrowserWidget, ButtonsShowTheirPressedFrameOnlyWhilePressed)
{
    auto widget = productWidget();

    // Frame 0 or 1 of each strip, checked at the corners and the centre of its square.
    auto expectButtons = [&widget] (juce::Colour previous, juce::Colour next, const char* when)
    {
        const auto image = painttest::render (widget);
        painttest::savePngIfAsked (image, juce::String ("browser_buttons_") + when);
        for (const auto& p : { juce::Point<int> (0, 0), juce::Point<int> (23, 0), juce::Point<int> (0, 23), juce::Point<int> (23, 23), juce::Point<int> (12, 12) })
        {
            EXPECT_TRUE (painttest::pixelIs (image, 200 + p.x, p.y, previous)) << when;
            EXPECT_TRUE (painttest::pixelIs (image, 228 + p.x, p.y, next)) << when;
        }
    };

    expectButtons (prevReleased, nextReleased, "released");

    press (widget, 210, 12);
    expectButtons (prevPressed, nextReleased, "previous_pressed");
    release (widget, 210, 12);
    expectButtons (prevReleased, nextReleased, "previous_released");

    press (widget, 240, 12);
    expectButtons (prevReleased, nextPressed, "next_pressed");
    release (widget, 240, 12);
    expectButtons (prevReleased, nextReleased, "next_released");

    // Pressed, then released over the other button: the pressed frame stays
    // while the button is held and goes at the release, which calls nothing.
    CallbackLog log (widget);
    press (widget, 210, 12);
    expectButtons (prevPressed, nextReleased, "held");
    release (widget, 240, 12);
    expectButtons (prevReleased, nextReleased, "released_elsewhere");
    EXPECT_EQ (log.text(), "");

    // A label press changes neither button.
    press (widget, 50, 12);
    expectButtons (prevReleased, nextReleased, "label_pressed");
}

TEST_F (BrowserWidget, ExtraButtonIsAMarkedSquareThatLightsWhilePressed)
{
    auto widget = productWidget();
    const juce::Rectangle<int> square (256, 0, 24, 24);

    auto check = [&] (bool pressed)
    {
        const auto image = painttest::render (widget);
        painttest::savePngIfAsked (image, pressed ? "browser_extra_pressed" : "browser_extra_released");
        const auto fill = pressed ? extraFillPressed : extraFill;
        const auto ink = pressed ? extraInkPressed : extraInk;

        // The one-pixel outline all round, the fill inside it.
        for (int i = 0; i < 24; ++i)
        {
            EXPECT_TRUE (painttest::pixelIs (image, 256 + i, 0, extraOutline));
            EXPECT_TRUE (painttest::pixelIs (image, 256 + i, 23, extraOutline));
            EXPECT_TRUE (painttest::pixelIs (image, 256, i, extraOutline));
            EXPECT_TRUE (painttest::pixelIs (image, 279, i, extraOutline));
        }
        EXPECT_TRUE (painttest::pixelIs (image, 257, 1, fill));
        EXPECT_TRUE (painttest::pixelIs (image, 278, 22, fill));

        // The "P": inked in its colour, centred in the square, about the cap
        // height of an 11-pixel DejaVu Sans (0.63 of the font height).
        const auto plainSquare = [&]
        {
            juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true);
            reference.clear (square.reduced (1), fill);
            return reference;
        }();
        const auto glyph = painttest::differenceBounds (image, plainSquare, square.reduced (1));
        ASSERT_FALSE (glyph.isEmpty());
        EXPECT_NEAR (glyph.toFloat().getCentreX(), 268.0f, 1.5f);
        EXPECT_NEAR (glyph.toFloat().getCentreY(), 12.0f, 1.5f);
        EXPECT_GE (glyph.getHeight(), 6);
        EXPECT_LE (glyph.getHeight(), 8);

        int closest = 255 * 4;
        for (int y = glyph.getY(); y < glyph.getBottom(); ++y)
            for (int x = glyph.getX(); x < glyph.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                closest = juce::jmin (closest, std::abs (c.getRed() - ink.getRed()) + std::abs (c.getGreen() - ink.getGreen()) + std::abs (c.getBlue() - ink.getBlue()));
            }
        EXPECT_LE (closest, 24) << "no pixel of the P comes near its colour";
    };

    check (false);
    press (widget, 268, 12);
    check (true);
    release (widget, 200, 30);
    check (false);
}

TEST_F (BrowserWidget, WithoutTheExtraButtonNothingIsPaintedPastTheNextButton)
{
    SampleBrowserWidget widget (qel::skinBrowserBackground, qel::skinBrowserPrevious, qel::skinBrowserNext, 196, 24, 24, 12, false);
    const auto image = painttest::render (widget);
    ASSERT_EQ (image.getWidth(), 252);
    EXPECT_TRUE (painttest::pixelIs (image, 251, 23, nextReleased));
}

TEST_F (BrowserWidget, StillLabelIsTheTextInTheSkinFontFromTheLeft)
{
    auto widget = productWidget();
    widget.setText ("Init");
    EXPECT_FALSE (widget.isScrolling());
    const auto image = painttest::render (widget);
    painttest::savePngIfAsked (image, "browser_still_label");

    // The expected picture: the background, then the text laid out on one
    // line from x 7 in DejaVu Sans of 12 pixels, centred in the label's height.
    auto blank = productWidget();
    blank.setText ({});
    auto reference = painttest::render (blank);
    {
        juce::Graphics g (reference);
        const auto font = juce::Font (qel::skinTypeface).withHeight (12.0f);
        juce::GlyphArrangement glyphs;
        glyphs.addLineOfText (font, "Init", 7.0f, (24.0f - font.getHeight()) * 0.5f + font.getAscent());
        g.setColour (labelInk);
        glyphs.draw (g);
    }

    juce::String first;
    EXPECT_EQ (painttest::countDifferences (image, reference, labelZone, &first, 2), 0) << first;

    // The label's own typeface matters: in another one the picture differs.
    qel::skinTypeface = loadTypeface (monoFontFile());
    ASSERT_NE (qel::skinTypeface, nullptr);
    EXPECT_GT (painttest::countDifferences (painttest::render (widget), image, labelZone), 20);
}

TEST_F (BrowserWidget, LabelIsMeasuredInTheSkinFont)
{
    // Forty "i" take about 114 pixels in DejaVu Sans and about 247 in DejaVu
    // Sans Mono; the room is 172.
    const auto text = juce::String::repeatedString ("i", 40);
    auto widget = productWidget();

    widget.setText (text);
    EXPECT_FALSE (widget.isScrolling());
    EXPECT_EQ (widget.getFont().getTypefaceName(), qel::skinTypeface->getName());
    EXPECT_EQ (widget.getFont().getHeight(), 12.0f);

    qel::skinTypeface = loadTypeface (monoFontFile());
    ASSERT_NE (qel::skinTypeface, nullptr);
    widget.setText (text);
    EXPECT_TRUE (widget.isScrolling());
}

TEST_F (BrowserWidget, LabelScrollsOnlyWhenWiderThanItsRoom)
{
    // The room is labelWidth - 24: a text exactly as wide still fits.
    {
        SampleBrowserWidget narrow (5, 6, 7, 24, 24, 24, 12, false);
        narrow.setText ({});
        EXPECT_FALSE (narrow.isScrolling()) << "an empty text in no room";
        narrow.setText (" ");
        EXPECT_TRUE (narrow.isScrolling()) << "a space takes room";
    }

    // Around a text's width, one pixel decides.
    const juce::String text ("Warm Bus Glue 4:1");
    const auto width = advanceWidth (text, 12.0f);
    ASSERT_GT (width - std::floor (width), 0.01f) << "pick a text whose width is not whole";

    SampleBrowserWidget fits (5, 6, 7, static_cast<int> (std::ceil (width)) + 24, 24, 24, 12, false);
    fits.setText (text);
    EXPECT_FALSE (fits.isScrolling());

    SampleBrowserWidget overflows (5, 6, 7, static_cast<int> (std::floor (width)) + 24, 24, 24, 12, false);
    overflows.setText (text);
    EXPECT_TRUE (overflows.isScrolling());

    // Drawn still from x 7, or scrolling from x 6.
    SampleBrowserWidget fitsBlank (5, 6, 7, fits.getWidth() - 56, 24, 24, 12, false);
    fitsBlank.setText ({});
    SampleBrowserWidget overflowsBlank (5, 6, 7, overflows.getWidth() - 56, 24, 24, 12, false);
    overflowsBlank.setText ({});
    const auto stillInk = painttest::differenceBounds (painttest::render (fits), painttest::render (fitsBlank), { 0, 0, fits.getWidth() - 56, 24 });
    const auto movingInk = painttest::differenceBounds (painttest::render (overflows), painttest::render (overflowsBlank), { 0, 0, overflows.getWidth() - 56, 24 });
    EXPECT_GE (stillInk.getX(), 7);
    EXPECT_LE (stillInk.getX(), 8);
    EXPECT_GE (movingInk.getX(), 6);
    EXPECT_LE (movingInk.getX(), 7);
}

TEST_F (BrowserWidget, EmptyTextDrawsNothingAndStopsTheScroll)
{
    auto widget = productWidget();
    widget.setText ("A preset name far too long to fit into the selector's label");
    EXPECT_TRUE (widget.isScrolling());
    SampleBrowserWidgetTestAccess::tick (widget, 20);

    widget.setText ({});
    EXPECT_FALSE (widget.isScrolling());
    EXPECT_EQ (widget.getScrollPhase(), 0.0f);
    EXPECT_EQ (widget.getScrollOffset(), 0.0f);

    const auto image = painttest::render (widget);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 196; ++x)
        {
            if (x < 97 || x > 99)
            {
                ASSERT_TRUE (painttest::pixelIs (image, x, y, x < 98 ? bgLeft : bgRight, 2));
            }
        }
}

TEST_F (BrowserWidget, LongLabelEasesOutAndBackInThreeHundredTicks)
{
    usePlainBackground();
    const juce::String text ("Factory/Drums/Parallel Snare Crush With Long Release");
    const auto overflow = static_cast<double> (advanceWidth (text, 12.0f)) - 172.0;
    ASSERT_GT (overflow, 40.0);

    auto widget = productWidget();
    widget.setText (text);
    ASSERT_TRUE (widget.isScrolling());
    const auto atRest = painttest::render (widget);
    painttest::savePngIfAsked (atRest, "browser_scroll_0");

    // At rest the text starts at x 6 and runs into the clip at x 179, short
    // of the drop-down mark in the label's last 17 pixels.
    auto blank = productWidget();
    blank.setText ({});
    const auto blankImage = painttest::render (blank);
    const auto restInk = painttest::differenceBounds (atRest, blankImage, labelZone);
    EXPECT_GE (restInk.getX(), 6);
    EXPECT_LE (restInk.getX(), 7);
    EXPECT_GE (restInk.getRight(), 175);
    EXPECT_LE (restInk.getRight(), 179);

    int ticks = 0;
    for (const int at : { 1, 30, 75, 150, 225, 299, 300, 375 })
    {
        SampleBrowserWidgetTestAccess::tick (widget, at - ticks);
        ticks = at;

        const auto phase = std::fmod (at / 300.0, 1.0);
        const auto expected = (1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * phase)) * 0.5 * overflow;
        const auto phaseError = std::abs (widget.getScrollPhase() - phase);
        EXPECT_LT (juce::jmin (phaseError, 1.0 - phaseError), 1.0e-4) << at; // once round the cycle it may lie just below 1
        EXPECT_LT (widget.getScrollPhase(), 1.0f) << at;
        EXPECT_NEAR (widget.getScrollOffset(), expected, 0.3) << at; // the typeface's advances against the laid-out line
        ASSERT_TRUE (widget.isScrolling());

        const auto image = painttest::render (widget);
        painttest::savePngIfAsked (image, "browser_scroll_" + juce::String (at));

        // The picture is the one at rest moved left by whole pixels, inside
        // the clip from x 2 to 179.
        const auto shift = static_cast<int> (widget.getScrollOffset());
        EXPECT_NEAR (shift, expected, 1.0) << at;
        int differences = 0;
        juce::String first;
        for (int y = 0; y < 24; ++y)
            for (int x = 2; x + shift < 179; ++x)
            {
                if (! painttest::sameColour (image.getPixelAt (x, y), atRest.getPixelAt (x + shift, y), 2) && differences++ == 0)
                    first = juce::String (x) + ", " + juce::String (y);
            }
        EXPECT_EQ (differences, 0) << "after " << at << " ticks, first at " << first;

        // Outside the clip only the background shows.
        for (int y = 0; y < 24; ++y)
            for (const auto x : { 0, 1, 179, 185, 194, 195 })
                EXPECT_TRUE (painttest::pixelIs (image, x, y, bgLeft)) << at;
    }

    // Half way the end of the text is in view, whole, just inside the clip.
    auto halfWay = productWidget();
    halfWay.setText (text);
    SampleBrowserWidgetTestAccess::tick (halfWay, 150);
    const auto halfInk = painttest::differenceBounds (painttest::render (halfWay), blankImage, labelZone);
    EXPECT_LE (halfInk.getX(), 4); // cut by the clip
    EXPECT_GE (halfInk.getRight(), 176);
    EXPECT_LE (halfInk.getRight(), 179);

    // Its last glyphs are the ones a label wide enough to hold the whole text
    // still draws, moved by whole pixels: nothing of the end is cut.
    const auto wideLabel = static_cast<int> (std::ceil (advanceWidth (text, 12.0f))) + 26;
    SampleBrowserWidget wide (qel::skinBrowserBackground, qel::skinBrowserPrevious, qel::skinBrowserNext, wideLabel, 24, 24, 12, false);
    SampleBrowserWidget wideBlank (qel::skinBrowserBackground, qel::skinBrowserPrevious, qel::skinBrowserNext, wideLabel, 24, 24, 12, false);
    wide.setText (text);
    wideBlank.setText ({});
    ASSERT_FALSE (wide.isScrolling());
    const auto wideImage = painttest::render (wide);
    const auto halfImage = painttest::render (halfWay);
    const auto wideInk = painttest::differenceBounds (wideImage, painttest::render (wideBlank), { 0, 0, wideLabel, 24 });
    const auto shift = wideInk.getRight() - halfInk.getRight();
    ASSERT_GT (shift, 40);
    int cut = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 120; x < 179; ++x)
            if (! painttest::sameColour (halfImage.getPixelAt (x, y), wideImage.getPixelAt (x + shift, y), 2))
                ++cut;
    EXPECT_EQ (cut, 0) << "the end of the text differs from the still drawing, moved by " << shift;
}

// On the label background the skin generator draws, a dark well with a
// drop-down mark at its right end, a scrolling label never covers the mark.
TEST_F (BrowserWidget, ScrollingLabelLeavesTheSkinsDropDownMarkFree)
{
    skintest::installSkinImage (qel::skinBrowserBackground, skinart::drawBrowserBackground (196, 24), 1);
    auto blank = productWidget();
    blank.setText ({});
    const auto background = painttest::render (blank);

    // The mark: the pixels of the well that are plainly lighter than it,
    // inside the border and above the accent line.
    juce::Rectangle<int> mark;
    for (int y = 3; y < 21; ++y)
        for (int x = 3; x < 193; ++x)
            if (background.getPixelAt (x, y).getBrightness() > 0.3f)
                mark = mark.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : mark.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (mark.isEmpty()) << "the artwork has no drop-down mark";
    ASSERT_GE (mark.getX(), 196 - 17) << "the artwork's mark lies where a label is drawn: " << mark.toString();

    // Through a whole cycle of the scroll, end included, the label's last 17
    // pixels show the background alone, and the text reaches close to them.
    const juce::String text ("Factory/Drums/Parallel Snare Crush With Long Release");
    auto widget = productWidget();
    widget.setText (text);
    ASSERT_TRUE (widget.isScrolling());
    int rightmost = 0;
    for (int at = 0; at <= 300; ++at)
    {
        if (at > 0)
            SampleBrowserWidgetTestAccess::tick (widget);
        const auto image = painttest::render (widget);
        const auto overMark = painttest::differenceBounds (image, background, { 196 - 17, 0, 17, 24 });
        ASSERT_TRUE (overMark.isEmpty()) << "after " << at << " ticks the label draws at " << overMark.toString();
        if (at == 150)
            painttest::savePngIfAsked (image, "browser_scroll_end_on_skin");
        rightmost = juce::jmax (rightmost, painttest::differenceBounds (image, background, { 0, 0, 196 - 17, 24 }).getRight());
    }
    EXPECT_GE (rightmost, 196 - 20);
}

TEST_F (BrowserWidget, SetTextRestartsTheScrollEvenForTheSameText)
{
    const juce::String text ("A preset name far too long to fit into the selector's label");
    auto widget = productWidget();
    widget.setText (text);
    SampleBrowserWidgetTestAccess::tick (widget, 50);
    ASSERT_GT (widget.getScrollOffset(), 0.0f);

    widget.setText (text);
    EXPECT_TRUE (widget.isScrolling());
    EXPECT_EQ (widget.getScrollPhase(), 0.0f);
    EXPECT_EQ (widget.getScrollOffset(), 0.0f);
}

TEST_F (BrowserWidget, ScrollStopsItselfWhenTheLabelFitsAgain)
{
    // Wide in DejaVu Sans Mono, narrow in DejaVu Sans.
    const auto text = juce::String::repeatedString ("i", 40);
    const auto sans = qel::skinTypeface;
    const auto mono = loadTypeface (monoFontFile());
    ASSERT_NE (mono, nullptr);

    qel::skinTypeface = mono;
    auto widget = productWidget();
    widget.setText (text);
    SampleBrowserWidgetTestAccess::tick (widget, 40);
    const auto phase = widget.getScrollPhase();
    ASSERT_GT (widget.getScrollOffset(), 0.0f);

    qel::skinTypeface = sans;
    SampleBrowserWidgetTestAccess::tick (widget);
    EXPECT_FALSE (widget.isScrolling());
    EXPECT_EQ (widget.getScrollOffset(), 0.0f);
    EXPECT_EQ (widget.getScrollPhase(), phase) << "the phase keeps its value";

    // The next overflowing text starts again from rest.
    qel::skinTypeface = mono;
    widget.setText (text);
    EXPECT_TRUE (widget.isScrolling());
    EXPECT_EQ (widget.getScrollPhase(), 0.0f);
    SampleBrowserWidgetTestAccess::tick (widget);
    EXPECT_NEAR (widget.getScrollPhase(), 1.0 / 300.0, 1.0e-7);
}

TEST_F (BrowserWidget, ScrollTimerRunsOnTheMessageLoop)
{
    auto widget = productWidget();
    widget.setText ("A preset name far too long to fit into the selector's label");

    EXPECT_TRUE (testsupport::waitFor ([&]
                                       { return widget.getScrollPhase() >= 3.0f / 300.0f; }));
    EXPECT_GE (widget.getScrollPhase(), 3.0f / 300.0f) << "the timer did not tick";
    EXPECT_GT (widget.getScrollOffset(), 0.0f);
}
