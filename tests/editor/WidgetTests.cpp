// The skinned widgets and their look-and-feels, painted into images.
#include <gtest/gtest.h>

#include "SkinTestSupport.h"
#include "support/Painting.h"

#include "editor/MenuItemCode.h"
#include "editor/WaveformWidget.h"
#include "editor/Widget7Seg.h"

namespace
{
// Each test sets the skin table by hand and clears it afterwards.
class Widgets : public ::testing::Test
{
protected:
    // The table is shared by the whole test binary, so an entry left behind would reach the next
    // test. GoogleTest runs this even after an ASSERT has left the test body early, and
    // MenuItemWithoutSkinDrawsNothingButTheFill relies on finding no images.
    void TearDown() override { skintest::clearSharedSkin(); }

    // A member of the fixture, so it outlives the widgets local to a test body, which must not
    // point at a destroyed look-and-feel.
    WidgetLookAndFeel lookAndFeel;
};

// Gives -1 for a pixel that carries no frame's colour, so a blank pixel cannot pass for an
// expected frame, whose numbers start at 0.
int frameAt (const juce::Image& image, int x, int y)
{
    return skintest::frameOfColour (image.getPixelAt (x, y));
}
} // namespace

TEST_F (Widgets, KnobShowsTheFrameOfItsProportion)
{
    skintest::installSkinImage (1, skintest::makeFilmstrip (48, 48, 48), 48);

    struct Case
    {
        double proportion;
        int frame;
    };
    // The frame is the proportion times 47, rounded. 0.479 tells this from truncating over 48
    // frames: 0.479 x 47 = 22.51 rounds to 23, while 0.479 x 48 = 22.99 would truncate to 22.
    // Likewise 0.01 gives 0.47, so 0, and 0.99 gives 46.53, so 47.
    const Case cases[] = { { 0.0, 0 }, { 1.0, 47 }, { 0.5, 24 }, { 0.479, 23 }, { 0.01, 0 }, { 0.99, 47 } };

    for (const auto& c : cases)
    {
        Widget knob;
        knob.setLookAndFeel (&lookAndFeel);
        knob.imageIndex = 1;
        // With the range 0 to 1 the value set below is the proportion itself.
        knob.setRange (0.0, 1.0);
        knob.setSize (48, 48);
        knob.setValue (c.proportion, juce::dontSendNotification);

        const auto image = painttest::render (knob);
        // Opposite corners carry the same frame, so it fills the knob and no row of a neighbouring
        // frame shows.
        EXPECT_EQ (frameAt (image, 0, 0), c.frame) << c.proportion;
        EXPECT_EQ (frameAt (image, 47, 47), c.frame) << c.proportion;
        knob.setLookAndFeel (nullptr);
    }
}

TEST_F (Widgets, KnobDrawsFromItsCustomImageWithTheFilmstripsGeometry)
{
    skintest::installSkinImage (2, skintest::makeFilmstrip (32, 32, 48), 48);
    juce::Image custom (juce::Image::ARGB, 32, 32 * 48, true);
    // Transparent except for the last frame, rows 1504 to 1535. The custom image brings no frame
    // count or size of its own, so at value 1.0 the white pixel appears when frame 47 of 32 rows
    // is taken, as in table entry 2; a wrong offset would show a transparent pixel.
    custom.clear ({ 0, 32 * 47, 32, 32 }, juce::Colours::white);

    Widget knob;
    knob.setLookAndFeel (&lookAndFeel);
    knob.imageIndex = 2;
    knob.customImage = custom;
    knob.setRange (0.0, 1.0);
    knob.setSize (32, 32);
    knob.setValue (1.0, juce::dontSendNotification);
    EXPECT_EQ (painttest::render (knob).getPixelAt (16, 16), juce::Colours::white);
    knob.setLookAndFeel (nullptr);
}

