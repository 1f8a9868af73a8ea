/*
 * Plots output level against input level in dB, with the static compression curve for the current
 * settings and a moving point for the live signal. updateCurvePoint stores the settings and
 * levels, adds a point to a ring buffer of recent positions and requests a repaint; paint then
 * draws from that stored state alone. dbToX and dbToY are the shared mapping, based on the
 * plotArea that resized sets, so the grid, curves, points and labels line up. A change to that
 * mapping or to the -60 to 0 dB span affects every layer.
 */
#include "editor/CompressorCurveDisplay.h"

#include "core/CompressorEngine.h"
#include "core/CompressorModel.h"
#include "core/DetectorChoices.h"

#include <cmath>
#include <functional>

namespace
{
using namespace CompressorModel;

constexpr float lowestDb = -60.0f;

using DbMap = std::function<float (float)>;

// Holds a level inside the plotted span, so that a point beyond it sits on the edge of the plot.
float clampDb (float db) noexcept
{
    return juce::jlimit (lowestDb, 0.0f, db);
}

// The static curve of ratio r from `from` to `to` dB, one point per `step`
// (accumulated in single precision, as the tick-to-tick curves must match).
void buildCurvePath (juce::Path& path,
                     float from,
                     float to,
                     float step,
                     float thresholdDb,
                     float r,
                     float kneeDb,
                     const DbMap& toX,
                     const DbMap& toY)
{
    bool first = true;

    for (float x = from; x <= to; x += step)
    {
        // The gain change is in dB, so adding it to the input level gives the output level.
        const auto y = x + computeGainChange (x, thresholdDb, r, kneeDb);

        if (first)
            path.startNewSubPath (toX (x), toY (y));
        else
            path.lineTo (toX (x), toY (y));

        first = false;
    }
}

void strokeCurve (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// The trail's alpha rule: 0 at or below 0, 255 at or above 1, else rounded.
juce::Colour withAlphaOf (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

// The colour of the current point's halo for a detector mode, without alpha.
juce::Colour modeColour (int mode)
{
    // The default covers the precise mode and any unknown number, so there is a halo colour for
    // every value.
    switch (mode)
    {
        case DetectorModes::opto:
            return juce::Colour (0xff3878b8);
        case DetectorModes::fet:
            return juce::Colour (0xffe03820);
        case DetectorModes::variMu:
            return juce::Colour (0xff60a0c8);
        default:
            return juce::Colour (0xffd08040);
    }
}
} // namespace

CompressorCurveDisplay::CompressorCurveDisplay()
{
    // An opaque component must cover its whole area, because JUCE does not draw what lies behind
    // it. The fillAll at the start of paint meets that promise.
    setOpaque (true);
}

// Linear and without clamping: in a plot 300 wide, -60 falls on the left edge, -20 lies 200 to the
// right of it and 0 on the right edge. Callers clamp where a point must stay inside.
float CompressorCurveDisplay::dbToX (float db) const noexcept
{
    return plotArea.getX() + (db + 60.0f) / 60.0f * plotArea.getWidth();
}

// Screen y grows downwards, so the scaled level is subtracted from the bottom edge: in a plot 200
// high, -15 dB lies 150 above the bottom.
float CompressorCurveDisplay::dbToY (float db) const noexcept
{
    return plotArea.getY() + plotArea.getHeight() - (db + 60.0f) / 60.0f * plotArea.getHeight();
}

// A component of 348 by 236 gets a plot of 300 by 200. One too small for the margins gets an empty
// plot instead of a negative size.
void CompressorCurveDisplay::resized()
{
    // The bounds inset by 2 on every side, then room for the left labels (38),
    // the top (10), the right margin (8) and the bottom labels (24).
    plotArea = { 38.0f,
                 10.0f,
                 (float) juce::jmax (getWidth() - 48, 0),
                 (float) juce::jmax (getHeight() - 36, 0) };
}

// The gain is computed for a shaped detector level d but applied to the unshaped input x. With k
// at 0.5, an input of 0 dB gives g = 1 and y = 1.5, so the gain is that for about 3.5 dB. At -20
// dB, y is 0.105 and d about -19.6, so the shaping fades as the level falls.
float CompressorCurveDisplay::fetStaticOutput (float x, float k) const noexcept
{
    // Without shaping, d would equal x apart from rounding, so the trip through amplitude and back
    // is skipped.
    if (k == 0.0f)
        return x + computeGainChange (x, threshold, ratio, kneeWidth);

    const auto g = std::pow (10.0f, x * 0.05f);
    const auto y = (g * k + 1.0f) * g;
    // Keeps zero and negative amplitudes away from the logarithm.
    const auto d = y > silenceAmplitude ? 20.0f * std::log10 (y) : silenceLevelDb;
    return x + computeGainChange (d, threshold, ratio, kneeWidth);
}

void CompressorCurveDisplay::updateCurvePoint (const CurveUpdate& update)
{
    threshold = update.threshold;
    ratio = update.ratio;
    kneeWidth = update.kneeWidth;
    inputDb = update.inputDb;
    gainReductionDb = update.gainReductionDb;
    detectorMode = update.detectorMode;

    // A silent (or NaN) detector level pushes nothing and keeps lagDb.
    if (inputDb >= -61.0f)
    {
        // Levels between -61 and -60 still count as signal and are drawn on the left edge.
        const auto x = clampDb (inputDb);
        // The FET reference must use the same shaping as the drawn FET curve, or a settled point
        // would appear to lie off it.
        const auto s = detectorMode == DetectorModes::fet ? fetStaticOutput (x, fetShaping)
                                                          : x + computeGainChange (x, threshold, ratio, kneeWidth);

        auto& point = trail[(size_t) trailIndex];
        // gainReductionDb is added, so a reduction is a negative number. With an input of -10, a
        // reduction of -6 and a static output of -14, the point is (-10, -16, -14) and lagDb is
        // -2. Both outputs are clamped before the subtraction.
        point = { x, clampDb (x + gainReductionDb), clampDb (s) };
        lagDb = point.actualOutputDb - point.staticOutputDb;

        // trailIndex is the next slot to write and, once the ring is full, also the oldest entry.
        // trailCount stops at trailLength, so unwritten slots are not read.
        trailIndex = (trailIndex + 1) % trailLength;
        trailCount = juce::jmin (trailCount + 1, trailLength);
    }

    // Repaints after a silent update too, since the settings may have changed and the live point
    // has to disappear.
    repaint();
}

// Later layers cover earlier ones, so the curves lie over the grid and band, and the live point
// over the curves. The border comes last to keep its edge whole.
void CompressorCurveDisplay::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0d14));
    drawGrid (g);
    drawDiagonal (g);
    drawThresholdMarker (g);
    drawRangeBand (g);
    drawStaticCurves (g);
    drawTrailAndPoint (g);
    drawAxisLabels (g);

    g.setColour (juce::Colour (0xff1e2838));
    g.drawRect (plotArea, 1.0f);
}

