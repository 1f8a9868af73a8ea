/*
 * Paints a framed horizontal bar whose scale, origin and colours depend on the mode, with the
 * value as text on top. The paint method draws the frame first, then takes one branch per kind of
 * scale, each turning valueDb into a proportion of the inner width and drawing the text last. The
 * two dB level modes show neither bar nor text when the bar would be under a pixel wide, whereas
 * the lag and ratio modes always show their text. An unknown mode gets the frame alone.
 */
#include "editor/LevelMeter.h"

namespace
{
const juce::Colour backgroundColour { 0xff0c0f18 };
const juce::Colour borderColour { 0xff1a2535 };
const juce::Colour textColour { 0x80ffffff };
const juce::Colour centreLineColour { 0xff2a3848 };

constexpr float barCorner = 2.0f;
constexpr float barTop = 3.0f;

// Fills a bar as a rounded rectangle with a horizontal gradient along the
// bar's vertical middle; the gradient spans the bar as drawn, not the scale.
void fillBar (juce::Graphics& g,
              juce::Rectangle<float> bar,
              float yMid,
              juce::Colour fromColour,
              float fromX,
              juce::Colour toColour,
              float toX,
              const juce::Colour* midColour = nullptr,
              double midPosition = 0.0)
{
    juce::ColourGradient gradient (fromColour, fromX, yMid, toColour, toX, yMid, false);

    // The middle colour is optional, and its position runs from 0 at fromX to 1 at toX.
    if (midColour != nullptr)
        gradient.addColour (midPosition, *midColour);

    g.setGradientFill (gradient);
    g.fillRoundedRectangle (bar, barCorner);
}

// Width of a bar that starts at x = 3 and covers the proportion f of the
// inner width w, leaving 2 pixels free at each end.
float barWidthFor (float w, float f) noexcept
{
    // With w = 100, f = 0.5 gives 46 pixels, from x = 3 to 49, and f = 1 gives 96, ending at 99.
    // Proportions that cover 4 pixels or fewer give 0.
    return juce::jmax (juce::jmax (w * f, 0.0f) - 4.0f, 0.0f);
}
} // namespace

float dbToMeterProportion (float db) noexcept
{
    // -30 dB gives 0.5. A NaN passes through the clamp unchanged, so callers must expect one.
    return juce::jlimit (0.0f, 1.0f, (db + 60.0f) / 60.0f);
}

LevelMeter::LevelMeter (int meterMode)
    : mode (meterMode)
{
}

void LevelMeter::resized()
{
}

juce::String LevelMeter::getValueText() const
{
    const auto oneDecimal = juce::String ((double) valueDb, 1);

    switch (mode)
    {
        case meterModeLevel:
        case meterModeGainReduction:
            // The floor of the scale reads "-inf" for gain reduction as well, although that bar is
            // then at full length.
            return valueDb <= -60.0f ? juce::String ("-inf") : oneDecimal;
        case meterModeLag:
            // Only the plus sign is added here; a negative number brings its own minus.
            return (valueDb >= 0.0f ? "+" : "") + oneDecimal + " dB";
        case meterModeRatio:
            return oneDecimal + ":1";
        default:
            return {};
    }
}