TEST_F (Widgets, DimmedKnobIsDrawnFaintDimmedSwitchIsNot)
{
    skintest::installSkinImage (1, skintest::makeFilmstrip (48, 48, 48), 48);
    skintest::installSkinImage (4, skintest::makeFilmstrip (72, 72, 2), 2);

    Widget knob;
    knob.setLookAndFeel (&lookAndFeel);
    knob.imageIndex = 1;
    knob.setSize (48, 48);
    knob.getProperties().set (qel::qelDim, true);
    const auto knobPixel = painttest::render (knob).getPixelAt (24, 24);
    // Dimming draws at opacity 0.32, about 82 of 255; the tolerance of 2 covers rounding to 8-bit
    // alpha.
    EXPECT_NEAR (knobPixel.getAlpha(), 0.32 * 255, 2.0);

    BtnWidget button (false);
    button.setLookAndFeel (&lookAndFeel);
    button.imageIndex = 4;
    button.setSize (72, 72);
    // The same property on a switch leaves the frame at full opacity.
    button.getProperties().set (qel::qelDim, true);
    EXPECT_EQ (painttest::render (button).getPixelAt (36, 36).getAlpha(), 255);

    knob.setLookAndFeel (nullptr);
    button.setLookAndFeel (nullptr);
}

TEST_F (Widgets, SwitchShowsItsStateAndHonoursInversion)
{
    skintest::installSkinImage (4, skintest::makeFilmstrip (72, 72, 2), 2);

    for (const bool inverted : { false, true })
    {
        BtnWidget button (inverted);
        button.setLookAndFeel (&lookAndFeel);
        button.imageIndex = 4;
        button.setSize (72, 72);

        // Inversion swaps the two frames and leaves the toggle state alone: off shows frame 0, or
        // 1 when inverted, and on shows the other one.
        EXPECT_EQ (frameAt (painttest::render (button), 36, 36), inverted ? 1 : 0);
        button.setToggleState (true, juce::dontSendNotification);
        EXPECT_EQ (frameAt (painttest::render (button), 36, 36), inverted ? 0 : 1);
        button.setLookAndFeel (nullptr);
    }
}

TEST_F (Widgets, SwitchTakesHitsOnlyInsideItsBox)
{
    skintest::installSkinImage (4, skintest::makeFilmstrip (72, 72, 2), 2);

    BtnWidget button (false);
    button.setSize (72, 72);
    EXPECT_FALSE (button.hitTest (36, 36)); // never given a box: nothing hits

    button.imageIndex = 4;
    // The box comes from the frame size of the skin entry at imageIndex, so the image must be
    // installed and the index set before this call. It is 14 x 26, centred in the frame: (72 - 14)
    // / 2 = 29 to 43 across and (72 - 26) / 2 = 23 to 49 down.
    button.updateHitBox();
    EXPECT_EQ (button.hitLeft, 29);
    EXPECT_EQ (button.hitRight, 43);
    EXPECT_EQ (button.hitTop, 23);
    EXPECT_EQ (button.hitBottom, 49);

    struct Case
    {
        int x, y;
        bool hits;
    };
    // All four edges are exclusive: x 30 to 42 and y 24 to 48 hit. Every miss listed lies on
    // exactly one edge and inside the other three, so a single comparison changed to include its
    // edge fails one case.
    const Case cases[] = { { 30, 24, true }, { 42, 48, true }, { 36, 36, true }, { 29, 24, false }, { 43, 30, false }, { 30, 23, false }, { 30, 49, false } };
    for (const auto& c : cases)
        EXPECT_EQ (button.hitTest (c.x, c.y), c.hits) << c.x << ", " << c.y;
}

TEST_F (Widgets, SwitchBoxForOddFramesTruncates)
{
    skintest::installSkinImage (4, skintest::makeFilmstrip (5, 3, 2), 2);
    // The button is never given a size: the box depends on the skin's frame, not on the
    // component's bounds. A frame smaller than 14 x 26 gives a box that reaches outside it, with
    // negative left and top.
    BtnWidget button (false);
    button.imageIndex = 4;
    button.updateHitBox();
    EXPECT_EQ (button.hitLeft, -4); // (5 - 14) / 2 truncates toward zero
    // Halving truncates for this edge as well: (5 + 14) / 2 gives 9, where left + 14 would give
    // 10. In the same way the bottom is (3 + 26) / 2 = 14, not -11 + 26 = 15.
    EXPECT_EQ (button.hitRight, 9);
    EXPECT_EQ (button.hitTop, -11);
    EXPECT_EQ (button.hitBottom, 14);
}

