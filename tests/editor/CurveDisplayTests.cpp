// The transfer-curve display, painted at the product's size (315 x 148).
#include "support/Painting.h"

#include "core/CompressorEngine.h"
#include "editor/CompressorCurveDisplay.h"

namespace
{
const juce::Colour displayBackground { 0xff0b0d14 };
const juce::Colour thresholdColour { 0xff1e3a28 };
const juce::Colour frameColour { 0xff1e2838 };

struct ProductDisplay
{
    ProductDisplay() { display.setSize (315, 148); }

    void push (float inputDb, float gainReductionDb, int mode = 0, float threshold = -20.0f, float ratio = 4.0f, float knee = 6.0f)
    {
        display.updateCurvePoint ({ threshold, ratio, knee, inputDb, gainReductionDb, mode });
    }

    juce::Image paint() { return painttest::render (display); }

    CompressorCurveDisplay display;
};

float gainChange (float x, float t = -20.0f, float r = 4.0f, float w = 6.0f)
{
    return computeGainChange (x, t, r, w);
}
} // namespace

TEST (CurveDisplay, StartsWithTheDefaultSettingsAndAnEmptyTrail)
{
    CompressorCurveDisplay display;
    EXPECT_TRUE (display.isOpaque());
    EXPECT_EQ (display.threshold, -20.0f);
    EXPECT_EQ (display.ratio, 4.0f);
    EXPECT_EQ (display.kneeWidth, 6.0f);
    EXPECT_EQ (display.inputDb, -100.0f);
    EXPECT_EQ (display.gainReductionDb, 0.0f);
    EXPECT_EQ (display.detectorMode, 0);
    EXPECT_EQ (display.trailIndex, 0);
    EXPECT_EQ (display.trailCount, 0);
    EXPECT_EQ (display.lagDb, 0.0f);

    for (const auto& p : display.trail)
    {
        EXPECT_EQ (p.inputDb, -100.0f);
        EXPECT_EQ (p.actualOutputDb, -100.0f);
        EXPECT_EQ (p.staticOutputDb, -100.0f);
    }
}

TEST (CurveDisplay, PlotAreaAndMapsAtTheProductSize)
{
    ProductDisplay p;
    EXPECT_EQ (p.display.plotArea, juce::Rectangle<float> (38.0f, 10.0f, 267.0f, 112.0f));
    EXPECT_FLOAT_EQ (p.display.dbToX (-60.0f), 38.0f);
    EXPECT_FLOAT_EQ (p.display.dbToX (0.0f), 305.0f);
    EXPECT_FLOAT_EQ (p.display.dbToX (-20.0f), 216.0f);
    EXPECT_FLOAT_EQ (p.display.dbToY (-60.0f), 122.0f);
    EXPECT_FLOAT_EQ (p.display.dbToY (0.0f), 10.0f);
    // Neither map clamps.
    EXPECT_FLOAT_EQ (p.display.dbToX (-70.0f), 38.0f - 267.0f / 6.0f);
    EXPECT_NEAR (p.display.dbToY (6.0f), 10.0f - 11.2f, 1.0e-4f);

    p.display.setSize (40, 30);
    EXPECT_EQ (p.display.plotArea, juce::Rectangle<float> (38.0f, 10.0f, 0.0f, 0.0f));
}

