// The compressor engine one sample at a time: processSample and the detection
// it runs (the detector value by type, the envelope by mode, the RMS window),
// with the envelope queries that switching modes and types relies on. Every
// step is a kernel the block path (EngineBlockPath.cpp) runs too, so the two
// paths give the same results bit for bit.
#include "core/CompressorEngine.h"

#include "core/DetectorChoices.h"
#include "core/DetectorKernels.h"
#include "core/GainKernels.h"
#include "core/RmsWindow.h"

#include <algorithm>

using namespace EngineKernels;

// Rewrites both channels in place and returns the gain change in dB, without the makeup gain. One
// envelope serves both channels, so they get the same gain and the stereo balance holds.
float CompressorEngine::processSample (float& left, float& right) noexcept QUILLMAR_NONBLOCKING
{
    inputGainCurrent = smoothingStep (inputGainCurrent, inputGainTarget, smoothingCoef);
    makeupCurrent = smoothingStep (makeupCurrent, makeupTarget, smoothingCoef);

    // The input is screened before the gain multiplies it, so a NaN becomes 0 before detect can
    // store it in any state.
    const auto l = inputGainCurrent * usableInput (left);
    const auto r = inputGainCurrent * usableInput (right);

    const auto e = detect (l, r);
    // For e = 0 this logarithm means nothing; gainComputerLevel then discards it for the silence
    // level.
    const auto db = detectorMode == DetectorModes::variMu ? amplitudeToDbLowLatency (e) : amplitudeToDb (e);
    const auto g = gainChange (gainComputerLevel (e, db), thresholdDb, effectiveRatio (ratio), kneeDb);

    // With a hard knee, an effective ratio of 4 and a level 12 dB over the threshold, g is (1/4 -
    // 1) * 12 = -9 dB and G about 0.355.
    const auto G = gainOfChangeOrUnity (g);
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
            // The window runs over the louder channel's peak, not over each channel; loudness
            // shares this same ring.
            return rmsWindow (peakOf (l, r));

        case DetectionTypes::loudness:
            return rmsWindow (kWeightedPeak ({ kShelfL, kShelfR, kHighPassL, kHighPassR }, l, r));

        default:
            return peakOf (l, r);
    }
}

// Advances the state of the current mode only; the other modes' envelopes keep their last values.
float CompressorEngine::updateEnvelope (float x) noexcept
{
    const AttackRelease coefficients { attackCoef, releaseCoef };

    switch (detectorMode)
    {
        case DetectorModes::opto:
            return optoStep ({ optoFast, optoSlow }, x, { attackCoef, optoFastReleaseCoef, optoSlowReleaseCoef });

        case DetectorModes::fet:
            return fetStep (envFet, x, coefficients);

        case DetectorModes::variMu:
        {
            float levelBefore;
            variMuCurrentRatio = variMuStep (envVariMu, x, variMuSettings (variMuThreshold, variMuRatio, coefficients),
                                             levelBefore);
            return envVariMu;
        }

        default:
            return preciseStep (envPrecise, x, coefficients);
    }
}

float CompressorEngine::rmsWindow (float x) noexcept
{
    RunningRms window { rmsRing, rmsLength, rmsSum, rmsIndex };
    const auto rms = window.step (x);
    // The sum and index go back to the members, so the next sample continues from here.
    rmsSum = window.sum;
    rmsIndex = window.index;
    return rms;
}

float CompressorEngine::currentEnvelope() const noexcept
{
    switch (detectorMode)
    {
        case DetectorModes::opto: return CompressorModel::optoFastWeight * optoFast + CompressorModel::optoSlowWeight * optoSlow;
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

float CompressorEngine::detectMono (float x) noexcept
{
    // Types other than rms pass x straight to the envelope, with no Hilbert or K-weighting filter
    // run here.
    return updateEnvelope (detectionType == DetectionTypes::rms ? rmsWindow (x) : x);
}