TEST_F (Widgets, KnobHitBoxIsOptional)
{
    Widget knob;
    knob.setSize (48, 48);
    // Unlike a switch, a knob whose box was never set up takes hits over its whole area until
    // useHitBox is set.
    EXPECT_TRUE (knob.hitTest (1, 1));
    knob.useHitBox = true;
    knob.hitLeft = 10;
    knob.hitRight = 20;
    knob.hitTop = 10;
    knob.hitBottom = 20;
    EXPECT_FALSE (knob.hitTest (1, 1));
    // The knob's box has exclusive edges like the switch's: x = 10 misses and x = 11 hits.
    EXPECT_FALSE (knob.hitTest (10, 15));
    EXPECT_TRUE (knob.hitTest (11, 15));
}

TEST_F (Widgets, SwitchAppliesItsLinksWhenDrawn)
{
    skintest::installSkinImage (4, skintest::makeFilmstrip (72, 72, 2), 2);
    // Declared before the button, which keeps plain pointers to the pairs, so they are destroyed
    // after it. A JUCE component starts out invisible, so whenOff turning visible below must come
    // from the links.
    juce::Component whenOn, whenOff;
    qel::VisibilityPair pair { nullptr, &whenOn, &whenOff };
    // A pair may lack a component; the missing one is passed over.
    qel::VisibilityPair onlyOff { nullptr, nullptr, &whenOff };

    BtnWidget button (true); // inversion changes the frame, not the links
    button.setLookAndFeel (&lookAndFeel);
    button.imageIndex = 4;
    button.setSize (72, 72);
    // Slots 1 and 2 stay empty, so the links are not packed from the front: a null slot must be
    // skipped and must not end the walk.
    button.links[0] = &pair;
    button.links[3] = &onlyOff;

    // Painted for its side effect; the image is dropped. The links take effect on the first paint,
    // before any toggle, so a freshly opened editor shows the right components.
    painttest::render (button);
    EXPECT_FALSE (whenOn.isVisible());
    EXPECT_TRUE (whenOff.isVisible());

    button.setToggleState (true, juce::dontSendNotification);
    painttest::render (button);
    EXPECT_TRUE (whenOn.isVisible());
    EXPECT_FALSE (whenOff.isVisible());
    button.setLookAndFeel (nullptr);
}

TEST_F (Widgets, LinearKnobDrawsItsThumbAboveThePosition)
{
    skintest::installSkinImage (1, skintest::makeFilmstrip (20, 10, 1), 1);

    Widget slider;
    slider.setLookAndFeel (&lookAndFeel);
    slider.imageIndex = 1;
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setSize (20, 100);

    const auto layout = lookAndFeel.getSliderLayout (slider);
    // The margin m = 8 is taken off at both ends, 100 - 2 x 8 = 84, which leaves room for the
    // thumb at the ends of its travel.
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 8, 20, 84)); // m = 10 / 2 + 3
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 20, 100));
    EXPECT_EQ (lookAndFeel.getSliderThumbRadius (slider), 0);

    juce::Image image (juce::Image::ARGB, 20, 100, true);
    {
        // The method is called directly to give it an exact position; the half pixel in 50.5 shows
        // that the thumb's top is truncated, 45.5 to 45. The Graphics object is scoped so that
        // drawing is finished before the pixels are read.
        juce::Graphics g (image);
        lookAndFeel.drawLinearSlider (g, 0, 8, 20, 84, 50.5f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
    }
    // Thumb top = trunc (8 + 50.5 - 10 - 3) = 45; ten rows high.
    EXPECT_EQ (image.getPixelAt (10, 44).getAlpha(), 0);
    EXPECT_EQ (frameAt (image, 10, 45), 0);
    EXPECT_EQ (frameAt (image, 10, 54), 0);
    EXPECT_EQ (image.getPixelAt (10, 55).getAlpha(), 0);
    slider.setLookAndFeel (nullptr);
}