TEST (CurveDisplay, FramesThePlotArea)
{
    ProductDisplay p;
    const auto image = p.paint();
    painttest::savePngIfAsked (image, "curve_idle");

    // The 1-pixel frame lies on the plot area's outer pixels: columns 38 and
    // 304, rows 10 and 121. The grid lines for 0 dB (x) and -60 dB (y) start at
    // the plot's far edges and so lie just outside it, in column 305 and row 122.
    const juce::Colour majorGrid { 0xff253040 };

    for (const auto y : { 15, 60, 100, 118 })
    {
        EXPECT_TRUE (painttest::pixelIs (image, 38, y, frameColour)) << y;
        EXPECT_TRUE (painttest::pixelIs (image, 37, y, displayBackground)) << y;
        EXPECT_TRUE (painttest::pixelIs (image, 304, y, frameColour)) << y;
        EXPECT_TRUE (painttest::pixelIs (image, 305, y, majorGrid)) << y;
        EXPECT_TRUE (painttest::pixelIs (image, 306, y, displayBackground)) << y;
    }

    for (const auto x : { 45, 150, 300 })
    {
        EXPECT_TRUE (painttest::pixelIs (image, x, 9, displayBackground)) << x;
        EXPECT_TRUE (painttest::pixelIs (image, x, 10, frameColour)) << x;
        EXPECT_TRUE (painttest::pixelIs (image, x, 121, frameColour)) << x;
        EXPECT_TRUE (painttest::pixelIs (image, x, 122, majorGrid)) << x;
        EXPECT_TRUE (painttest::pixelIs (image, x, 123, displayBackground)) << x;
    }

    // Nothing at all is painted right of the plot (above the 0 dB label) or above it.
    for (int y = 0; y < 124; ++y)
        for (int x = 306; x < 315; ++x)
            ASSERT_TRUE (painttest::pixelIs (image, x, y, displayBackground));

    // (The unity line's anti-aliased end touches row 9 at the top right corner.)
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 315; ++x)
            ASSERT_TRUE (painttest::pixelIs (image, x, y, displayBackground));
}

TEST (CurveDisplay, ThresholdMarkerFollowsTheThreshold)
{
    // Row 20 lies between the grid's horizontal lines, above the curve.
    for (const auto& [threshold, column] : { std::pair { -20.0f, 216 }, std::pair { -40.0f, 127 } })
    {
        ProductDisplay p;
        p.push (-100.0f, 0.0f, 0, threshold);
        const auto image = p.paint();
        EXPECT_TRUE (painttest::pixelIs (image, column, 20, thresholdColour)) << threshold;
        EXPECT_TRUE (painttest::pixelIs (image, column - 1, 20, displayBackground)) << threshold;
        EXPECT_TRUE (painttest::pixelIs (image, column + 1, 20, displayBackground)) << threshold;
    }
}

TEST (CurveDisplay, StaticCurveColourFollowsTheDetectorMode)
{
    // With threshold -20, ratio 4, knee 6, an input of -5 dB comes out at -16.25.
    const auto x = -5.0f;
    const auto y = x + gainChange (x);

    for (const auto& [mode, colour] : { std::pair { 0, 0xffd08040u }, std::pair { 1, 0xff3878b8u } })
    {
        ProductDisplay p;
        p.push (-100.0f, 0.0f, mode);
        const auto image = p.paint();
        const auto px = (int) p.display.dbToX (x);
        const auto py = (int) p.display.dbToY (y);
        EXPECT_TRUE (painttest::pixelIs (image, px, py, juce::Colour (colour), 40)) << mode;
    }

    // FET: the curve is the shaped one, which compresses more than the plain one.
    ProductDisplay fet;
    fet.push (-100.0f, 0.0f, 2);
    const auto image = fet.paint();
    const auto fy = fet.display.fetStaticOutput (x, 0.08f);
    EXPECT_LT (fy, y);
    EXPECT_TRUE (painttest::pixelIs (image, (int) fet.display.dbToX (x), (int) fet.display.dbToY (fy), juce::Colour (0xffe03820), 40));
}

