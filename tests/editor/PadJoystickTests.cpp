// The two-parameter pad on a 200 x 200 component with skin images, painted for
// real into software images, driven by synthesised mouse events on the
// component, and following parameter changes made elsewhere through its timer.
//
// The geometry the expected values come from: the corners sit at
// A (14, 14), B (186, 14) and C (100, 175); the needle starts at the centroid
// (100, 203 / 3). Pad x = 0.5 puts the thumb on the vertical line x = 100.
#include <gtest/gtest.h>

#include "support/MessageLoop.h"
#include "support/Painting.h"
#include "SkinTestSupport.h"
#include "editor/PadJoystick.h"
#include "editor/SkinResources.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int padSize = 200;

// The background is a 100 x 100 image in one colour with two 25 x 25 corners
// of other colours: stretched over the pad, the corners cover 50 x 50. Away
// from where the colours meet (x or y at 50 or 150), a pixel of the pad shows
// the colour of its region; the needle and the thumb lie in the middle one.
const juce::Colour middle { 0xff203040 };
const juce::Colour topLeftCorner { 0xff302818 };
const juce::Colour bottomRightCorner { 0xff183020 };
const juce::Colour thumbColour { 0xffe06020 };
const juce::Colour captionColour { 0xffb8c6d8 };
const juce::Colour readoutColour { 0xffe8eef6 };

// The needle's two shades as (r, g, b): light at the side left of the
// direction from the centre to the thumb, dark at the right.
constexpr double needleLight[] = { 0x6d, 0x74, 0x80 };
constexpr double needleDark[] = { 0x2a, 0x2e, 0x34 };

juce::Colour needleShade (double fractionTowardsDark)
{
    auto channel = [fractionTowardsDark] (int i)
    { return static_cast<juce::uint8> (juce::roundToInt (needleLight[i] + (needleDark[i] - needleLight[i]) * fractionTowardsDark)); };
    return juce::Colour (channel (0), channel (1), channel (2));
}

juce::Colour backgroundAt (int x, int y)
{
    if (x < 50 && y < 50)
        return topLeftCorner;
    if (x >= 150 && y >= 150)
        return bottomRightCorner;
    return middle;
}

juce::Image cornerBackground()
{
    juce::Image image (juce::Image::ARGB, 100, 100, true);
    image.clear (image.getBounds(), middle);
    image.clear ({ 0, 0, 25, 25 }, topLeftCorner);
    image.clear ({ 75, 75, 25, 25 }, bottomRightCorner);
    return image;
}

juce::Image solidImage (int size, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Two linear parameters: cutoff 0..100 (default 50, pad x 0.5) and depth
// -24..24 (default 18, normalised 0.875).
class PadProcessor final : public StubProcessor
{
public:
    PadProcessor()
    {
        cutoff = new juce::AudioParameterFloat (juce::ParameterID { "cutoff", 1 }, "Cutoff", juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f);
        addParameter (cutoff);
        depth = new juce::AudioParameterFloat (juce::ParameterID { "depth", 1 }, "Depth", juce::NormalisableRange<float> (-24.0f, 24.0f), 18.0f);
        addParameter (depth);
    }

    juce::AudioParameterFloat* cutoff = nullptr;
    juce::AudioParameterFloat* depth = nullptr;
};

// What the host hears of both parameters, in order: "x begin", "x end",
// "x = 0.5000" and the same for y.
class HostLog final : public juce::AudioProcessorParameter::Listener
{
public:
    void parameterValueChanged (int index, float value) override
    {
        values.push_back (name (index) + " = " + juce::String (value, 4).toStdString());
        all.push_back (values.back());
    }

    void parameterGestureChanged (int index, bool starting) override
    {
        gestures.push_back (name (index) + (starting ? " begin" : " end"));
        all.push_back (gestures.back());
    }

    void clear()
    {
        values.clear();
        gestures.clear();
        all.clear();
    }

    std::vector<std::string> values, gestures, all;

private:
    static std::string name (int index) { return index == 0 ? "x" : "y"; }
};

// Counts the repaints the pad asks for: the framework tells a component's
// cached image of every repaint, with or without a window.
class RepaintProbe final : public juce::CachedComponentImage
{
public:
    explicit RepaintProbe (int& counter)
        : count (counter) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>&) override
    {
        ++count;
        return true;
    }
    void releaseResources() override {}

private:
    int& count;
};

class TickCounter final : public juce::Timer
{
public:
    void timerCallback() override { ++ticks; }
    int ticks = 0;
};

