#include "core/CompressorEngine.h"

#include "core/CompressorModel.h"
#include "core/DetectorChoices.h"
#include "core/FaithfulMath.h"
#include "core/ParameterRanges.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace CompressorModel;

namespace
{
// Four floats processed by one instruction where the platform has vectors
// of four (SSE, NEON); elsewhere the block path loops over the lanes.
using Lanes = juce::dsp::SIMDRegister<float>;

//==============================================================================
// The kernels of one sample's steps. processSample and the block path both
// run exactly these, so the two give the same results bit for bit.

// A raw input sample as the engine takes it. A NaN or an infinity (which a
// host or an upstream plug-in can deliver), and a finite sample beyond
// +300 dBFS (which no signal reaches, but an upstream filter that blows up
// passes through on its way to infinity, and whose square would overflow the
// RMS window and the Hilbert magnitude), is silence: it never reaches a
// filter, window or envelope state, so one such sample cannot leave the
// compressor broken, and its output is 0. Every other sample passes
// unchanged. Written as a select, so the block path's loops stay vector loops.
constexpr float largestUsableInput = 0x1p50f;

forcedinline float usableInput (float x) noexcept
{
    return std::abs (x) <= largestUsableInput ? x : 0.0f;
}

// exp (-1 / (t ms at fs)): the per-sample coefficient of a one-pole with the
// time constant t. Computed in float, as every coefficient of the engine.
float onePoleCoefficient (float ms, float fs) noexcept
{
    return std::exp (-1.0f / (ms * 0.001f * fs));
}

// env = (1 - c) * x + c * env
forcedinline float onePoleStep (float env, float x, float c) noexcept
{
    return (1.0f - c) * x + c * env;
}

// A one-pole step whose coefficient depends on whether x rises above env:
// both candidate steps are computed and one is chosen, which gives exactly
// the step with the chosen coefficient but keeps the comparison off the
// envelope's dependency chain.
forcedinline float attackReleaseStep (float env, float x, float attack, float release) noexcept
{
    const auto rising = onePoleStep (env, x, attack);
    const auto falling = onePoleStep (env, x, release);
    return x > env ? rising : falling;
}

// One step of the 5 ms gain smoothing.
forcedinline float smoothingStep (float current, float target, float coefficient) noexcept
{
    return (target - current) * coefficient + current;
}

// A setting in dB as a linear gain (the input gain and the makeup, whenever
// they change).
float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db * 0.05f);
}

// The linear gain of a gain change g in dB, 10^(g * 0.05), for every sample
// with the faithful kernel.
forcedinline float gainOfChange (float g) noexcept
{
    return FaithfulMath::exp10 (g * 0.05f);
}

// 20 log10 (e), the level of an envelope value in dB; only meaningful above
// silence, where every caller uses it. Every mode but Vari-Mu takes it in
// loops of their own, with the kernel that vectorises; Vari-Mu's step needs
// the level of the step before, so it takes the one with the shorter latency
// (for its gain too, which uses the level the next step uses).
forcedinline float amplitudeToDb (float e) noexcept
{
    return 20.0f * FaithfulMath::log10 (e);
}

forcedinline float amplitudeToDbLowLatency (float e) noexcept
{
    return 20.0f * FaithfulMath::log10LowLatency (e);
}

// The level the gain computer sees for the envelope e whose amplitudeToDb is
// db: silence is silenceLevelDb.
forcedinline float gainComputerLevel (float e, float db) noexcept
{
    return e > silenceAmplitude ? db : silenceLevelDb;
}