TEST_F (Widgets, RotaryLayoutIsTheWholeComponent)
{
    skintest::installSkinImage (1, skintest::makeFilmstrip (48, 48, 48), 48);
    // No slider style is set, so this is the layout for a Widget's own default style. No space is
    // set aside for a text box.
    Widget knob;
    knob.imageIndex = 1;
    knob.setSize (48, 48);
    const auto layout = lookAndFeel.getSliderLayout (knob);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, 48, 48));
    EXPECT_EQ (layout.textBoxBounds, juce::Rectangle<int> (0, 0, 48, 48));
}

TEST_F (Widgets, SevenSegmentDigitsAreRightAligned)
{
    // Frames 0-9 digits, 10 minus, 11 blank; each 10 x 10.
    skintest::installSkinImage (3, skintest::makeFilmstrip (10, 10, 12), 12);
    Widget7SegLookAndFeel sevenSeg;

    struct Case
    {
        double value;
        // From left to right, as the digits stand on screen.
        std::array<int, 3> frames;
    };
    // The value is truncated toward zero first, so 42.9 shows 42, and -0.5 becomes 0 and shows no
    // minus. Digits fill from the right and those that do not fit are dropped from the left: 1234
    // shows 234. The minus takes the place left of the first digit, so -7 shows it and -123, which
    // has no place free, does not. The largest value, 2147483647, ends in 647.
    const Case cases[] = {
        { 0.0, { 11, 11, 0 } },
        { -7.0, { 11, 10, 7 } },
        { 42.9, { 11, 4, 2 } },
        { 1234.0, { 2, 3, 4 } },
        { -0.5, { 11, 11, 0 } },
        { 0.5, { 11, 11, 0 } },
        { -123.0, { 1, 2, 3 } },
        { 5.0, { 11, 11, 5 } },
        { 1.0e12, { 6, 4, 7 } }, // held at 2147483647
    };

    for (const auto& c : cases)
    {
        Widget7Seg digits;
        digits.setLookAndFeel (&sevenSeg);
        digits.imageIndex = 3;
        digits.numDigits = 3;
        digits.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        digits.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        // A slider clamps its value to its range, so the range must take in 1.0e12 for the limit
        // in the digit code to be reached.
        digits.setRange (-1.0e13, 1.0e13);
        digits.setSize (30, 10);
        digits.setValue (c.value, juce::dontSendNotification);

        const auto image = painttest::render (digits);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ (frameAt (image, p * 10 + 5, 5), c.frames[static_cast<size_t> (p)]) << c.value << " at " << p;
        digits.setLookAndFeel (nullptr);
    }

    // With no digits to show, the list of frames is empty.
    EXPECT_TRUE (Widget7SegLookAndFeel::framesForValue (12.0, 0).isEmpty());
}