TEST (CurveDisplay, RangeBandOnlyForTheModesWhoseRatioMoves)
{
    // Inside the band between ratio 1.5 and ratio 4 at an input of -8 dB,
    // clear of the three Vari-Mu curves.
    ProductDisplay precise, opto, fet, variMu;
    precise.push (-100.0f, 0.0f, 0);
    opto.push (-100.0f, 0.0f, 1);
    fet.push (-100.0f, 0.0f, 2);
    variMu.push (-100.0f, 0.0f, 3);

    const auto x = -8.0f;
    const auto low = x + gainChange (x, -20.0f, 4.0f);     // -17
    const auto high = x + gainChange (x, -20.0f, 1.5f);    // -12
    const auto middle = x + gainChange (x, -20.0f, 2.75f); // about -15.6
    const auto px = (int) precise.display.dbToX (x) + 1;
    const auto bandY = (int) precise.display.dbToY ((high + middle) * 0.5f);

    const auto preciseImage = precise.paint();
    const auto fetImage = fet.paint();
    const auto variMuImage = variMu.paint();
    const auto optoImage = opto.paint();
    painttest::savePngIfAsked (variMuImage, "curve_varimu_band");
    painttest::savePngIfAsked (optoImage, "curve_opto_band");

    EXPECT_TRUE (painttest::pixelIs (preciseImage, px, bandY, displayBackground));
    EXPECT_TRUE (painttest::pixelIs (fetImage, px, bandY, displayBackground));
    EXPECT_TRUE (painttest::pixelIs (variMuImage, px, bandY, painttest::blendOver (displayBackground, juce::Colour (0x3860a0c8)), 2));

    // Opto's band reaches from ratio 4 up to ratio 1 / (0.6 / 4 + 0.4), about 1.818.
    const auto optoHigh = x + gainChange (x, -20.0f, 1.0f / (0.6f / 4.0f + 0.4f));
    const auto optoY = (int) opto.display.dbToY ((optoHigh + low) * 0.5f);
    EXPECT_TRUE (painttest::pixelIs (optoImage, px, optoY, painttest::blendOver (displayBackground, juce::Colour (0x183878b8)), 2));
}

TEST (CurveDisplay, StaticCurvePointsAndFetShape)
{
    CompressorCurveDisplay display;
    // 10 dB over the -20 dB threshold at ratio 4: 7.5 dB of reduction.
    EXPECT_FLOAT_EQ (display.fetStaticOutput (-10.0f, 0.0f), -17.5f);
    // The shaping lifts 0 dB by 20 log10 (1.08) = 0.66848 dB before the gain
    // computer: 0.75 * 20.66848 dB of reduction.
    EXPECT_NEAR (display.fetStaticOutput (0.0f, 0.08f), -15.501356f, 1.0e-5f);

    // The curve's single-precision walk from -60 to 0 in steps of 0.3 makes 201 points.
    int points = 0;

    for (float x = -60.0f; x <= 0.0f; x += 0.3f)
        ++points;

    EXPECT_EQ (points, 201);
}

TEST (CurveDisplay, PushStoresTheOperatingPointAndTheLag)
{
    ProductDisplay p;
    // Static output -17.5; with 5 dB of gain reduction the actual output is -15.
    p.push (-10.0f, -5.0f);
    EXPECT_EQ (p.display.trailCount, 1);
    EXPECT_EQ (p.display.trailIndex, 1);
    EXPECT_FLOAT_EQ (p.display.trail[0].inputDb, -10.0f);
    EXPECT_FLOAT_EQ (p.display.trail[0].actualOutputDb, -15.0f);
    EXPECT_FLOAT_EQ (p.display.trail[0].staticOutputDb, -17.5f);
    EXPECT_FLOAT_EQ (p.display.lagDb, 2.5f);

    // Outputs are clamped to the scale; -61 still pushes, at -60.
    p.push (-61.0f, -5.0f);
    EXPECT_EQ (p.display.trailCount, 2);
    EXPECT_FLOAT_EQ (p.display.trail[1].inputDb, -60.0f);
    EXPECT_FLOAT_EQ (p.display.trail[1].actualOutputDb, -60.0f);
    EXPECT_FLOAT_EQ (p.display.trail[1].staticOutputDb, -60.0f);
    EXPECT_FLOAT_EQ (p.display.lagDb, 0.0f);

    p.push (6.0f, 0.0f);
    EXPECT_FLOAT_EQ (p.display.trail[2].inputDb, 0.0f);
    EXPECT_FLOAT_EQ (p.display.trail[2].actualOutputDb, 0.0f);
    EXPECT_FLOAT_EQ (p.display.trail[2].staticOutputDb, -15.0f);

    // Below -61 nothing is pushed and the lag is kept, but the values are stored.
    p.push (-10.0f, -5.0f);
    p.push (-61.5f, -3.0f, 3, -30.0f, 8.0f, 2.0f);
    EXPECT_EQ (p.display.trailCount, 4);
    EXPECT_FLOAT_EQ (p.display.lagDb, 2.5f);
    EXPECT_EQ (p.display.inputDb, -61.5f);
    EXPECT_EQ (p.display.gainReductionDb, -3.0f);
    EXPECT_EQ (p.display.detectorMode, 3);
    EXPECT_EQ (p.display.threshold, -30.0f);
    EXPECT_EQ (p.display.ratio, 8.0f);
    EXPECT_EQ (p.display.kneeWidth, 2.0f);

    // A NaN detector level pushes nothing either.
    p.push (std::numeric_limits<float>::quiet_NaN(), 0.0f);
    EXPECT_EQ (p.display.trailCount, 4);
}