void CompressorCurveDisplay::drawGrid (juce::Graphics& g) const
{
    for (int d = -60; d <= 0; d += 10)
    {
        const auto db = (float) d;
        // Every second line is brighter. The remainder test works for negative levels: -40 % 20 is
        // 0, while -50 % 20 is -10.
        g.setColour (juce::Colour (d % 20 == 0 ? 0xff253040 : 0xff1a2030));
        g.fillRect (juce::Rectangle<float> (dbToX (db), plotArea.getY(), 1.0f, plotArea.getHeight()));
        g.fillRect (juce::Rectangle<float> (plotArea.getX(), dbToY (db), plotArea.getWidth(), 1.0f));
    }
}

void CompressorCurveDisplay::drawDiagonal (juce::Graphics& g) const
{
    g.setColour (juce::Colour (0xff2a3848));
    // On this line output equals input, so a curve's drop below it is the gain reduction.
    g.drawLine ({ dbToX (-60.0f), dbToY (-60.0f), dbToX (0.0f), dbToY (0.0f) }, 1.0f);
}

void CompressorCurveDisplay::drawThresholdMarker (juce::Graphics& g) const
{
    g.setColour (juce::Colour (0xff1e3a28));
    g.fillRect (juce::Rectangle<float> (dbToX (threshold), plotArea.getY(), 1.0f, plotArea.getHeight()));
}