// The soft-knee gain computer (computeGainChange). Every branch's value is
// formed and one chosen, so that the block path's loop over it vectorises;
// the value chosen is exactly the branch's.
forcedinline float gainChange (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept
{
    const auto over = levelDb - thresholdDb;
    const auto slope = 1.0f / ratio - 1.0f;
    const auto straight = slope * over;

    // A knee of 0 or less is a hard knee.
    const auto hard = over > 0.0f ? straight : 0.0f;

    const auto halfKnee = kneeDb * 0.5f;
    const auto inKnee = over + halfKnee;
    const auto curved = inKnee * inKnee * slope / (kneeDb + kneeDb);
    const auto soft = over < -halfKnee ? 0.0f : (over > halfKnee ? straight : curved);

    return kneeDb > 0.0f ? soft : hard;
}

// The peak of a pair: max(|l|, |r|).
forcedinline float peakOf (float l, float r) noexcept
{
    return std::max (std::abs (l), std::abs (r));
}

// Precise: the attack-release one-pole on the value itself.
forcedinline float preciseStep (float& env, float x, float attack, float release) noexcept
{
    return env = attackReleaseStep (env, x, attack, release);
}

// FET: the Precise step on the value pushed up by its own size.
forcedinline float fetStep (float& env, float x, float attack, float release) noexcept
{
    return env = attackReleaseStep (env, (x * fetShaping + 1.0f) * x, attack, release);
}

// Opto: a fast and a slow envelope that rise with the attack and decay
// towards 0 whatever the value is; returns their weighted sum. Both candidate
// steps are formed and one chosen, which keeps the comparisons off the
// dependency chains.
forcedinline float optoStep (float& fast, float& slow, float x, float attack, float fastRelease,
                             float slowRelease) noexcept
{
    const auto fastRising = onePoleStep (fast, x, attack);
    const auto fastFalling = fast * fastRelease;
    const auto slowRising = onePoleStep (slow, x, attack);
    const auto slowFalling = slow * slowRelease;
    fast = x > fast ? fastRising : fastFalling;
    slow = x > slow ? slowRising : slowFalling;
    return optoFastWeight * fast + optoSlowWeight * slow;
}

// What Vari-Mu's step reads besides its own state, in the form the step
// uses (variMuSettings makes it from the settings).
struct VariMuSettings final
{
    float ratio;                         // the set ratio
    float attack, release;               // the set coefficients c
    float attackSlowing, releaseSlowing; // (1 - c) (1 - variMuSlowedStep) of each
    // w = 1 - t, the step's distance from the set times, as a function of
    // log10 of the envelope: wOffset - (20 / 24) log10 (env) before it is
    // limited to 0 to 1, and wSilent for a silent envelope.
    double wOffset;
    float wSilent;
};

VariMuSettings variMuSettings (float threshold, float ratio, float attack, float release) noexcept
{
    constexpr auto slowing = 1.0f - variMuSlowedStep;
    const auto silentT = std::min (std::max (variMuSilenceDb - threshold, 0.0f) / variMuRangeDb, 1.0f);
    return { ratio,
             attack,
             release,
             (1.0f - attack) * slowing,
             (1.0f - release) * slowing,
             1.0 + static_cast<double> (threshold) / static_cast<double> (variMuRangeDb),
             1.0f - silentT };
}

// Vari-Mu: one step of env towards the value x shaped like FET's at half the
// strength, with times and ratio that depend on how far the envelope before
// the step lies above the threshold: t = (level - threshold) / 24 dB, limited
// to 0 to 1, makes the coefficient c' = (1 - c) (1 - (0.75 t + 0.25)) + c.
// Returns the ratio in force and gives the level of the envelope before the
// step (amplitudeToDbLowLatency of it) in envDb.
//
// The step waits for the logarithm of the step before, so it is written for
// the shortest path from env to env. w = 1 - t enters c' = c + (1 - c) 0.75 w
// scaled by 1 - c, a thousandth or less, so an error in w far below 1e-4
// leaves c' the float the formula above gives: w is computed in float from
// the logarithm's reduction (its remainder r to 1e-7 and the series to r^3,
// good to about 1e-7 in w), beside the faithful level for the gain computer,
// instead of after it. The choice between attack and release is made from
// values at hand, and the envelope step is exactly the one-pole step with c'.
forcedinline float variMuStep (float& env, float x, const VariMuSettings& settings, float& envDb) noexcept
{
    const auto s = (x * variMuShaping + 1.0f) * x;
    const auto reduction = FaithfulMath::log10Reduction (env);

    // The level, as amplitudeToDbLowLatency gives it.
    const auto parts = FaithfulMath::log10Parts (reduction);
    envDb = 20.0f * static_cast<float> (parts.head + parts.r * parts.series);

    // w = wOffset + wSlope log10 (env), with log10 (env) = head + r series.
    constexpr auto wSlope = -20.0 / static_cast<double> (variMuRangeDb);
    constexpr auto q1 = static_cast<float> (wSlope * FaithfulMath::log10SeriesCoefficients[0]);
    constexpr auto q2 = static_cast<float> (wSlope * FaithfulMath::log10SeriesCoefficients[1]);
    constexpr auto q3 = static_cast<float> (wSlope * FaithfulMath::log10SeriesCoefficients[2]);
    const auto wHead = static_cast<float> (settings.wOffset + wSlope * parts.head);
    const auto r = FaithfulMath::log10ReductionRemainder (reduction);
    const auto wOfEnvelope = wHead + r * ((q1 + q2 * r) + (r * r) * q3);
    const auto loud = env > silenceAmplitude;
    const auto w = std::min (std::max (loud ? wOfEnvelope : settings.wSilent, 0.0f), 1.0f);

    const auto rising = s > env;
    const auto c = rising ? settings.attack : settings.release;
    const auto slowing = rising ? settings.attackSlowing : settings.releaseSlowing;
    env = onePoleStep (env, s, slowing * w + c);
    return variMuRatioAt (settings.ratio, 1.0f - w);
}

// The running RMS over the ring's last length values, x included. The
// running sum is kept in double; the squares and their difference in float.
forcedinline float rmsStep (float* ring, double& sum, int& index, int length, float x) noexcept
{
    const auto q = x * x;
    sum += static_cast<double> (q - ring[index]);
    ring[index] = q;

    if (++index >= length)
        index = 0;

    // The running sum can drift a little below zero through rounding.
    return std::sqrt (std::max (static_cast<float> (sum) / static_cast<float> (length), 0.0f));
}

// The K-weighted peak of the Loudness detection: max(|yl|, |yr|) of the pair
// after the shelf and the high-pass.
forcedinline float kWeightedPeak (Biquad& shelfL, Biquad& shelfR, Biquad& highPassL, Biquad& highPassR, float l,
                                  float r) noexcept
{
    return peakOf (highPassL.process (shelfL.process (l)), highPassR.process (shelfR.process (r)));
}

//==============================================================================
// The all-pass coefficients of the two Hilbert chains; they do not depend on
// the sample rate. Each section runs in z^-2, so each value is the square of
// a coefficient of a widely published wideband polyphase IIR 90-degree phase
// splitter; its band is a fixed fraction of the sample rate, which covers the
// audio band at every rate a host uses.
constexpr float chainACoefficients[4] { 0.479400903f, 0.876218498f, 0.976597548f, 0.997499228f };
constexpr float chainBCoefficients[4] { 0.161758497f, 0.733028889f, 0.945349634f, 0.990599155f };

void clearState (HilbertPair& pair) noexcept
{
    for (auto& section : pair.sections)
        section.s1 = section.s2 = 0.0f;

    pair.delayedA = 0.0f;
}

void clearState (Biquad& biquad) noexcept
{
    biquad.z1 = biquad.z2 = 0.0f;
}

// The K-weighting of loudness measurement (a high shelf, then a high-pass),
// designed by the usual bilinear-transform audio-EQ formulas at the rate in
// use. The analogue prototypes' values are those that reproduce the
// measurement standard's published 48 kHz coefficients: a shelf of 3.99984 dB
// (A = 10^(3.99984 / 40)) at 1681.974 Hz with Q 0.7071753, and a high-pass at
// 38.1355 Hz with Q 0.5003270. The constants are pre-multiplied: 2 pi f0 in
// rad/s (divided by the rate gives w) and 2Q.

// The high shelf of the K-weighting (+4 dB above about 1.7 kHz) at the rate f.
void designShelf (Biquad& biquad, float f) noexcept
{
    const auto A = std::pow (10.0f, 0.0999960974f); // 3.99984 dB / 40
    const auto w = 10568.1572f / f;                 // 2 pi 1681.974
    const auto c = std::cos (w);
    const auto s = std::sin (w);
    const auto k = s / 1.41435051f * 2.0f * std::sqrt (A); // 2Q
    const auto a0 = (A + 1.0f) - (A - 1.0f) * c + k;

    biquad.b0 = A * ((A + 1.0f) + (A - 1.0f) * c + k) / a0;
    biquad.b1 = -2.0f * A * ((A - 1.0f) + (A + 1.0f) * c) / a0;
    biquad.b2 = A * ((A + 1.0f) + (A - 1.0f) * c - k) / a0;
    biquad.a1 = 2.0f * ((A - 1.0f) - (A + 1.0f) * c) / a0;
    biquad.a2 = ((A + 1.0f) - (A - 1.0f) * c - k) / a0;
}

// The high-pass of the K-weighting (about 38 Hz) at the rate f.
void designHighPass (Biquad& biquad, float f) noexcept
{
    const auto w = 239.612244f / f; // 2 pi 38.1355
    const auto c = std::cos (w);
    const auto alpha = std::sin (w) / 1.0006541f; // 2Q
    const auto a0 = 1.0f + alpha;

    biquad.b0 = (1.0f + c) * 0.5f / a0;
    biquad.b1 = -(1.0f + c) / a0;
    biquad.b2 = biquad.b0;
    biquad.a1 = -2.0f * c / a0;
    biquad.a2 = (1.0f - alpha) / a0;
}

float runChain (AllpassSection* sections, float x) noexcept
{
    for (int i = 0; i < 4; ++i)
        x = sections[i].process (x);

    return x;
}
} // namespace