TEST (CurveDisplay, FetPushUsesTheShapedStaticOutput)
{
    ProductDisplay p;
    p.push (-5.0f, -8.0f, 2);
    EXPECT_FLOAT_EQ (p.display.trail[0].staticOutputDb, p.display.fetStaticOutput (-5.0f, 0.08f));
    EXPECT_FLOAT_EQ (p.display.lagDb, -13.0f - p.display.fetStaticOutput (-5.0f, 0.08f));
}

TEST (CurveDisplay, TrailIsARingOfFortyPoints)
{
    ProductDisplay p;

    for (int k = 0; k < 45; ++k)
        p.push (-59.0f + (float) k, 0.0f);

    EXPECT_EQ (p.display.trailCount, 40);
    EXPECT_EQ (p.display.trailIndex, 5);
    // Slot 4 holds the newest push, slot 5 the oldest that survives (the sixth).
    EXPECT_FLOAT_EQ (p.display.trail[4].inputDb, -59.0f + 44.0f);
    EXPECT_FLOAT_EQ (p.display.trail[5].inputDb, -59.0f + 5.0f);
}

// The trail's dots, measured against the same display painted without them:
// oldest faintest, colour by the lag, overwritten points gone.
TEST (CurveDisplay, TrailDotsFadeFromOldestToNewest)
{
    ProductDisplay p;
    const auto inputFor = [] (int k)
    { return -59.0f + (float) k * 1.3f; };

    // 44 points 5 dB under the static curve, then the current point far from them.
    for (int k = 0; k < 44; ++k)
        p.push (inputFor (k), -5.0f);

    p.push (-10.0f, 0.0f);
    const auto image = p.paint();
    painttest::savePngIfAsked (image, "curve_trail");

    ProductDisplay underlay;
    underlay.push (-10.0f, 0.0f);
    underlay.display.trailCount = 0;
    const auto reference = underlay.paint();

    const auto dotCentre = [&] (int k)
    {
        const auto x = inputFor (k);
        const auto y = juce::jlimit (-60.0f, 0.0f, x - 5.0f);
        return juce::Point<int> ((int) p.display.dbToX (x), (int) p.display.dbToY (y));
    };

    // The push k lands in slot k mod 40; with 45 pushes the oldest drawn is the
    // sixth (k = 5, alpha 0.85 / 40) and the fifth (k = 4) was overwritten.
    const auto overwritten = dotCentre (4);
    EXPECT_EQ (image.getPixelAt (overwritten.x, overwritten.y), reference.getPixelAt (overwritten.x, overwritten.y));

    // Below the threshold the actual output lies 5 dB under the static one: blue.
    const auto oldest = dotCentre (5);
    const auto oldestColour = juce::Colour (0xff0848f0).withAlpha (0.85f / 40.0f);
    EXPECT_EQ (oldestColour.getAlpha(), 5);
    EXPECT_TRUE (painttest::pixelIs (image, oldest.x, oldest.y, painttest::blendOver (reference.getPixelAt (oldest.x, oldest.y), oldestColour), 2));
    EXPECT_NE (image.getPixelAt (oldest.x, oldest.y), reference.getPixelAt (oldest.x, oldest.y));

    // Second newest (i = 38 of 40): alpha 39 / 40 x 0.85. Above the threshold
    // the fixed 5 dB lies under what the static curve takes, so it is red.
    const auto late = dotCentre (43);
    const auto lateColour = juce::Colour (0xffff1010).withAlpha (39.0f / 40.0f * 0.85f);
    EXPECT_EQ (lateColour.getAlpha(), 211);
    EXPECT_TRUE (painttest::pixelIs (image, late.x, late.y, painttest::blendOver (reference.getPixelAt (late.x, late.y), lateColour), 2));
}