void CompressorCurveDisplay::drawRangeBand (juce::Graphics& g) const
{
    // These two modes have a second ratio to shade towards; the others have no band.
    if (detectorMode != DetectorModes::variMu && detectorMode != DetectorModes::opto)
        return;

    // Starts 2 dB below the lower edge of the knee, but not left of the plot: a threshold of -20
    // with a knee of 6 gives -25.
    const auto start = juce::jmax (threshold - kneeWidth * 0.5f - 2.0f, lowestDb);
    const auto r2 = detectorMode == DetectorModes::variMu ? variMuFloorRatio : optoSlowOnlyRatio (ratio);

    juce::Path band;
    band.startNewSubPath (dbToX (start), dbToY (start));

    for (float x = start; x <= 0.0f; x += 0.5f)
        band.lineTo (dbToX (x), dbToY (x + computeGainChange (x, threshold, ratio, kneeWidth)));

    // Half-dB steps from start need not land on 0: from -25.3 the last one is near -0.3. This
    // point takes the upper edge to the end of the plot.
    band.lineTo (dbToX (0.0f), dbToY (computeGainChange (0.0f, threshold, ratio, kneeWidth)));

    // Returns from right to left along the second ratio, so that the two edges form one closed
    // outline.
    for (float x = 0.0f; x >= start; x -= 0.5f)
        band.lineTo (dbToX (x), dbToY (x + computeGainChange (x, threshold, r2, kneeWidth)));

    band.closeSubPath();

    g.setColour (juce::Colour (detectorMode == DetectorModes::variMu ? 0x3860a0c8u : 0x183878b8u));
    g.fillPath (band);
}

void CompressorCurveDisplay::drawStaticCurves (juce::Graphics& g) const
{
    const DbMap toX = [this] (float db)
    { return dbToX (db); };
    const DbMap toY = [this] (float db)
    { return dbToY (db); };

    // Captures by reference, which is fine because it is only called inside this method. Threshold
    // and knee stay the same, and only the ratio varies between curves.
    auto curveFor = [&] (float r)
    {
        juce::Path path;
        buildCurvePath (path, lowestDb, 0.0f, 0.3f, threshold, r, kneeWidth, toX, toY);
        return path;
    };

    switch (detectorMode)
    {
        case DetectorModes::precise:
            strokeCurve (g, curveFor (ratio), juce::Colour (0xffd08040), 2.0f);
            break;

        case DetectorModes::opto:
            // The fainter curve goes first so that the one for the set ratio stays on top where
            // they meet.
            strokeCurve (g, curveFor (optoSlowOnlyRatio (ratio)), juce::Colour (0x303878b8), 1.5f);
            strokeCurve (g, curveFor (ratio), juce::Colour (0xff3878b8), 2.0f);
            break;

        case DetectorModes::fet:
        {
            juce::Path path;
            bool first = true;

            // buildCurvePath computes the gain from x itself, but here it depends on the shaped
            // level, so this mode has its own loop with the same 0.3 dB step.
            for (float x = lowestDb; x <= 0.0f; x += 0.3f)
            {
                const auto px = dbToX (x);
                const auto py = dbToY (fetStaticOutput (x, fetShaping));

                if (first)
                    path.startNewSubPath (px, py);
                else
                    path.lineTo (px, py);

                first = false;
            }

            strokeCurve (g, path, juce::Colour (0xffe03820), 2.0f);
            break;
        }

        case DetectorModes::variMu:
        {
            // The floor ratio, half way to the set ratio, and the set ratio.
            const juce::Colour blue (0xff60a0c8);
            strokeCurve (g, curveFor (variMuFloorRatio), blue.withAlpha (0.38f), 1.5f);
            strokeCurve (g, curveFor ((ratio + variMuFloorRatio) / 2.0f), blue.withAlpha (0.55f), 1.5f);
            strokeCurve (g, curveFor (ratio), blue.withAlpha (0.73f), 2.0f);
            break;
        }

        // An unknown mode draws no curve, although the trail and the live point still appear.
        default:
            break;
    }
}