TEST_F (Widgets, MenuItemCodes)
{
    // Entries 0 to 7 get an image, so code ")", which is image 8, has none to find.
    for (int i = 0; i < 8; ++i)
        skintest::installSkinImage (i, skintest::makeFilmstrip (40, 20, 4), 4);

    struct Case
    {
        juce::String text;
        bool parses;
        int image, frame;           // from parseImageItemCode
        int tableImage, tableFrame; // from imageForMenuItem
    };
    // Two characters from '!' to '~' encode image and frame as their character code minus 33: '#'
    // is 35, so "!#" is image 0, frame 2, and '(' is 40, image 7. Text after them is ignored.
    // Shorter text, or a first character outside that range (space, tab, an accented letter), does
    // not parse. The lookup answers entry 0, frame 0 both for text that does not parse and for an
    // image it cannot use.
    const Case cases[] = {
        { "!#", true, 0, 2, 0, 2 },
        { "#!", true, 2, 0, 2, 0 },
        { "#!Some label", true, 2, 0, 2, 0 },
        { "~~", true, 93, 93, 0, 0 }, // parses, but image 93 is past the table
        { "!", false, 0, 0, 0, 0 },
        { "", false, 0, 0, 0, 0 },
        { " !", false, 0, 0, 0, 0 },
        { "\t!", false, 0, 0, 0, 0 },
        { juce::String::fromUTF8 ("\xc3\xa9!"), false, 0, 0, 0, 0 },
        { "(!", true, 7, 0, 7, 0 },
        { ")!", true, 8, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // No case expects -5, so an output that was never written fails the comparison.
        int image = -5, frame = -5;
        EXPECT_EQ (parseImageItemCode (c.text, image, frame), c.parses) << c.text;
        if (c.parses)
        {
            EXPECT_EQ (image, c.image) << c.text;
            EXPECT_EQ (frame, c.frame) << c.text;
        }

        int tableFrame = -5;
        const auto& entry = imageForMenuItem (c.text, tableFrame);
        // Compares addresses: the lookup returns a reference into the shared table, not a copy, so
        // the reference is good only while the table stays as it is.
        EXPECT_EQ (&entry, &qel::skinImages[static_cast<size_t> (c.tableImage)]) << c.text;
        EXPECT_EQ (tableFrame, c.tableFrame) << c.text;
    }
}

TEST_F (Widgets, MenuItemsAreSizedAndPaintedFromTheirFrame)
{
    skintest::installSkinImage (0, skintest::makeFilmstrip (40, 20, 4), 4);

    int width = 0, height = 0;
    lookAndFeel.getIdealPopupMenuItemSize ("!#", false, 24, width, height);
    // The frame's 40 x 20 plus a margin of 4 pixels on every side.
    EXPECT_EQ (width, 48);
    EXPECT_EQ (height, 28);

    struct Case
    {
        const char* text;
        bool highlighted;
        juce::uint32 fill;
        int frame;
    };
    // Frames 0 and 2 expect the darker fill and frame 3 the lighter one, so neighbouring items
    // differ; the highlight replaces either. "x" is too short for a code and falls back to frame
    // 0.
    const Case cases[] = {
        { "!#", false, 0xff1b1b1b, 2 },
        { "!$", false, 0xff242424, 3 },
        { "!$", true, 0xff22233d, 3 },
        { "x", false, 0xff1b1b1b, 0 },
    };
    for (const auto& c : cases)
    {
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        {
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 60, 40 }, false, true, c.highlighted, false, false, c.text, {}, nullptr, nullptr);
        }
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (c.fill)) << c.text;
        EXPECT_EQ (image.getPixelAt (50, 30), juce::Colour (c.fill)) << c.text;
        // The frame is drawn unscaled from (4, 4), so it ends at (43, 23) although the item is
        // larger; (44, 24) is fill again.
        EXPECT_EQ (frameAt (image, 4, 4), c.frame) << c.text;
        EXPECT_EQ (frameAt (image, 43, 23), c.frame) << c.text;
        EXPECT_EQ (image.getPixelAt (44, 24), juce::Colour (c.fill)) << c.text;
    }
}

TEST_F (Widgets, MenuItemWithoutSkinDrawsNothingButTheFill)
{
    // Starts at a value the lookup must overwrite. "!#" asks for frame 2, but without an image the
    // frame comes back as 0, and the entry returned is still a usable reference.
    int frame = 7;
    const auto& entry = imageForMenuItem ("!#", frame);
    EXPECT_FALSE (entry.image.isValid());
    EXPECT_EQ (frame, 0);
}

