#include "core/CompressorEngine.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
// Levels at or below this amplitude count as silence.
constexpr float silenceAmplitude = 1.0e-6f;

// exp (-1 / (t ms at fs)): the per-sample coefficient of a one-pole with the
// time constant t. Computed in float, as every coefficient of the engine.
float onePoleCoefficient (float ms, float fs) noexcept
{
    return std::exp (-1.0f / (ms * 0.001f * fs));
}

// env = (1 - c) * x + c * env
float onePoleStep (float env, float x, float c) noexcept
{
    return (1.0f - c) * x + c * env;
}

float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db * 0.05f);
}

// The all-pass coefficients of the two Hilbert chains; they do not depend on
// the sample rate.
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

// The high shelf of the K-weighting (+4 dB above about 1.7 kHz) at the rate f.
void designShelf (Biquad& biquad, float f) noexcept
{
    const auto A = std::pow (10.0f, 0.0999960974f);
    const auto w = 10568.1572f / f;
    const auto c = std::cos (w);
    const auto s = std::sin (w);
    const auto k = s / 1.41435051f * 2.0f * std::sqrt (A);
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
    const auto w = 239.612244f / f;
    const auto c = std::cos (w);
    const auto alpha = std::sin (w) / 1.0006541f;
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

CompressorEngine::CompressorEngine() noexcept
{
    updateMakeup();
}

float CompressorEngine::computeGainChange (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept
{
    const auto over = levelDb - thresholdDb;
    const auto slope = 1.0f / ratio - 1.0f;

    if (! (kneeDb > 0.0f))
        return over > 0.0f ? slope * over : 0.0f;

    const auto halfKnee = kneeDb * 0.5f;

    if (over < -halfKnee)
        return 0.0f;

    if (over > halfKnee)
        return slope * over;

    const auto inKnee = over + halfKnee;
    return inKnee * inKnee * slope / (kneeDb + kneeDb);
}

void CompressorEngine::prepare (double newSampleRate) noexcept
{
    setSampleRate (newSampleRate);
    smoothingCoef = 1.0f - std::exp (-1.0f / (static_cast<float> (newSampleRate) * 0.005f));
    reset();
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
              : window >= 1.0                                   ? static_cast<int> (window)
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
    variMuCurrentRatio = 1.5f;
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
    attackMs = ms;
    attackCoef = onePoleCoefficient (ms, static_cast<float> (sampleRate));
}

void CompressorEngine::setRelease (float ms) noexcept
{
    releaseMs = ms;
    const auto fs = static_cast<float> (sampleRate);
    releaseCoef = onePoleCoefficient (ms, fs);
    optoFastReleaseCoef = releaseCoef;
    optoSlowReleaseCoef = std::exp (-1.0f / (ms * 8.0f * 0.001f * fs));
}

void CompressorEngine::setInputGain (float db) noexcept
{
    inputGainTarget = dbToGain (db);
}

void CompressorEngine::setDetectorMode (int mode) noexcept
{
    if (mode == detectorMode)
        return;

    const auto e = currentEnvelope();
    detectorMode = mode;

    switch (mode)
    {
        case 1: optoFast = optoSlow = e; break;
        case 2: envFet = e; break;
        case 3: envVariMu = e; break;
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
        case 1:
            clearState (hilbertL);
            clearState (hilbertR);
            break;

        case 3:
            clearState (kShelfL);
            clearState (kShelfR);
            clearState (kHighPassL);
            clearState (kHighPassR);
            prefillRmsWindow (currentEnvelope());
            break;

        case 2:
            prefillRmsWindow (currentEnvelope());
            break;

        default:
            break;
    }
}

void CompressorEngine::updateMakeup() noexcept
{
    autoMakeupDb = -computeGainChange (thresholdDb + 6.0f, thresholdDb, ratio, kneeDb);
    makeupTarget = dbToGain ((autoMakeup ? autoMakeupDb : 0.0f) + makeupDb);
}

float CompressorEngine::processSample (float& left, float& right) noexcept
{
    inputGainCurrent = (inputGainTarget - inputGainCurrent) * smoothingCoef + inputGainCurrent;
    makeupCurrent = (makeupTarget - makeupCurrent) * smoothingCoef + makeupCurrent;

    const auto l = inputGainCurrent * left;
    const auto r = inputGainCurrent * right;

    const auto e = detect (l, r);
    const auto levelDb = e > silenceAmplitude ? 20.0f * std::log10 (e) : -120.0f;
    const auto g = computeGainChange (levelDb, thresholdDb, effectiveRatio (ratio), kneeDb);

    // 10^0 is exactly 1: below the knee the power is not needed.
    const auto G = g == 0.0f ? 1.0f : dbToGain (g);
    left = G * l * makeupCurrent;
    right = G * r * makeupCurrent;
    return g;
}

float CompressorEngine::detect (float l, float r) noexcept
{
    float v;

    switch (detectionType)
    {
        case 1:
            v = std::max (hilbertEnvelope (hilbertL, l), hilbertEnvelope (hilbertR, r));
            break;

        case 2:
            v = rmsWindow (std::max (std::abs (l), std::abs (r)));
            break;

        case 3:
        {
            const auto yl = kHighPassL.process (kShelfL.process (l));
            const auto yr = kHighPassR.process (kShelfR.process (r));
            v = rmsWindow (std::max (std::abs (yl), std::abs (yr)));
            break;
        }

        default:
            v = std::max (std::abs (l), std::abs (r));
            break;
    }

    return updateEnvelope (v);
}

float CompressorEngine::updateEnvelope (float x) noexcept
{
    switch (detectorMode)
    {
        case 1:
            optoFast = x > optoFast ? onePoleStep (optoFast, x, attackCoef) : optoFast * optoFastReleaseCoef;
            optoSlow = x > optoSlow ? onePoleStep (optoSlow, x, attackCoef) : optoSlow * optoSlowReleaseCoef;
            return 0.4f * optoFast + 0.6f * optoSlow;

        case 2:
        {
            const auto s = (x * 0.08f + 1.0f) * x;
            envFet = onePoleStep (envFet, s, s > envFet ? attackCoef : releaseCoef);
            return envFet;
        }

        case 3:
        {
            const auto s = (x * 0.04f + 1.0f) * x;
            const auto d = envVariMu > silenceAmplitude ? 20.0f * std::log10 (envVariMu) : -100.0f;
            const auto t = std::min (std::max (d - variMuThreshold, 0.0f) / 24.0f, 1.0f);
            const auto k = 1.0f - (t * 0.75f + 0.25f);
            variMuCurrentRatio = (variMuRatio - 1.5f) * t + 1.5f;
            const auto c = s > envVariMu ? attackCoef : releaseCoef;
            const auto slowed = (1.0f - c) * k + c;
            envVariMu = onePoleStep (envVariMu, s, slowed);
            return envVariMu;
        }

        default:
            envPrecise = onePoleStep (envPrecise, x, x > envPrecise ? attackCoef : releaseCoef);
            return envPrecise;
    }
}

float CompressorEngine::rmsWindow (float x) noexcept
{
    const auto q = x * x;
    rmsSum += static_cast<double> (q - rmsRing[rmsIndex]);
    rmsRing[rmsIndex] = q;

    if (++rmsIndex >= rmsLength)
        rmsIndex = 0;

    // The running sum can drift a little below zero through rounding.
    const auto mean = std::max (static_cast<float> (rmsSum) / static_cast<float> (rmsLength), 0.0f);
    return std::sqrt (mean);
}

float CompressorEngine::currentEnvelope() const noexcept
{
    switch (detectorMode)
    {
        case 1: return 0.4f * optoFast + 0.6f * optoSlow;
        case 2: return envFet;
        case 3: return envVariMu;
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
    return detectorMode == 3 ? variMuCurrentRatio : ratioSetting;
}

float CompressorEngine::detectMono (float x) noexcept
{
    return updateEnvelope (detectionType == 2 ? rmsWindow (x) : x);
}