// The negated comparison below also returns for a NaN level, which a plain "less than" test would
// let through.
void CompressorCurveDisplay::drawTrailAndPoint (juce::Graphics& g) const
{
    // A detector that has been silent for a while shows no operating point at all.
    if (! (inputDb >= -61.0f))
        return;

    const auto n = trailCount;

    for (int i = 0; i < n; ++i)
    {
        // Walks from the oldest entry to the newest; the added 2 * trailLength keeps the dividend
        // from going negative. If trailLength were 8, with trailIndex 2 and a full ring, i = 0
        // would give 10 % 8 = 2, the oldest, and i = 7 would give 17 % 8 = 1, the newest.
        const auto& p = trail[(size_t) ((trailIndex + 2 * trailLength + i - n) % trailLength)];

        if (p.inputDb < -61.0f)
            continue;

        // Older points fade: with 10 points, alpha rises from 0.085 to 0.85.
        const auto alpha = (float) (i + 1) / (float) n * 0.85f;
        juce::Colour colour (0xffc8d8e8);

        if (detectorMode != DetectorModes::variMu)
        {
            // Positive means the output is above the static curve, with less reduction than it
            // asks for, and tints the point red; negative tints it blue. The tint is half way at
            // 1.5 dB and full from 3 dB. Vari-Mu keeps the neutral colour.
            const auto dl = p.actualOutputDb - p.staticOutputDb;
            const juce::Colour towards (dl > 0.0f ? 0xffff1010 : 0xff0848f0);
            colour = juce::Colours::white.interpolatedWith (towards, juce::jlimit (0.0f, 1.0f, std::abs (dl) / 3.0f));
        }

        g.setColour (withAlphaOf (colour, alpha));
        g.fillEllipse (dbToX (p.inputDb) - 2.5f, dbToY (p.actualOutputDb) - 2.5f, 5.0f, 5.0f);
    }

    const auto x = clampDb (inputDb);
    const auto cx = dbToX (x);
    const auto cy = dbToY (clampDb (x + gainReductionDb));
    const auto halo = modeColour (detectorMode);

    // The discs shrink while their alpha rises, about 0.06, 0.12 and 0.17, so they add up to a
    // glow that is strongest near the centre.
    for (const auto r : { 14.0f, 9.0f, 5.5f })
    {
        g.setColour (halo.withAlpha ((14.0f - r) * 0.18f / 14.0f + 0.06f));
        g.fillEllipse (cx - r, cy - r, 2.0f * r, 2.0f * r);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - 3.5f, cy - 3.5f, 7.0f, 7.0f);
}

void CompressorCurveDisplay::drawAxisLabels (juce::Graphics& g) const
{
    g.setFont (juce::Font (9.5f));
    g.setColour (juce::Colour (0xff4a6070));

    const auto bottom = (int) (plotArea.getY() + plotArea.getHeight());

    for (const auto d : { -60, -40, -20, 0 })
    {
        const auto text = juce::String (d);
        // The box is 24 wide and starts 12 to the left, which centres the number under its grid
        // line.
        const auto i = (int) dbToX ((float) d);
        g.drawText (text, juce::Rectangle<int> (i - 12, bottom + 4, 24, 14), juce::Justification::centred, false);

        // 0 is labelled on the input axis only.
        if (d != 0)
        {
            const auto k = (int) dbToY ((float) d);
            g.drawText (text, juce::Rectangle<int> (2, k - 7, 30, 14), juce::Justification::centredRight, false);
        }
    }
}
