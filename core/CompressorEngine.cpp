// The compressor engine's settings: construction, preparing for a rate,
// clearing the state, the setters with their bounds, switching the detector
// mode and the detection type, and the automatic makeup. None of it runs per
// sample; what does is in EngineSamplePath.cpp and EngineBlockPath.cpp.
#include "core/CompressorEngine.h"

#include "core/CompressorModel.h"
#include "core/DetectorChoices.h"
#include "core/GainKernels.h"
#include "core/ParameterRanges.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace CompressorModel;

namespace
{
// exp (-1 / (t ms at fs)): the per-sample coefficient of a one-pole with the
// time constant t. Computed in float, as every coefficient of the engine.
float onePoleCoefficient (float ms, float fs) noexcept
{
    return std::exp (-1.0f / (ms * 0.001f * fs));
}

// A setting in dB as a linear gain (the input gain and the makeup, whenever
// they change).
float dbToGain (float db) noexcept
{
    return std::pow (10.0f, db * 0.05f);
}
} // namespace

float computeGainChange (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept
{
    return EngineKernels::gainChange (levelDb, thresholdDb, ratio, kneeDb);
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

    setHilbertCoefficients (hilbertL);
    setHilbertCoefficients (hilbertR);

    const auto f = static_cast<float> (newSampleRate);
    designKWeightingShelf (kShelfL, f);
    designKWeightingShelf (kShelfR, f);
    designKWeightingHighPass (kHighPassL, f);
    designKWeightingHighPass (kHighPassR, f);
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