float hilbertEnvelope (HilbertPair& pair, float x) noexcept
{
    const auto a = runChain (pair.sections, x);
    const auto p = pair.delayedA;
    pair.delayedA = a;
    const auto b = runChain (pair.sections + 4, x);
    return std::sqrt (b * b + p * p);
}

float computeGainChange (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept
{
    return gainChange (levelDb, thresholdDb, ratio, kneeDb);
}

//==============================================================================
CompressorEngine::CompressorEngine() noexcept
{
    updateMakeup();
}

void CompressorEngine::prepare (double newSampleRate) noexcept
{
    // setSampleRate clears every state; nothing below touches one.
    setSampleRate (newSampleRate);
    smoothingCoef = 1.0f - std::exp (-1.0f / (static_cast<float> (newSampleRate) * 0.005f)); // 5 ms
    inputGainCurrent = inputGainTarget;
    makeupCurrent = makeupTarget;
}

void CompressorEngine::resetAndSnap() noexcept
{
    reset();
    inputGainCurrent = inputGainTarget;
    makeupCurrent = makeupTarget;
}

void CompressorEngine::setSampleRate (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    // 20 ms, limited to the ring. Rates below 50 Hz (which no host uses) would
    // give an empty window and an undefined mean; the window keeps at least one
    // value there, so it follows the detector sample by sample.
    const auto window = newSampleRate * 0.02;
    rmsLength = window >= static_cast<double> (rmsCapacity - 1) ? rmsCapacity - 1
                : window >= 1.0                                 ? static_cast<int> (window)
                                                                : 1;

    reset();

    setAttack (attackMs);
    setRelease (releaseMs);

    for (int i = 0; i < 4; ++i)
    {
        hilbertL.sections[i].coefficient = hilbertR.sections[i].coefficient = chainACoefficients[i];
        hilbertL.sections[i + 4].coefficient = hilbertR.sections[i + 4].coefficient = chainBCoefficients[i];
    }

    const auto f = static_cast<float> (newSampleRate);
    designShelf (kShelfL, f);
    designShelf (kShelfR, f);
    designHighPass (kHighPassL, f);
    designHighPass (kHighPassR, f);
}

void CompressorEngine::reset() noexcept
{
    variMuCurrentRatio = variMuFloorRatio;
    optoFast = optoSlow = 0.0f;
    envPrecise = envFet = envVariMu = 0.0f;
    rmsSum = 0.0;
    rmsIndex = 0;
    std::fill (std::begin (rmsRing), std::end (rmsRing), 0.0f);

    clearState (kShelfL);
    clearState (kShelfR);
    clearState (kHighPassL);
    clearState (kHighPassR);
    clearState (hilbertL);
    clearState (hilbertR);
}

void CompressorEngine::setAttack (float ms) noexcept
{
    ms = ParameterRanges::attack.limit (ms);
    attackMs = ms;
    attackCoef = onePoleCoefficient (ms, static_cast<float> (sampleRate));
}

void CompressorEngine::setRelease (float ms) noexcept
{
    ms = ParameterRanges::release.limit (ms);
    releaseMs = ms;
    const auto fs = static_cast<float> (sampleRate);
    releaseCoef = onePoleCoefficient (ms, fs);
    optoFastReleaseCoef = releaseCoef;
    optoSlowReleaseCoef = onePoleCoefficient (ms * optoSlowReleaseFactor, fs);
}

void CompressorEngine::setInputGain (float db) noexcept
{
    inputGainTarget = dbToGain (ParameterRanges::inputGain.limit (db));
}

void CompressorEngine::setThreshold (float db) noexcept
{
    thresholdDb = variMuThreshold = ParameterRanges::threshold.limit (db);
    updateMakeup();
}

void CompressorEngine::setRatio (float newRatio) noexcept
{
    ratio = variMuRatio = ParameterRanges::ratio.limit (newRatio);
    updateMakeup();
}

void CompressorEngine::setKnee (float db) noexcept
{
    kneeDb = ParameterRanges::kneeWidth.limit (db);
    updateMakeup();
}

void CompressorEngine::setMakeup (float db) noexcept
{
    makeupDb = ParameterRanges::makeupGain.limit (db);
    updateMakeup();
}

void CompressorEngine::setAutoMakeup (bool on) noexcept
{
    autoMakeup = on;
    updateMakeup();
}

void CompressorEngine::setDetectorMode (int mode) noexcept
{
    if (mode == detectorMode)
        return;

    const auto e = currentEnvelope();
    detectorMode = mode;

    switch (mode)
    {
        case DetectorModes::opto: optoFast = optoSlow = e; break;
        case DetectorModes::fet: envFet = e; break;
        case DetectorModes::variMu: envVariMu = e; break;
        default: envPrecise = e; break;
    }
}

void CompressorEngine::setDetectionType (int type) noexcept
{
    if (type == detectionType)
        return;

    detectionType = type;

    switch (type)
    {
        case DetectionTypes::analytic:
            clearState (hilbertL);
            clearState (hilbertR);
            break;

        case DetectionTypes::loudness:
            clearState (kShelfL);
            clearState (kShelfR);
            clearState (kHighPassL);
            clearState (kHighPassR);
            prefillRmsWindow (currentEnvelope());
            break;

        case DetectionTypes::rms:
            prefillRmsWindow (currentEnvelope());
            break;

        default:
            break;
    }
}

void CompressorEngine::updateMakeup() noexcept
{
    // The automatic makeup gives back the reduction of a level 6 dB above the
    // threshold at the set ratio (in Vari-Mu too): the typical operating point,
    // so a moderately compressed signal keeps its loudness.
    autoMakeupDb = -computeGainChange (thresholdDb + 6.0f, thresholdDb, ratio, kneeDb);
    makeupTarget = dbToGain ((autoMakeup ? autoMakeupDb : 0.0f) + makeupDb);
}

float CompressorEngine::processSample (float& left, float& right) noexcept QUILLMAR_NONBLOCKING
{
    inputGainCurrent = smoothingStep (inputGainCurrent, inputGainTarget, smoothingCoef);
    makeupCurrent = smoothingStep (makeupCurrent, makeupTarget, smoothingCoef);

    const auto l = inputGainCurrent * usableInput (left);
    const auto r = inputGainCurrent * usableInput (right);

    const auto e = detect (l, r);
    const auto db = detectorMode == DetectorModes::variMu ? amplitudeToDbLowLatency (e) : amplitudeToDb (e);
    const auto g = gainChange (gainComputerLevel (e, db), thresholdDb, effectiveRatio (ratio), kneeDb);

    // 10^0 is exactly 1: below the knee the power is not needed.
    const auto G = g == 0.0f ? 1.0f : gainOfChange (g);
    left = G * l * makeupCurrent;
    right = G * r * makeupCurrent;
    return g;
}

float CompressorEngine::detect (float l, float r) noexcept
{
    return updateEnvelope (detectorValue (l, r));
}

float CompressorEngine::detectorValue (float l, float r) noexcept
{
    switch (detectionType)
    {
        case DetectionTypes::analytic:
            return std::max (hilbertEnvelope (hilbertL, l), hilbertEnvelope (hilbertR, r));

        case DetectionTypes::rms:
            return rmsWindow (peakOf (l, r));

        case DetectionTypes::loudness:
            return rmsWindow (kWeightedPeak (kShelfL, kShelfR, kHighPassL, kHighPassR, l, r));

        default:
            return peakOf (l, r);
    }
}

float CompressorEngine::updateEnvelope (float x) noexcept
{
    switch (detectorMode)
    {
        case DetectorModes::opto:
            return optoStep (optoFast, optoSlow, x, attackCoef, optoFastReleaseCoef, optoSlowReleaseCoef);

        case DetectorModes::fet:
            return fetStep (envFet, x, attackCoef, releaseCoef);

        case DetectorModes::variMu:
        {
            float levelBefore;
            variMuCurrentRatio = variMuStep (
                envVariMu, x, variMuSettings (variMuThreshold, variMuRatio, attackCoef, releaseCoef), levelBefore);
            return envVariMu;
        }

        default:
            return preciseStep (envPrecise, x, attackCoef, releaseCoef);
    }
}

float CompressorEngine::rmsWindow (float x) noexcept
{
    return rmsStep (rmsRing, rmsSum, rmsIndex, rmsLength, x);
}

float CompressorEngine::currentEnvelope() const noexcept
{
    switch (detectorMode)
    {
        case DetectorModes::opto: return optoFastWeight * optoFast + optoSlowWeight * optoSlow;
        case DetectorModes::fet: return envFet;
        case DetectorModes::variMu: return envVariMu;
        default: return envPrecise;
    }
}

void CompressorEngine::prefillRmsWindow (float e) noexcept
{
    const auto q = e * e;
    std::fill (rmsRing, rmsRing + rmsLength, q);
    rmsIndex = 0;
    rmsSum = static_cast<double> (rmsLength) * static_cast<double> (q);
}

float CompressorEngine::effectiveRatio (float ratioSetting) const noexcept
{
    return detectorMode == DetectorModes::variMu ? variMuCurrentRatio : ratioSetting;
}

float CompressorEngine::detectMono (float x) noexcept
{
    return updateEnvelope (detectionType == DetectionTypes::rms ? rmsWindow (x) : x);
}

//==============================================================================
// The block path (processBlock) computes exactly what processSample computes,
// with the same kernels, but runs each stage of a chunk of at most 256 samples
// as its own loop over local copies of the state it needs: nothing written
// inside a loop can alias the state, so the state stays in registers, and the
// stages without recursion (peaks, levels, gain computer, gain) have no
// dependency chain from sample to sample. The stages below are forced inline:
// called as functions, their arrays and state would escape and the loops
// would lose that freedom.

// The working set of one chunk: where it lies in the caller's channels and
// what each stage leaves for the next.
struct CompressorEngine::Chunk final
{
    static constexpr int capacity = 256;

    float* left;  // the chunk's part of the channels, processed in place;
    float* right; // the same pointer as left for a mono channel
    int count;

    float gainedLeft[capacity], gainedRight[capacity]; // input times the smoothed input gain
    float makeup[capacity];                            // smoothed makeup gain
    float value[capacity];                             // detector value, before the envelope
    float envelope[capacity];                          // envelope of the current mode
    float ratioInForce[capacity];                      // Vari-Mu: ratio for the gain computer
    float levelDb[capacity];                           // level of the envelope in dB
    float gainChange[capacity];                        // the gain computer's result in dB
    float outLeft[capacity], outRight[capacity];       // the output before it goes to the channels
};

namespace
{
// The extreme of count values and start by keep (std::max or std::min),
// with four running extremes side by side so that they do not wait for each
// other. The block's peaks (never negative) and smallest gain change (never
// positive, and a -0 never replaces the +0 the block starts from) come out
// the same in any order, so this gives exactly the one-by-one result.
template <typename Keep>
forcedinline float extremeOf (const float* values, int count, float start, Keep keep) noexcept
{
    float running[4] { start, start, start, start };
    int i = 0;

    for (; i + 4 <= count; i += 4)
        for (int j = 0; j < 4; ++j)
            running[j] = keep (running[j], values[i + j]);

    for (; i < count; ++i)
        running[0] = keep (running[0], values[i]);

    return keep (keep (running[0], running[1]), keep (running[2], running[3]));
}

forcedinline float larger (float a, float b) noexcept
{
    return std::max (a, b);
}

forcedinline float smaller (float a, float b) noexcept
{
    return std::min (a, b);
}

// The largest max(|l|, |r|) of count pairs of raw input, starting from peak;
// peaks is room for count values. A sample the engine takes as silence
// counts as silence here too, so the input meter never shows an infinity or a
// level no signal has.
forcedinline float largestMagnitude (const float* l, const float* r, float* peaks, int count, float peak) noexcept
{
    for (int i = 0; i < count; ++i)
        peaks[i] = peakOf (usableInput (l[i]), usableInput (r[i]));

    return extremeOf (peaks, count, peak, larger);
}

// The smoothed input gain applied to count pairs; gain is the smoothed value,
// advanced by one step per pair. A gain whose next step leaves it unchanged
// stays unchanged for every later step with the same target, so a settled
// gain is not stepped sample by sample.
forcedinline void applySmoothedGain (const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                     int count, float& gain, float target, float coefficient) noexcept
{
    auto g = gain;

    if (smoothingStep (g, target, coefficient) == g)
    {
        for (int i = 0; i < count; ++i)
        {
            outLeft[i] = g * usableInput (inLeft[i]);
            outRight[i] = g * usableInput (inRight[i]);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            g = smoothingStep (g, target, coefficient);
            outLeft[i] = g * usableInput (inLeft[i]);
            outRight[i] = g * usableInput (inRight[i]);
        }
    }

    gain = g;
}

// The smoothed makeup gain of count samples, with the same shortcut for a
// settled gain.
forcedinline void smoothedGains (float* out, int count, float& gain, float target, float coefficient) noexcept
{
    auto g = gain;

    if (smoothingStep (g, target, coefficient) == g)
    {
        std::fill (out, out + count, g);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            out[i] = g = smoothingStep (g, target, coefficient);
    }

    gain = g;
}

// Peak detection: peakOf each pair.
forcedinline void peakValues (const float* l, const float* r, float* value, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        value[i] = peakOf (l[i], r[i]);
}

// Analytic detection: hilbertEnvelope of both channels, the larger per pair.
// The four all-pass chains (left A, left B, right A, right B) run side by side
// as the four lanes of one vector register; every lane computes exactly what
// hilbertEnvelope computes, so the result is the same bit for bit. The state
// stays in registers while a chunk runs: made from the pairs, a step per pair
// of samples, stored back.
struct AnalyticLanes final
{
    static constexpr int lanes = 4;

    HilbertPair& pairLeft;
    HilbertPair& pairRight;
    alignas (16) float coefficient[4][lanes], s1[4][lanes], s2[4][lanes];
    float delayedLeft, delayedRight;
    Lanes c[4], state1[4], state2[4];

    forcedinline AnalyticLanes (HilbertPair& left, HilbertPair& right) noexcept
        : pairLeft (left), pairRight (right), delayedLeft (left.delayedA), delayedRight (right.delayedA)
    {
        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto& section = pairOf (lane).sections[k + 4 * (lane % 2)];
                coefficient[k][lane] = section.coefficient;
                s1[k][lane] = section.s1;
                s2[k][lane] = section.s2;
            }

        if constexpr (Lanes::size() == lanes)
            for (int k = 0; k < 4; ++k)
            {
                c[k] = Lanes::fromRawArray (coefficient[k]);
                state1[k] = Lanes::fromRawArray (s1[k]);
                state2[k] = Lanes::fromRawArray (s2[k]);
            }
    }

    forcedinline HilbertPair& pairOf (int lane) noexcept { return lane < 2 ? pairLeft : pairRight; }

    // The detector value of the pair (l, r).
    forcedinline float step (float l, float r) noexcept
    {
        alignas (16) float out[lanes] { l, l, r, r };

        if constexpr (Lanes::size() == lanes)
        {
            auto u = Lanes::fromRawArray (out);

            for (int k = 0; k < 4; ++k)
            {
                const auto y = c[k] * u + state1[k];
                state1[k] = state2[k];
                state2[k] = c[k] * y - u;
                u = y;
            }

            u.copyToRawArray (out);
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                for (int lane = 0; lane < lanes; ++lane)
                {
                    const auto y = coefficient[k][lane] * out[lane] + s1[k][lane];
                    s1[k][lane] = s2[k][lane];
                    s2[k][lane] = coefficient[k][lane] * y - out[lane];
                    out[lane] = y;
                }
        }

        const auto pl = delayedLeft, pr = delayedRight;
        delayedLeft = out[0];
        delayedRight = out[2];
        return std::max (std::sqrt (out[1] * out[1] + pl * pl), std::sqrt (out[3] * out[3] + pr * pr));
    }

    // Writes the state back to the pairs.
    forcedinline void store() noexcept
    {
        if constexpr (Lanes::size() == lanes)
            for (int k = 0; k < 4; ++k)
            {
                state1[k].copyToRawArray (s1[k]);
                state2[k].copyToRawArray (s2[k]);
            }

        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < lanes; ++lane)
            {
                auto& section = pairOf (lane).sections[k + 4 * (lane % 2)];
                section.s1 = s1[k][lane];
                section.s2 = s2[k][lane];
            }

        pairLeft.delayedA = delayedLeft;
        pairRight.delayedA = delayedRight;
    }
};