juce::MouseEvent mouseAt (juce::Component& component, juce::Point<float> position, int clicks = 1)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &component,
             &component,
             now,
             position,
             now,
             clicks,
             false };
}

// The pixel of an area nearest in colour to the given one, as its largest
// channel difference.
int closestColourDistance (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int best = 256;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            best = juce::jmin (best, juce::jmax (std::abs (pixel.getRed() - colour.getRed()), std::abs (pixel.getGreen() - colour.getGreen()), std::abs (pixel.getBlue() - colour.getBlue())));
        }

    return best;
}

class Pad : public ::testing::Test
{
protected:
    // Captions and the readout are drawn in the framework's default typeface:
    // pinned to DejaVu Sans, so that text looks the same on every machine.
    static void SetUpTestSuite()
    {
        juce::MemoryBlock font;
        ASSERT_TRUE (skintest::dejaVuFont().loadFileAsData (font)) << skintest::dejaVuFont().getFullPathName();
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (font.getData(), font.getSize()));
    }

    static void TearDownTestSuite()
    {
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    }

    void SetUp() override
    {
        skintest::installSkinImage (qel::skinBackground, cornerBackground(), 1);
        skintest::installSkinImage (qel::skinKnobSmall, solidImage (28, thumbColour), 1);
        processor.cutoff->addListener (&log);
        processor.depth->addListener (&log);
        pad = makePad (processor.cutoff, processor.depth);
    }

    void TearDown() override
    {
        pad.reset();
        processor.cutoff->removeListener (&log);
        processor.depth->removeListener (&log);
        skintest::clearSharedSkin();
    }

    static std::unique_ptr<qel::PadJoystick> makePad (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y, int pollMs = 0)
    {
        auto made = std::make_unique<qel::PadJoystick> (x, y, pollMs);
        made->setBounds (0, 0, padSize, padSize);
        made->backgroundImage = qel::skinBackground;
        made->thumbImage = qel::skinKnobSmall;
        return made;
    }

    void setNormalised (float x, float y)
    {
        processor.cutoff->setValueNotifyingHost (x);
        processor.depth->setValueNotifyingHost (y);
        log.clear();
    }

    void press (juce::Point<float> p, int clicks = 1) { pad->mouseDown (mouseAt (*pad, p, clicks)); }
    void drag (juce::Point<float> p) { pad->mouseDrag (mouseAt (*pad, p)); }
    void release (juce::Point<float> p) { pad->mouseUp (mouseAt (*pad, p)); }

    juce::Image render() { return painttest::render (*pad); }

    // The normalised value, as the host holds it.
    static float valueOf (const juce::AudioProcessorParameter* parameter) { return parameter->getValue(); }

    PadProcessor processor;
    HostLog log;
    std::unique_ptr<qel::PadJoystick> pad;
};

const std::vector<std::string> oneGestureEach { "x begin", "y begin", "x end", "y end" };
} // namespace

TEST_F (Pad, PaintsStretchedBackgroundTaperedShadedNeedleAndThumbAtRest)
{
    // The defaults put the thumb at (100, 14 + 161 * 0.875) = (100, 154.875):
    // a vertical needle from (100, 67.67), its thumb over (86..114, 140.9..168.9).
    const auto image = render();
    painttest::savePngIfAsked (image, "pad_rest");

    for (const auto& [x, y] : { std::pair { 2, 2 }, { 45, 45 }, { 55, 45 }, { 45, 55 }, { 60, 60 }, { 140, 140 }, { 155, 155 }, { 197, 197 }, { 25, 175 }, { 175, 25 } })
        EXPECT_TRUE (painttest::pixelIs (image, x, y, backgroundAt (x, y))) << x << ", " << y;

    // The thumb, opaque, with its edges at 86 and 114 across.
    for (const auto& [x, y] : { std::pair { 100, 155 }, { 87, 142 }, { 112, 167 }, { 110, 160 } })
        EXPECT_TRUE (painttest::pixelIs (image, x, y, thumbColour)) << x << ", " << y;
    EXPECT_TRUE (painttest::pixelIs (image, 84, 155, backgroundAt (84, 155)));
    EXPECT_TRUE (painttest::pixelIs (image, 115, 155, backgroundAt (115, 155)));

    // Across the needle the shade runs from light (x = 97.5) to dark
    // (x = 102.5): the pixel centres 99.5 and 100.5 lie 0.4 and 0.6 of the way.
    for (const int y : { 80, 100, 120 })
    {
        EXPECT_TRUE (painttest::pixelIs (image, 99, y, needleShade (0.4), 3)) << y;
        EXPECT_TRUE (painttest::pixelIs (image, 100, y, needleShade (0.6), 3)) << y;
    }

    // 2.5 pixels either side at the centre, 1.4 at the thumb: near the centre
    // it reaches into the column 97..98, further down it does not.
    EXPECT_FALSE (painttest::pixelIs (image, 97, 72, backgroundAt (97, 72), 8));
    EXPECT_FALSE (painttest::pixelIs (image, 102, 72, backgroundAt (102, 72), 8));
    EXPECT_TRUE (painttest::pixelIs (image, 97, 138, backgroundAt (97, 138)));
    EXPECT_TRUE (painttest::pixelIs (image, 102, 138, backgroundAt (102, 138)));
    EXPECT_TRUE (painttest::pixelIs (image, 95, 100, backgroundAt (95, 100)));
    EXPECT_TRUE (painttest::pixelIs (image, 104, 100, backgroundAt (104, 100)));

    // It starts at the centre: nothing above y = 67.67 - 2 (the stroke's round-off).
    EXPECT_TRUE (painttest::pixelIs (image, 100, 64, backgroundAt (100, 64)));
}