TEST_F (Widgets, WaveformBoxShowsTheSelectedFrame)
{
    skintest::installSkinImage (5, skintest::makeFilmstrip (30, 10, 3), 3);
    WaveformWidget box;
    box.setLookAndFeel (&lookAndFeel);
    box.imageIndex = 5;
    box.addItem ("a", 1);
    box.addItem ("b", 2);
    box.addItem ("c", 3);
    box.setSize (30, 10);

    // Without a selection the box paints nothing, rather than frame 0.
    EXPECT_EQ (painttest::render (box).getPixelAt (15, 5).getAlpha(), 0); // nothing selected
    box.setSelectedId (3, juce::dontSendNotification);
    // IDs count from 1 and frames from 0, so ID 3 shows frame 2.
    EXPECT_EQ (frameAt (painttest::render (box), 15, 5), 2);

    box.getProperties().set (qel::qelDim, true);
    EXPECT_NEAR (painttest::render (box).getPixelAt (15, 5).getAlpha(), 0.32 * 255, 2.0);
    box.setLookAndFeel (nullptr);
}

TEST_F (Widgets, DropdownItemsTakeIdsByPosition)
{
    const char* const four[] = { "Peak", "Analytic", "RMS", "Loudness" };
    DropdownWidget full (four, 4);
    ASSERT_EQ (full.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
    {
        // A ComboBox keeps ID 0 for "nothing selected", so the IDs start at 1.
        EXPECT_EQ (full.getItemId (i), i + 1);
        EXPECT_EQ (full.getItemText (i), four[i]);
    }

    // An empty name adds no item but uses up its ID: "Third" is item 1 with ID 3, so ID - 1 is
    // still its position in the list of names.
    const char* const gap[] = { "First", "", "Third" };
    DropdownWidget withGap (gap, 3);
    ASSERT_EQ (withGap.getNumItems(), 2);
    EXPECT_EQ (withGap.getItemId (0), 1);
    EXPECT_EQ (withGap.getItemId (1), 3);
    EXPECT_EQ (withGap.getItemText (1), "Third");

    EXPECT_EQ (full.findColour (juce::ComboBox::backgroundColourId), juce::Colour (0xff1a1a1eu));
    EXPECT_EQ (full.findColour (juce::ComboBox::textColourId), juce::Colour (0xffd8d8e0u));
    EXPECT_EQ (full.findColour (juce::ComboBox::outlineColourId), juce::Colour (0xff4a4a58u));
    EXPECT_EQ (full.findColour (juce::ComboBox::arrowColourId), juce::Colour (0xffb0b0c0u));
    EXPECT_EQ (full.getJustificationType().getFlags(), juce::Justification::centredLeft);
}

TEST_F (Widgets, SevenSegmentButtonBackgroundIsSquare)
{
    Widget7SegLookAndFeel sevenSeg;
    juce::TextButton button ("b");
    button.setSize (20, 10);
    // The button's outline is taken from the combo box's colour ID, so that is the one set here.
    button.setColour (juce::ComboBox::outlineColourId, juce::Colours::red);

    juce::Image image (juce::Image::ARGB, 20, 10, true);
    {
        juce::Graphics g (image);
        sevenSeg.drawButtonBackground (g, button, juce::Colours::blue, false, false);
    }
    // Square corners, no inset: the 1-pixel outline covers the corner pixels.
    EXPECT_GT (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (0, 0).getRed(), 0);
    // Not focused, enabled, neither down nor highlighted: saturation x 0.9.
    const auto fill = juce::Colours::blue.withMultipliedSaturation (0.9f);
    // The fill's own red is about 25 (blue at saturation 0.9). An edge pixel mixes half of that
    // with half of the outline's 255, about 140, so the limit of 100 below tells outline from bare
    // fill.
    EXPECT_EQ (image.getPixelAt (10, 5), fill);
    // The outline straddles the edge, so the edge pixels are half outline, half fill.
    for (const auto& edge : { juce::Point<int> (0, 5), juce::Point<int> (19, 5), juce::Point<int> (10, 0), juce::Point<int> (10, 9) })
        EXPECT_GT (image.getPixelAt (edge.x, edge.y).getRed(), 100) << edge.toString();
}