forcedinline void analyticValues (HilbertPair& pairLeft, HilbertPair& pairRight, const float* l, const float* r,
                                  float* value, int count) noexcept
{
    AnalyticLanes analytic (pairLeft, pairRight);

    for (int i = 0; i < count; ++i)
        value[i] = analytic.step (l[i], r[i]);

    analytic.store();
}

// The K-weighted peak of the Loudness detection, with the filters run on
// local copies.
forcedinline void kWeightedValues (Biquad& shelfLeft, Biquad& shelfRight, Biquad& highPassLeft, Biquad& highPassRight,
                                   const float* l, const float* r, float* value, int count) noexcept
{
    auto shelfL = shelfLeft, shelfR = shelfRight, highPassL = highPassLeft, highPassR = highPassRight;

    for (int i = 0; i < count; ++i)
        value[i] = kWeightedPeak (shelfL, shelfR, highPassL, highPassR, l[i], r[i]);

    shelfLeft = shelfL;
    shelfRight = shelfR;
    highPassLeft = highPassL;
    highPassRight = highPassR;
}

// The running RMS of the values, in place.
forcedinline void runningRms (float* ring, double& runningSum, int& nextIndex, int length, float* value,
                              int count) noexcept
{
    auto sum = runningSum;
    auto index = nextIndex;

    for (int i = 0; i < count; ++i)
        value[i] = rmsStep (ring, sum, index, length, value[i]);

    runningSum = sum;
    nextIndex = index;
}