TEST_F (Pad, NeedleIsLeftOutWhenTheThumbSitsOnTheCentre)
{
    // Pad (0.5, 1/3) is the point (100, 14 + 161 / 3) = (100, 67.67), the centre.
    pad->thumbImage = -1;
    setNormalised (0.5f, 1.0f / 3.0f);
    const auto image = render();

    for (int y = 55; y < 80; ++y)
        for (int x = 90; x < 110; ++x)
            ASSERT_TRUE (painttest::pixelIs (image, x, y, backgroundAt (x, y)));
}

TEST_F (Pad, MissingImagesAreNotDrawn)
{
    // Outside the table, and an entry that holds no image.
    pad->backgroundImage = 1000;
    pad->thumbImage = qel::skinKnobLarge;
    const auto image = render();

    EXPECT_TRUE (painttest::pixelIs (image, 50, 50, juce::Colours::transparentBlack));
    EXPECT_TRUE (painttest::pixelIs (image, 110, 160, juce::Colours::transparentBlack));
    EXPECT_EQ (image.getPixelAt (99, 100).getAlpha(), 255); // the needle still is
}

TEST_F (Pad, CaptionsSitBelowTheirAnchorsInsideThePad)
{
    const auto bare = render();

    struct Case
    {
        int index;
        const char* caption;
        float anchorX, anchorY;
    };
    const Case cases[] = {
        { 0, "LOW", 14.0f, 14.0f },
        { 1, "HIGH", 186.0f, 14.0f },
        { 2, "MIX", 100.0f, 175.0f },
        // Wider than twice the distance to the edge: kept inside the pad.
        { 0, "A WIDE LEFT CAPTION", 14.0f, 14.0f },
        { 1, "A WIDE RIGHT CAPTION", 186.0f, 14.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.caption);
        pad->cornerLabels = {};
        pad->cornerLabels[static_cast<size_t> (c.index)] = c.caption;
        const auto image = render();
        painttest::savePngIfAsked (image, juce::String ("pad_caption_") + c.caption);

        // Centred in a box as wide as the text and 4 more (20 at least),
        // 20 below the anchor and 11.5 high, moved inside the pad.
        const auto textWidth = juce::Font (9.5f).getStringWidthFloat (c.caption);
        const auto w = juce::jmax (textWidth + 4.0f, 20.0f);
        const auto left = juce::jlimit (0.0f, padSize - w, c.anchorX - w / 2.0f);
        const juce::Rectangle<float> box (left, c.anchorY + 14.25f, w, 11.5f);

        const auto drawn = painttest::differenceBounds (bare, image, image.getBounds());
        ASSERT_FALSE (drawn.isEmpty());
        EXPECT_TRUE (box.expanded (1.0f).contains (drawn.toFloat())) << drawn.toString() << " outside " << box.toString();
        // The text is there, centred.
        EXPECT_GT (drawn.getWidth(), textWidth - 4.0f);
        EXPECT_NEAR (drawn.toFloat().getCentreX(), box.getCentreX(), 2.0f);
        EXPECT_LE (closestColourDistance (image, drawn, captionColour), 40);
    }
}