TEST (CurveDisplay, CurrentPointIsAWhiteDotInAHalo)
{
    ProductDisplay p;
    p.push (-10.0f, -5.0f);
    const auto image = p.paint();
    painttest::savePngIfAsked (image, "curve_point");
    const auto cx = p.display.dbToX (-10.0f);
    const auto cy = p.display.dbToY (-15.0f);

    EXPECT_TRUE (painttest::pixelIs (image, (int) cx, (int) cy, juce::Colours::white));

    // At 12 pixels to the left only the widest halo ring (alpha 15) lies over the background.
    const auto haloPixel = image.getPixelAt ((int) cx - 12, (int) cy);
    const auto under = painttest::blendOver (displayBackground, juce::Colour (0xffd08040).withAlpha ((uint8_t) 15));
    EXPECT_TRUE (painttest::sameColour (haloPixel, under, 2)) << haloPixel.toDisplayString (true);
}

TEST (CurveDisplay, SilentDetectorShowsNeitherTrailNorPoint)
{
    ProductDisplay p;

    for (int k = 0; k < 10; ++k)
        p.push (-30.0f + (float) k, -2.0f);

    p.push (-61.5f, 0.0f);
    EXPECT_EQ (p.display.trailCount, 10);

    // Exactly what a display that never had an operating point paints.
    ProductDisplay fresh;
    const auto image = p.paint();
    EXPECT_EQ (painttest::countDifferences (image, fresh.paint(), image.getBounds()), 0);
}

TEST (CurveDisplay, AxisLabelsSitBelowAndLeftOfThePlot)
{
    ProductDisplay p;
    const auto image = p.paint();

    // Label pixels: anything brighter than the background outside the plot.
    auto hasInk = [&] (juce::Rectangle<int> box)
    {
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (! painttest::sameColour (image.getPixelAt (x, y), displayBackground, 4))
                    return true;

        return false;
    };

    // Bottom labels for -60, -40, -20 and 0 in boxes 24 wide from y = 126.
    for (const auto d : { -60.0f, -40.0f, -20.0f, 0.0f })
    {
        const auto i = (int) p.display.dbToX (d);
        EXPECT_TRUE (hasInk ({ i - 12, 126, 24, 14 })) << d;
    }

    EXPECT_FALSE (hasInk ({ 36, 123, 279, 3 })); // between the plot and the labels
    EXPECT_FALSE (hasInk ({ 60, 126, 50, 14 })); // between the -60 and -40 labels

    // Left labels for -60, -40 and -20 (not 0), right-aligned in (2, k - 7, 30, 14).
    EXPECT_TRUE (hasInk ({ 2, 40, 30, 14 })); // -20
    EXPECT_TRUE (hasInk ({ 2, (int) p.display.dbToY (-40.0f) - 7, 30, 14 }));
    EXPECT_FALSE (hasInk ({ 2, 0, 35, 8 }));    // no 0 label at the top
    EXPECT_FALSE (hasInk ({ 32, 10, 6, 105 })); // right of the label boxes, above the curve's rounded end
}