// The envelope of each value by a mode's step, on a local copy of the state.
forcedinline void preciseEnvelopes (float& state, float attack, float release, const float* value, float* envelope,
                                    int count) noexcept
{
    auto env = state;

    for (int i = 0; i < count; ++i)
        envelope[i] = preciseStep (env, value[i], attack, release);

    state = env;
}

forcedinline void fetEnvelopes (float& state, float attack, float release, const float* value, float* envelope,
                                int count) noexcept
{
    auto env = state;

    for (int i = 0; i < count; ++i)
        envelope[i] = fetStep (env, value[i], attack, release);

    state = env;
}

forcedinline void optoEnvelopes (float& fastState, float& slowState, float attack, float fastRelease,
                                 float slowRelease, const float* value, float* envelope, int count) noexcept
{
    auto fast = fastState, slow = slowState;

    for (int i = 0; i < count; ++i)
        envelope[i] = optoStep (fast, slow, value[i], attack, fastRelease, slowRelease);

    fastState = fast;
    slowState = slow;
}

// The gain computer, the gain and the output of count samples, as
// processSample computes them, each in a loop of its own without a
// dependency from sample to sample (so that they vectorise): the gain change
// of each level, its linear gain (10^0 is exactly 1, the power is formed and
// not used), the output pair.
// ratioInForce holds the ratio of each sample (Vari-Mu), or is null when the
// ratio is the same for all (every other mode).
forcedinline void gainsAndOutputs (const float* levelDb, const float* ratioInForce, float ratio, float threshold,
                                   float knee, const float* gainedLeft, const float* gainedRight, const float* makeup,
                                   float* gainChanges, float* outLeft, float* outRight, int count) noexcept
{
    if (ratioInForce != nullptr)
    {
        for (int i = 0; i < count; ++i)
            gainChanges[i] = gainChange (levelDb[i], threshold, ratioInForce[i], knee);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            gainChanges[i] = gainChange (levelDb[i], threshold, ratio, knee);
    }

    for (int i = 0; i < count; ++i)
    {
        const auto g = gainChanges[i];
        const auto G = g == 0.0f ? 1.0f : gainOfChange (g);
        outLeft[i] = G * gainedLeft[i] * makeup[i];
        outRight[i] = G * gainedRight[i] * makeup[i];
    }
}