TEST_F (Pad, PressAtTheCentreOfTheTriangleSetsBothOnceInsideOneGestureEach)
{
    setNormalised (0.1f, 0.2f);
    press ({ 100.0f, 100.0f });
    release ({ 100.0f, 100.0f });

    // x = 0.5, y = (100 - 14) / 161 = 0.5342.
    EXPECT_EQ (log.all, (std::vector<std::string> { "x begin", "y begin", "x = 0.5000", "y = 0.5342", "x end", "y end" }));
    EXPECT_NEAR (valueOf (processor.cutoff), 0.5f, 1.0e-5f);
    EXPECT_NEAR (valueOf (processor.depth), 86.0f / 161.0f, 1.0e-5f);
}

TEST_F (Pad, DragsSetBothParametersClampedToTheTriangle)
{
    const juce::Point<float> inside { 100.0f, 100.0f };         // x 0.5
    const juce::Point<float> leftEdgeMiddle { 57.0f, 94.5f };   // halfway from A to C: x 0, y 0.5
    const juce::Point<float> rightEdgeMiddle { 143.0f, 94.5f }; // halfway from B to C: x 1, y 0.5
    constexpr float keep = -1.0f;                               // x stays what the press set

    struct Case
    {
        const char* what;
        juce::Point<float> from, to;
        float x, y;
    };
    const Case cases[] = {
        { "press only", inside, inside, 0.5f, 86.0f / 161.0f },
        { "corner A", inside, { 14.0f, 14.0f }, 0.0f, 0.0f },
        { "corner B", inside, { 186.0f, 14.0f }, 1.0f, 0.0f },
        { "a quarter along the top edge", inside, { 57.0f, 14.0f }, 0.25f, 0.0f },
        { "middle of the left edge", inside, leftEdgeMiddle, 0.0f, 0.5f },
        { "middle of the right edge", inside, rightEdgeMiddle, 1.0f, 0.5f },
        // Above the top edge: y clamps to 0, x is the share along it of the
        // barycentric s = 0.5 (1 + 14 / 161).
        { "above the top edge", inside, { 100.0f, 0.0f }, 0.5f + 7.0f / 161.0f, 0.0f },
        { "left of the triangle", inside, { 0.0f, 100.0f }, 0.0f, 86.0f / 161.0f },
        { "far right of the triangle", inside, { 400.0f, 100.0f }, 1.0f, 86.0f / 161.0f },
        { "far outside the pad", inside, { -500.0f, -500.0f }, 0.0f, 0.0f },
        // At and beyond the corner C every x is the same point: x stays.
        { "onto corner C from the left", leftEdgeMiddle, { 100.0f, 175.0f }, keep, 1.0f },
        { "below corner C from the right", rightEdgeMiddle, { 100.0f, 199.0f }, keep, 1.0f },
        { "just short of corner C", rightEdgeMiddle, { 100.0f, 174.99f }, keep, 160.99f / 161.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setNormalised (0.9f, 0.1f);
        press (c.from);
        const auto xAfterPress = valueOf (processor.cutoff);
        drag (c.to);
        release (c.to);

        EXPECT_NEAR (valueOf (processor.cutoff), c.x == keep ? xAfterPress : c.x, 1.0e-5f);
        EXPECT_NEAR (valueOf (processor.depth), c.y, 1.0e-5f);
        EXPECT_EQ (log.gestures, oneGestureEach);
    }
}

TEST_F (Pad, InvertedYParameterHoldsOneMinusY)
{
    pad->invertY = true;
    press ({ 100.0f, 100.0f });
    drag ({ 57.0f, 94.5f });
    release ({ 57.0f, 94.5f });
    EXPECT_NEAR (valueOf (processor.cutoff), 0.0f, 1.0e-5f);
    EXPECT_NEAR (valueOf (processor.depth), 0.5f, 1.0e-5f);

    press ({ 100.0f, 100.0f });
    release ({ 100.0f, 100.0f });
    EXPECT_NEAR (valueOf (processor.depth), 75.0f / 161.0f, 1.0e-5f);

    // And the thumb is drawn at the displayed y = 1 - 0.25 = 0.75, x 0.5:
    // (100, 14 + 161 * 0.75) = (100, 134.75).
    setNormalised (0.5f, 0.25f);
    const auto image = render();
    EXPECT_TRUE (painttest::pixelIs (image, 100, 122, thumbColour));
    EXPECT_TRUE (painttest::pixelIs (image, 100, 147, thumbColour));
    EXPECT_FALSE (painttest::pixelIs (image, 100, 150, thumbColour, 30));
}

TEST_F (Pad, DoubleClickStoresBothDefaultsUninverted)
{
    pad->invertY = true;
    setNormalised (0.9f, 0.1f);

    // The framework's order: press, release, the second press, the double
    // click, the second release.
    const juce::Point<float> p { 60.0f, 40.0f };
    press (p);
    release (p);
    press (p, 2);
    pad->mouseDoubleClick (mouseAt (*pad, p, 2));
    release (p);

    EXPECT_FLOAT_EQ (valueOf (processor.cutoff), 0.5f);
    EXPECT_FLOAT_EQ (valueOf (processor.depth), 0.875f);
    EXPECT_EQ (log.gestures, (std::vector<std::string> { "x begin", "y begin", "x end", "y end", "x begin", "y begin", "x end", "y end" }));
    EXPECT_EQ (log.values.back(), "y = 0.8750");
}

TEST_F (Pad, WithoutBothParametersThePadIgnoresTheMouseAndDrawsTheMissingValueAsZero)
{
    processor.cutoff->setValueNotifyingHost (0.5f);
    pad = makePad (processor.cutoff, nullptr);
    log.clear();

    press ({ 100.0f, 100.0f }, 2);
    drag ({ 50.0f, 50.0f });
    pad->mouseDoubleClick (mouseAt (*pad, { 50.0f, 50.0f }, 2));
    release ({ 50.0f, 50.0f });
    EXPECT_TRUE (log.all.empty());

    // x 0.5, y 0: the thumb at (100, 14), over (86..114, 0..28).
    auto image = render();
    EXPECT_TRUE (painttest::pixelIs (image, 110, 4, thumbColour));
    EXPECT_TRUE (painttest::pixelIs (image, 110, 40, backgroundAt (110, 40)));

    // Neither: the thumb at A (14, 14).
    pad = makePad (nullptr, nullptr);
    press ({ 100.0f, 100.0f });
    release ({ 100.0f, 100.0f });
    image = render();
    EXPECT_TRUE (painttest::pixelIs (image, 4, 4, thumbColour));
    EXPECT_TRUE (painttest::pixelIs (image, 24, 24, thumbColour));
}

TEST_F (Pad, DegenerateTriangleKeepsTheValuesWhileDragging)
{
    pad->vertexB = 0; // A and B on one anchor
    setNormalised (0.3f, 0.6f);
    press ({ 150.0f, 30.0f });
    drag ({ 20.0f, 170.0f });
    release ({ 20.0f, 170.0f });

    EXPECT_NEAR (valueOf (processor.cutoff), 0.3f, 1.0e-6f);
    EXPECT_NEAR (valueOf (processor.depth), 0.6f, 1.0e-6f);
    EXPECT_EQ (log.gestures, oneGestureEach);
}

TEST_F (Pad, WhileDraggingTheReadoutReplacesTheBottomCaptionAndNeedleAndThumbFade)
{
    pad->cornerLabels = { "LOW", "HIGH", "MIX" };
    std::vector<std::pair<float, float>> formatted;
    juce::String readout = "50.0 / 18.0";
    pad->valueFormatter = [&] (float x, float y)
    {
        formatted.emplace_back (x, y);
        return readout;
    };

    // At rest with the defaults (pad x 0.5, y 0.875): the same thumb and
    // needle as while pressing at (100, 154.875) below.
    const auto rest = render();
    EXPECT_TRUE (formatted.empty());
    pad->cornerLabels[2] = {};
    const auto restWithoutBottomCaption = render();
    pad->cornerLabels[2] = "MIX";

    const juce::Point<float> p { 100.0f, 14.0f + 161.0f * 0.875f };
    press (p);
    readout = {};
    const auto pressedEmpty = render();
    readout = "50.0 / 18.0";
    const auto pressed = render();
    painttest::savePngIfAsked (pressed, "pad_dragging");

    // Real values, the Y parameter's own.
    ASSERT_FALSE (formatted.empty());
    EXPECT_NEAR (formatted.back().first, 50.0f, 1.0e-3f);
    EXPECT_NEAR (formatted.back().second, 18.0f, 1.0e-3f);

    // With an empty readout the bottom strip is bare: the caption gave way.
    const juce::Rectangle<int> strip (0, padSize - 13, padSize, 13);
    EXPECT_GT (painttest::countDifferences (rest, pressedEmpty, strip), 0);
    EXPECT_EQ (painttest::countDifferences (restWithoutBottomCaption, pressedEmpty, strip), 0);

    // The readout is drawn centred in that strip, and nowhere else.
    const auto drawn = painttest::differenceBounds (pressedEmpty, pressed, pressed.getBounds());
    EXPECT_TRUE (strip.contains (drawn)) << drawn.toString();
    EXPECT_GT (drawn.getWidth(), juce::Font (9.5f).getStringWidthFloat (readout) - 4.0f);
    EXPECT_NEAR (drawn.toFloat().getCentreX(), 100.0f, 2.0f);
    EXPECT_LE (closestColourDistance (pressed, strip, readoutColour), 40);
    EXPECT_GT (closestColourDistance (rest, strip, readoutColour), 40);

    // The top captions stay.
    const juce::Rectangle<int> top (0, 20, padSize, 30);
    EXPECT_EQ (painttest::countDifferences (rest, pressed, top), 0);

    // Needle at alpha 140 of 255, thumb at opacity 0.55, over the background.
    const auto needleFaded = backgroundAt (99, 100).overlaidWith (needleShade (0.4).withAlpha (static_cast<juce::uint8> (140)));
    EXPECT_TRUE (painttest::pixelIs (pressed, 99, 100, needleFaded, 3));
    EXPECT_TRUE (painttest::pixelIs (rest, 99, 100, needleShade (0.4), 3));
    const auto thumbFaded = backgroundAt (110, 160).overlaidWith (thumbColour.withAlpha (0.55f));
    EXPECT_TRUE (painttest::pixelIs (pressed, 110, 160, thumbFaded, 2));

    // After the release everything is as at rest again.
    release (p);
    EXPECT_EQ (painttest::countDifferences (rest, render(), rest.getBounds()), 0);

    // Dragging without a readout function keeps the bottom caption.
    pad->valueFormatter = nullptr;
    press (p);
    EXPECT_GT (painttest::countDifferences (pressedEmpty, render(), strip), 0);
    release (p);
}

TEST_F (Pad, SecondPressWhileDraggingOpensNoSecondGesture)
{
    press ({ 100.0f, 100.0f });
    press ({ 60.0f, 40.0f });
    release ({ 60.0f, 40.0f });
    release ({ 100.0f, 100.0f });
    EXPECT_EQ (log.gestures, oneGestureEach);
}

TEST_F (Pad, DestroyedWhileDraggingEndsBothGestures)
{
    press ({ 100.0f, 100.0f });
    pad.reset();
    EXPECT_EQ (log.gestures, oneGestureEach);
}

TEST_F (Pad, TimerRepaintsOnlyWhenAParameterChangedElsewhere)
{
    constexpr int periodMs = 20;
    pad = makePad (processor.cutoff, processor.depth, periodMs);
    pad->setVisible (true);
    int repaints = 0;
    pad->setCachedComponentImage (new RepaintProbe (repaints));
    repaints = 0; // installing the probe repaints once

    // Painted with the current values: ticks find nothing to do. Five pad
    // periods pass while a slower timer ticks twice.
    render();
    TickCounter witness;
    witness.startTimer (periodMs * 3);
    ASSERT_TRUE (testsupport::waitFor ([&]
                                       { return witness.ticks >= 2; }));
    EXPECT_EQ (repaints, 0);

    // Automation moves x: the next tick asks for a repaint, and the repaint
    // draws the thumb at the new place, x 0 and y 0.875 on the left edge:
    // (14 + 86 * 0.875, 14 + 161 * 0.875) = (89.25, 154.875).
    processor.cutoff->setValueNotifyingHost (0.0f);
    ASSERT_TRUE (testsupport::waitFor ([&]
                                       { return repaints > 0; }));
    auto image = render();
    EXPECT_TRUE (painttest::pixelIs (image, 89, 155, thumbColour));
    EXPECT_TRUE (painttest::pixelIs (image, 110, 160, backgroundAt (110, 160)));

    // Once painted, quiet again.
    repaints = 0;
    witness.ticks = 0;
    ASSERT_TRUE (testsupport::waitFor ([&]
                                       { return witness.ticks >= 2; }));
    EXPECT_EQ (repaints, 0);

    // And y alone: depth to its middle, 0.5: (14 + 86 * 0.5, 94.5) = (57, 94.5).
    processor.depth->setValueNotifyingHost (0.5f);
    ASSERT_TRUE (testsupport::waitFor ([&]
                                       { return repaints > 0; }));
    image = render();
    EXPECT_TRUE (painttest::pixelIs (image, 57, 95, thumbColour));
    witness.stopTimer();
}
