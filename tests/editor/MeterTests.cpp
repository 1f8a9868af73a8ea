// The meter rows and level meters, painted into images at the product's sizes
// (rows 320 x 22, meters 280 x 16: inner width w = 278, height h = 14).
#include "support/Painting.h"

#include "editor/MeterRow.h"

namespace
{
const juce::Colour meterBackground { 0xff0c0f18 };

constexpr int meterWidth = 280;
constexpr int meterHeight = 16;

// The two rows of the meter that the bars cover but the text never reaches.
constexpr int barTopRow = 3;
constexpr int barBottomRow = 12;

juce::Image paintMeter (int mode, float value, float rangeLow = 1.5f, float rangeHigh = 20.0f)
{
    LevelMeter meter (mode);
    meter.valueDb = value;
    meter.rangeLow = rangeLow;
    meter.rangeHigh = rangeHigh;
    meter.setSize (meterWidth, meterHeight);
    return painttest::render (meter);
}

// The meter as it looks with no bar at all: background, border, an optional
// centre line and the text, painted independently of LevelMeter.
juce::Image paintEmptyMeter (const juce::String& text, bool withCentreLine)
{
    juce::Image image (juce::Image::ARGB, meterWidth, meterHeight, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    const auto w = (float) meterWidth - 2.0f;
    const auto h = (float) meterHeight - 2.0f;
    g.setColour (meterBackground);
    g.fillRoundedRectangle ({ 1.0f, 1.0f, w, h }, 3.0f);
    g.setColour (juce::Colour (0xff1a2535));
    g.drawRoundedRectangle ({ 1.5f, 1.5f, w - 1.0f, h - 1.0f }, 3.0f, 1.0f);

    if (withCentreLine)
    {
        g.setColour (juce::Colour (0xff2a3848));
        g.fillRect (juce::Rectangle<float> (w * 0.5f + 0.5f, 3.0f, 1.0f, h - 4.0f));
    }

    if (text.isNotEmpty())
    {
        g.setFont (juce::Font (9.5f));
        g.setColour (juce::Colour (0x80ffffff));
        g.drawText (text, juce::Rectangle<int> (1, 1, (int) w, (int) h), juce::Justification::centred, false);
    }

    return image;
}

const juce::Rectangle<int> wholeMeter { 0, 0, meterWidth, meterHeight };
} // namespace

TEST (LevelMeter, ProportionIsTheSixtyDecibelScaleClamped)
{
    EXPECT_FLOAT_EQ (dbToMeterProportion (0.0f), 1.0f);
    EXPECT_FLOAT_EQ (dbToMeterProportion (-30.0f), 0.5f);
    EXPECT_FLOAT_EQ (dbToMeterProportion (-60.0f), 0.0f);
    EXPECT_FLOAT_EQ (dbToMeterProportion (-100.0f), 0.0f);
    EXPECT_FLOAT_EQ (dbToMeterProportion (6.0f), 1.0f);
}

TEST (LevelMeter, StartsSilentWithTheDefaultRatioRange)
{
    const LevelMeter meter (meterModeLag);
    EXPECT_EQ (meter.mode, 2);
    EXPECT_EQ (meter.valueDb, -100.0f);
    EXPECT_EQ (meter.rangeLow, 1.5f);
    EXPECT_EQ (meter.rangeHigh, 20.0f);
    EXPECT_FALSE (meter.isOpaque());
}

// Where a bar lies: columns that must be covered and columns that must show the
// meter's background.
struct BarCase
{
    const char* name;
    int mode;
    float value;
    float rangeLow;
    float rangeHigh;
    std::vector<int> barColumns;
    std::vector<int> backgroundColumns;
    const char* text;
};

// Test listings and failure messages show a case by its name.
static void PrintTo (const BarCase& c, std::ostream* os)
{
    *os << c.name;
}

class MeterBar : public ::testing::TestWithParam<BarCase>
{
};

TEST_P (MeterBar, CoversExactlyItsSpan)
{
    const auto& c = GetParam();
    const auto image = paintMeter (c.mode, c.value, c.rangeLow, c.rangeHigh);
    painttest::savePngIfAsked (image, juce::String ("meter_") + c.name);

    // The text may brighten the bar's inner rows but never reaches its top and bottom rows.
    for (const auto row : { barTopRow + 1, barBottomRow - 1 })
        for (const auto x : c.barColumns)
            EXPECT_FALSE (painttest::sameColour (image.getPixelAt (x, row), meterBackground, 8)) << c.name << ": no bar at (" << x << ", " << row << ")";

    for (int row = barTopRow; row <= barBottomRow; ++row)
        for (const auto x : c.backgroundColumns)
        {
            const auto inBorderCorner = (x < 5 || x > meterWidth - 6) && (row == barTopRow || row == barBottomRow);
            const auto inText = x >= 110 && x <= 170 && row > barTopRow && row < barBottomRow;

            if (! inBorderCorner && ! inText)
            {
                EXPECT_TRUE (painttest::pixelIs (image, x, row, meterBackground, 2)) << c.name;
            }
        }

    // Above and below the bar, only the background (away from the border's corners).
    for (const auto x : c.barColumns)
    {
        if (x < 5 || x > meterWidth - 6)
            continue;

        EXPECT_TRUE (painttest::pixelIs (image, x, barTopRow - 1, meterBackground)) << c.name;
        EXPECT_TRUE (painttest::pixelIs (image, x, barBottomRow + 1, meterBackground)) << c.name;
    }

    LevelMeter meter (c.mode);
    meter.valueDb = c.value;
    meter.rangeLow = c.rangeLow;
    meter.rangeHigh = c.rangeHigh;
    EXPECT_EQ (meter.getValueText(), juce::String (c.text)) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    ProductSize,
    MeterBar,
    ::testing::Values (
        // 0 dB: the bar (3, 3, 274, 10).
        BarCase { "level_0", meterModeLevel, 0.0f, 1.5f, 20.0f, { 3, 50, 276 }, { 2, 277 }, "0.0" },
        // -30 dB: the bar (3, 3, 135, 10).
        BarCase { "level_minus30", meterModeLevel, -30.0f, 1.5f, 20.0f, { 3, 100, 137 }, { 2, 138, 200 }, "-30.0" },
        // -12 dB of gain reduction: f = 0.2, the bar from 225.4 to 277.
        BarCase { "gr_minus12", meterModeGainReduction, -12.0f, 1.5f, 20.0f, { 226, 250, 276 }, { 2, 224, 277 }, "-12.0" },
        // -60 dB and beyond fill the meter and read "-inf".
        BarCase { "gr_minus60", meterModeGainReduction, -60.0f, 1.5f, 20.0f, { 3, 140, 276 }, { 2, 277 }, "-inf" },
        BarCase { "gr_minus80", meterModeGainReduction, -80.0f, 1.5f, 20.0f, { 3, 140, 276 }, { 2, 277 }, "-inf" },
        // +25 dB of lag fills the right half: (140, 3, 137, 10).
        BarCase { "lag_plus25", meterModeLag, 25.0f, 1.5f, 20.0f, { 141, 200, 276 }, { 2, 100, 138, 277 }, "+25.0 dB" },
        // -3 dB of lag: 20.55 pixels left of the centre, from 119.45 to 140.
        BarCase { "lag_minus3", meterModeLag, -3.0f, 1.5f, 20.0f, { 120, 130, 138 }, { 2, 118, 141, 200 }, "-3.0 dB" },
        // A ratio at the top of its range fills the meter.
        BarCase { "ratio_full", meterModeRatio, 4.0f, 1.5f, 4.0f, { 3, 140, 276 }, { 2, 277 }, "4.0:1" },
        // Half-way through the range 2 to 4: the bar ends at 3 + 278 / 2 - 4 = 138.
        BarCase { "ratio_half", meterModeRatio, 3.0f, 2.0f, 4.0f, { 3, 137 }, { 2, 139, 200 }, "3.0:1" }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

TEST (MeterBar, BarColoursFollowTheirGradients)
{
    // Level: green at the left end, amber at 0.7 of the bar, red-brown at the right.
    // (Checked on the middle row, clear of the rounded corners and the text.)
    const auto level = paintMeter (meterModeLevel, 0.0f);
    EXPECT_TRUE (painttest::pixelIs (level, 3, 8, juce::Colour (0xff40a060), 6));
    EXPECT_TRUE (painttest::pixelIs (level, 195, 8, juce::Colour (0xffe0a030), 6)); // 3 + 0.7 * 274
    EXPECT_TRUE (painttest::pixelIs (level, 276, 8, juce::Colour (0xffa04020), 6));

    // Gain reduction: bright at the right end, darker toward the left.
    const auto gr = paintMeter (meterModeGainReduction, -60.0f);
    EXPECT_TRUE (painttest::pixelIs (gr, 276, 8, juce::Colour (0xffc04030), 6));
    EXPECT_TRUE (painttest::pixelIs (gr, 3, 8, juce::Colour (0xff804020), 6));

    // Lag: red to the right, blue to the left, brightest at the far end.
    const auto plus = paintMeter (meterModeLag, 25.0f);
    EXPECT_TRUE (painttest::pixelIs (plus, 143, 12, juce::Colour (0xffcc3020), 8));
    EXPECT_TRUE (painttest::pixelIs (plus, 276, 8, juce::Colour (0xffff5040), 6));
    const auto minus = paintMeter (meterModeLag, -25.0f);
    EXPECT_TRUE (painttest::pixelIs (minus, 136, 12, juce::Colour (0xff2060e0), 8));
    EXPECT_TRUE (painttest::pixelIs (minus, 3, 8, juce::Colour (0xff4090ff), 6));

    // Ratio: dark slate at the left, light blue at the right.
    const auto ratio = paintMeter (meterModeRatio, 4.0f, 1.5f, 4.0f);
    EXPECT_TRUE (painttest::pixelIs (ratio, 3, 8, juce::Colour (0xff283848), 6));
    EXPECT_TRUE (painttest::pixelIs (ratio, 276, 8, juce::Colour (0xff60a0c8), 6));
}

// Meters that draw no bar: everything they show is background, border,
// centre line and text, exactly as an independent painting of those.
struct EmptyCase
{
    const char* name;
    int mode;
    float value;
    float rangeLow;
    float rangeHigh;
    const char* text;
    bool centreLine;
};

static void PrintTo (const EmptyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmptyMeter : public ::testing::TestWithParam<EmptyCase>
{
};

TEST_P (EmptyMeter, ShowsOnlyItsFrameAndText)
{
    const auto& c = GetParam();
    const auto image = paintMeter (c.mode, c.value, c.rangeLow, c.rangeHigh);
    painttest::savePngIfAsked (image, juce::String ("meter_") + c.name);
    EXPECT_EQ (painttest::countDifferences (image, paintEmptyMeter (c.text, c.centreLine), wholeMeter), 0) << c.name;
}

INSTANTIATE_TEST_SUITE_P (
    ProductSize,
    EmptyMeter,
    ::testing::Values (
        // Levels at or below -60 dB and no gain reduction show no text either.
        EmptyCase { "level_minus60", meterModeLevel, -60.0f, 1.5f, 20.0f, "", false },
        EmptyCase { "level_silence", meterModeLevel, -100.0f, 1.5f, 20.0f, "", false },
        EmptyCase { "level_nan", meterModeLevel, std::numeric_limits<float>::quiet_NaN(), 1.5f, 20.0f, "", false },
        EmptyCase { "gr_zero", meterModeGainReduction, 0.0f, 1.5f, 20.0f, "", false },
        // A bar narrower than one pixel is not drawn, and neither is its text.
        EmptyCase { "level_sliver", meterModeLevel, -59.2f, 1.5f, 20.0f, "", false },
        // The lag meter always shows its centre line and its text.
        EmptyCase { "lag_zero", meterModeLag, 0.0f, 1.5f, 20.0f, "+0.0 dB", true },
        // The ratio meter always shows its text, with or without a bar.
        EmptyCase { "ratio_bottom", meterModeRatio, 1.5f, 1.5f, 4.0f, "1.5:1", false },
        EmptyCase { "ratio_no_range", meterModeRatio, 4.0f, 4.0f, 4.0f, "4.0:1", false },
        EmptyCase { "ratio_inverted_range", meterModeRatio, 4.0f, 4.0f, 2.0f, "4.0:1", false }),
    [] (const auto& caseInfo)
    { return std::string (caseInfo.param.name); });

TEST (MeterBar, TextIsPaintedWithTheBar)
{
    // "-12.0" over the empty left part of a gain-reduction meter, as an
    // independent painting of that text shows it.
    const auto image = paintMeter (meterModeGainReduction, -12.0f);
    const auto reference = paintEmptyMeter ("-12.0", false);
    EXPECT_EQ (painttest::countDifferences (image, reference, { 0, 0, 220, meterHeight }), 0);
    EXPECT_GT (painttest::countDifferences (image, paintEmptyMeter ("", false), { 0, 0, 220, meterHeight }), 20);
}

// A meter squeezed to almost nothing paints without an assertion (the test
// main fails on any) and never outside its own bounds.
TEST (MeterBar, TinyMetersPaintOnlyInsideTheirBounds)
{
    for (const auto mode : { 0, 1, 2, 3 })
        for (const auto size : { 0, 1, 3, 5 })
        {
            LevelMeter meter (mode);
            meter.valueDb = mode == meterModeRatio ? 10.0f : -10.0f;
            meter.setSize (size, size);
            juce::Image image (juce::Image::ARGB, 8, 8, true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                meter.paintEntireComponent (g, false);
            }

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                {
                    const auto outside = x >= size || y >= size;
                    ASSERT_TRUE (! outside || image.getPixelAt (x, y).getAlpha() == 0) << "mode " << mode << ", size " << size << ", pixel (" << x << ", " << y << ")";
                }
        }
}

TEST (MeterRow, PlacesItsMeterRightOfTheLabel)
{
    MeterRow row ("IN", meterModeLevel, juce::Colour (0xff1f1f1f));
    EXPECT_EQ (row.label, juce::String ("IN"));
    EXPECT_EQ (row.labelColour, juce::Colour (0xff1f1f1f));
    EXPECT_EQ (row.meter.mode, meterModeLevel);
    EXPECT_EQ (row.meter.getParentComponent(), &row);
    EXPECT_TRUE (row.meter.isVisible());
    EXPECT_FALSE (row.isOpaque());

    row.setSize (320, 22);
    EXPECT_EQ (row.meter.getBounds(), juce::Rectangle<int> (38, 3, 280, 16));

    // Narrower than the label area: the meter gets no width.
    row.setSize (30, 22);
    EXPECT_EQ (row.meter.getBounds(), juce::Rectangle<int> (32, 3, 0, 16));
    row.setSize (2, 4);
    EXPECT_EQ (row.meter.getBounds(), juce::Rectangle<int> (4, 3, 0, 0));
}

TEST (MeterRow, DrawsItsLabelRightAlignedInItsBox)
{
    for (const auto* text : { "IN", "GR", "OUT", "LAG", "RATIO" })
    {
        MeterRow row (text, meterModeLevel, juce::Colours::white);
        row.setSize (320, 22);
        const auto image = painttest::render (row);
        painttest::savePngIfAsked (image, juce::String ("row_") + text);

        int minX = 1000, maxX = -1, minY = 1000, maxY = -1;

        for (int y = 0; y < 22; ++y)
            for (int x = 0; x < 38; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    minX = juce::jmin (minX, x);
                    maxX = juce::jmax (maxX, x);
                    minY = juce::jmin (minY, y);
                    maxY = juce::jmax (maxY, y);
                }

        ASSERT_GE (maxX, 0) << text << ": no label drawn";
        // The box ends before column 34; anti-aliasing may spill into that one column.
        EXPECT_LE (maxX, 34) << text;
        EXPECT_GE (maxX, 30) << text << ": not right-aligned";
        EXPECT_GE (minX, 0) << text;
        // Vertically centred in the row.
        EXPECT_NEAR ((minY + maxY) * 0.5, 10.5, 1.5) << text;

        // Nothing but the label left of the meter, and the meter's own pixels right of it.
        for (int y = 0; y < 22; ++y)
        {
            EXPECT_EQ (image.getPixelAt (35, y).getAlpha(), 0) << text;
            EXPECT_EQ (image.getPixelAt (319, y).getAlpha(), 0) << text;
        }
    }
}