// The level in dB of each envelope value, as processSample computes it. A
// loop of its own so the logarithms run without waiting for anything.
forcedinline void levelsInDb (const float* envelope, float* levelDb, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        levelDb[i] = gainComputerLevel (envelope[i], amplitudeToDb (envelope[i]));
}
} // namespace

// The detector value of each pair of the chunk, by detection type, as
// detectorValue computes it.
forcedinline void CompressorEngine::computeDetectorValues (Chunk& chunk) noexcept
{
    switch (detectionType)
    {
        case DetectionTypes::analytic:
            analyticValues (hilbertL, hilbertR, chunk.gainedLeft, chunk.gainedRight, chunk.value, chunk.count);
            break;

        case DetectionTypes::rms:
            peakValues (chunk.gainedLeft, chunk.gainedRight, chunk.value, chunk.count);
            runningRms (rmsRing, rmsSum, rmsIndex, rmsLength, chunk.value, chunk.count);
            break;

        case DetectionTypes::loudness:
            kWeightedValues (kShelfL, kShelfR, kHighPassL, kHighPassR, chunk.gainedLeft, chunk.gainedRight,
                             chunk.value, chunk.count);
            runningRms (rmsRing, rmsSum, rmsIndex, rmsLength, chunk.value, chunk.count);
            break;

        default:
            peakValues (chunk.gainedLeft, chunk.gainedRight, chunk.value, chunk.count);
            break;
    }
}