void LevelMeter::paint (juce::Graphics& g)
{
    // One pixel is left free on each side, so a component 102 wide has w = 100 and an inner area
    // from x = 1 to 101. The clamp keeps tiny components from giving negative sizes.
    const auto w = (float) juce::jmax (getWidth() - 2, 0);
    const auto h = (float) juce::jmax (getHeight() - 2, 0);
    const auto v = valueDb;

    g.setColour (backgroundColour);
    g.fillRoundedRectangle ({ 1.0f, 1.0f, w, h }, 3.0f);
    g.setColour (borderColour);
    g.drawRoundedRectangle ({ 1.5f, 1.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 3.0f, 1.0f);

    // For h = 20 the bar is 16 high, from y = 3 to 19, with its middle at 11.
    const auto barHeight = juce::jmax (h - 4.0f, 0.0f);
    const auto yMid = barHeight * 0.5f + 3.0f;

    auto drawText = [&]
    {
        g.setFont (juce::Font (9.5f));
        g.setColour (textColour);
        g.drawText (getValueText(),
                    juce::Rectangle<int> (1, 1, juce::roundToInt (w), juce::roundToInt (h)),
                    juce::Justification::centred,
                    false);
    };

    if (mode == meterModeLevel || mode == meterModeGainReduction)
    {
        // Gain reduction is zero or negative, so it is negated: -15 dB gives 0.25, and a positive
        // value gives an empty meter.
        const auto f = mode == meterModeLevel ? dbToMeterProportion (v)
                                              : juce::jlimit (0.0f, 1.0f, -v / 60.0f);

        // A NaN proportion fails this test too, and shows an empty meter.
        if (! (f > 0.0f))
            return;

        const auto b = barWidthFor (w, f);

        // With w = 100 this takes a proportion of at least 0.05, so a level below about -57 dB
        // leaves the frame empty.
        if (b < 1.0f)
            return;

        if (mode == meterModeLevel)
        {
            const auto x = 3.0f;
            const juce::Colour amber { 0xffe0a030 };
            fillBar (g, { x, barTop, b, barHeight }, yMid, juce::Colour (0xff40a060), x, juce::Colour (0xffa04020), x + b, &amber, 0.7);
        }
        else
        {
            // Grows leftward from the right end, so that it always ends at w - 1.
            const auto x = (w + 1.0f - w * f) + 2.0f;
            // With w = 100 and f = 0.25, b is 21 and x is 78, so the bar ends at 99. The gradient
            // is given from right to left, starting at the fixed end.
            fillBar (g, { x, barTop, b, barHeight }, yMid, juce::Colour (0xffc04030), x + b, juce::Colour (0xff804020), x);
        }

        drawText();
        return;
    }

    if (mode == meterModeLag)
    {
        // With w = 100 the centre is at 51 and a full half is 48 pixels long, reaching 3 or 99. A
        // lag of +5 dB gives f = 0.25 and a length of 12.
        const auto c = w * 0.5f + 1.0f;
        const auto lineHeight = juce::jmax (h - 4.0f, 0.0f);
        g.setColour (centreLineColour);
        g.fillRect (juce::Rectangle<float> (c - 0.5f, barTop, 1.0f, lineHeight));

        const auto f = juce::jlimit (0.0f, 1.0f, std::abs (v) / 20.0f);
        const auto length = (w * 0.5f - 2.0f) * f;

        // Zero and NaN both fail this test, leaving the centre line and the text. Inside it v
        // can't be zero, so the else branch is purely the negative side.
        if (length >= 1.0f)
        {
            if (v > 0.0f)
                fillBar (g, { c, barTop, length, lineHeight }, yMid, juce::Colour (0xffcc3020), c, juce::Colour (0xffff5040), c + length);
            else
                fillBar (g, { c - length, barTop, length, lineHeight }, yMid, juce::Colour (0xff2060e0), c, juce::Colour (0xff4090ff), c - length);
        }

        drawText();
        return;
    }

    if (mode == meterModeRatio)
    {
        const auto span = rangeHigh - rangeLow;

        // Guards the division against an empty or reversed range. With the default 1.5 to 20, a
        // ratio of 4 gives 2.5 / 18.5, about 0.135, which is a bar of some 9.5 pixels for w = 100.
        if (span > 0.0f)
        {
            const auto f = juce::jlimit (0.0f, 1.0f, (v - rangeLow) / span);

            if (f > 0.0f)
            {
                const auto b = barWidthFor (w, f);

                if (b >= 1.0f)
                    fillBar (g, { 3.0f, barTop, b, barHeight }, yMid, juce::Colour (0xff283848), 3.0f, juce::Colour (0xff60a0c8), 3.0f + b);
            }
        }

        drawText();
    }
}