// The envelope of each detector value of the chunk for the modes other than
// Vari-Mu (their ratio in force is the setting).
forcedinline void CompressorEngine::computeEnvelopes (Chunk& chunk) noexcept
{
    switch (detectorMode)
    {
        case DetectorModes::opto:
            optoEnvelopes (optoFast, optoSlow, attackCoef, optoFastReleaseCoef, optoSlowReleaseCoef, chunk.value,
                           chunk.envelope, chunk.count);
            break;

        case DetectorModes::fet:
            fetEnvelopes (envFet, attackCoef, releaseCoef, chunk.value, chunk.envelope, chunk.count);
            break;

        default:
            preciseEnvelopes (envPrecise, attackCoef, releaseCoef, chunk.value, chunk.envelope, chunk.count);
            break;
    }
}

// Vari-Mu: the envelope, the ratio in force and the level of the chunk in
// one loop. Its envelope step needs the level of the envelope it starts from,
// so every step waits for a logarithm of the one before: a dependency chain,
// which the step keeps short (see variMuStep), and which is all the loop
// waits for. The detection runs beside it in the same loop: detectorValueOf
// (i) gives the detector value of sample i, working on local copies of the
// detector's state. The gain of sample i needs the level of the envelope
// after step i, which is the level step i + 1 starts from (the same kernel on
// the same value), so it is taken from there; the gain stage then runs over
// the chunk as in the other modes.
template <typename DetectorValueOf>
forcedinline void CompressorEngine::variMuEnvelopes (Chunk& chunk, DetectorValueOf&& detectorValueOf) noexcept
{
    auto env = envVariMu, currentRatio = variMuCurrentRatio;
    const auto settings = variMuSettings (variMuThreshold, variMuRatio, attackCoef, releaseCoef);
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
    {
        const auto envBefore = env;
        float envDb;
        currentRatio = variMuStep (env, detectorValueOf (i), settings, envDb);

        if (i > 0)
            chunk.levelDb[i - 1] = gainComputerLevel (envBefore, envDb);

        chunk.ratioInForce[i] = currentRatio;
    }

    envVariMu = env;
    variMuCurrentRatio = currentRatio;

    if (count > 0)
        chunk.levelDb[count - 1] = gainComputerLevel (env, amplitudeToDbLowLatency (env));
}

// Vari-Mu's chunk: the detection by type inside its loop, as detectorValue
// computes it, with the state in local copies.
forcedinline void CompressorEngine::variMuChunk (Chunk& chunk) noexcept
{
    const auto* l = chunk.gainedLeft;
    const auto* r = chunk.gainedRight;
    auto* ring = rmsRing;
    const auto length = rmsLength;
    auto sum = rmsSum;
    auto index = rmsIndex;

    switch (detectionType)
    {
        case DetectionTypes::analytic:
        {
            AnalyticLanes analytic (hilbertL, hilbertR);
            variMuEnvelopes (chunk, [&] (int i)
                             { return analytic.step (l[i], r[i]); });
            analytic.store();
            break;
        }

        case DetectionTypes::rms:
            variMuEnvelopes (chunk, [&] (int i)
                             { return rmsStep (ring, sum, index, length, peakOf (l[i], r[i])); });
            break;

        case DetectionTypes::loudness:
        {
            auto shelfL = kShelfL, shelfR = kShelfR, highPassL = kHighPassL, highPassR = kHighPassR;
            variMuEnvelopes (chunk,
                             [&] (int i)
                             {
                                 const auto peak = kWeightedPeak (shelfL, shelfR, highPassL, highPassR, l[i], r[i]);
                                 return rmsStep (ring, sum, index, length, peak);
                             });
            kShelfL = shelfL;
            kShelfR = shelfR;
            kHighPassL = highPassL;
            kHighPassR = highPassR;
            break;
        }

        default:
            variMuEnvelopes (chunk, [l, r] (int i)
                             { return peakOf (l[i], r[i]); });
            break;
    }

    rmsSum = sum;
    rmsIndex = index;
}

BlockSummary CompressorEngine::processBlock (float* left, float* right, int numSamples) noexcept QUILLMAR_NONBLOCKING
{
    BlockSummary summary;
    Chunk chunk;

    for (int start = 0; start < numSamples; start += Chunk::capacity)
    {
        chunk.left = left + start;
        chunk.right = right + start;
        chunk.count = std::min (Chunk::capacity, numSamples - start);
        const auto count = chunk.count;

        // The input peak, then the smoothed gains.
        summary.inputPeak = largestMagnitude (chunk.left, chunk.right, chunk.value, count, summary.inputPeak);
        applySmoothedGain (chunk.left, chunk.right, chunk.gainedLeft, chunk.gainedRight, count, inputGainCurrent,
                           inputGainTarget, smoothingCoef);
        smoothedGains (chunk.makeup, count, makeupCurrent, makeupTarget, smoothingCoef);

        // Detector values, envelopes and levels (Vari-Mu: in one loop), then
        // the gain computer and the gain, each in a loop of its own.
        const auto variMu = detectorMode == DetectorModes::variMu;

        if (variMu)
        {
            variMuChunk (chunk);
        }
        else
        {
            computeDetectorValues (chunk);
            computeEnvelopes (chunk);
            levelsInDb (chunk.envelope, chunk.levelDb, count);
        }

        gainsAndOutputs (chunk.levelDb, variMu ? chunk.ratioInForce : nullptr, ratio, thresholdDb, kneeDb,
                         chunk.gainedLeft, chunk.gainedRight,
                         chunk.makeup, chunk.gainChange, chunk.outLeft, chunk.outRight, count);

        // A mono channel passed as both gets the same value twice.
        std::copy (chunk.outRight, chunk.outRight + count, chunk.right);
        std::copy (chunk.outLeft, chunk.outLeft + count, chunk.left);

        for (int i = 0; i < count; ++i)
            chunk.value[i] = peakOf (chunk.outLeft[i], chunk.outRight[i]);

        summary.minGainChange = extremeOf (chunk.gainChange, count, summary.minGainChange, smaller);
        summary.outputPeak = extremeOf (chunk.value, count, summary.outputPeak, larger);
    }

    return summary;
}
