// The compressor engine a block at a time: processBlock, its working set of
// one chunk and the stages it runs over a chunk.
//
// The block path computes exactly what processSample computes, with the same
// kernels (GainKernels.h, DetectorKernels.h, RmsWindow.h, and AnalyticLanes.h
// for the Analytic detection), but runs each stage of a chunk of at most 256
// samples as its own loop over local copies of the state it needs: nothing
// written inside a loop can alias the state, so the state stays in registers,
// and the stages without recursion (peaks, levels, gain computer, gain) have
// no dependency chain from sample to sample. The stages are forced inline:
// called as functions, their arrays and state would escape and the loops
// would lose that freedom.
#include "core/CompressorEngine.h"

#include "core/AnalyticLanes.h"
#include "core/DetectorChoices.h"
#include "core/DetectorKernels.h"
#include "core/GainKernels.h"
#include "core/RmsWindow.h"

#include <algorithm>

using namespace EngineKernels;

// The working set of one chunk: where it lies in the caller's channels and
// what each stage leaves for the next.
struct EngineKernels::BlockChunk final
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

// The largest max(|l|, |r|) of the chunk's raw input, starting from peak;
// the chunk's values hold the pairs' peaks afterwards. A sample the engine
// takes as silence counts as silence here too, so the input meter never
// shows an infinity or a level no signal has.
forcedinline float largestMagnitude (BlockChunk& chunk, float peak) noexcept
{
    const auto* l = chunk.left;
    const auto* r = chunk.right;
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.value[i] = peakOf (usableInput (l[i]), usableInput (r[i]));

    return extremeOf (chunk.value, count, peak, larger);
}

// A smoothed gain as a stage steps it: the engine's current value, which the
// stage advances, its target and the coefficient of the smoothing.
struct SmoothedGain final
{
    float& current;
    float target;
    float coefficient;
};

// The smoothed input gain applied to the chunk's raw input, advanced by one
// step per pair. A gain whose next step leaves it unchanged stays unchanged
// for every later step with the same target, so a settled gain is not stepped
// sample by sample.
forcedinline void applySmoothedGain (BlockChunk& chunk, SmoothedGain gain) noexcept
{
    const auto* inLeft = chunk.left;
    const auto* inRight = chunk.right;
    const auto count = chunk.count;
    const auto target = gain.target;
    const auto coefficient = gain.coefficient;
    auto g = gain.current;

    if (smoothingStep (g, target, coefficient) == g)
    {
        for (int i = 0; i < count; ++i)
        {
            chunk.gainedLeft[i] = g * usableInput (inLeft[i]);
            chunk.gainedRight[i] = g * usableInput (inRight[i]);
        }
    }
    else
    {
        for (int i = 0; i < count; ++i)
        {
            g = smoothingStep (g, target, coefficient);
            chunk.gainedLeft[i] = g * usableInput (inLeft[i]);
            chunk.gainedRight[i] = g * usableInput (inRight[i]);
        }
    }

    gain.current = g;
}

// The smoothed makeup gain of each sample of the chunk, with the same
// shortcut for a settled gain.
forcedinline void smoothedMakeup (BlockChunk& chunk, SmoothedGain gain) noexcept
{
    const auto count = chunk.count;
    const auto target = gain.target;
    const auto coefficient = gain.coefficient;
    auto g = gain.current;

    if (smoothingStep (g, target, coefficient) == g)
    {
        std::fill (chunk.makeup, chunk.makeup + count, g);
    }
    else
    {
        for (int i = 0; i < count; ++i)
            chunk.makeup[i] = g = smoothingStep (g, target, coefficient);
    }

    gain.current = g;
}

// Peak detection: peakOf each pair.
forcedinline void peakValues (BlockChunk& chunk) noexcept
{
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.value[i] = peakOf (chunk.gainedLeft[i], chunk.gainedRight[i]);
}

// Analytic detection: hilbertEnvelope of both channels, the larger per pair,
// four lanes wide.
forcedinline void analyticValues (HilbertPair& pairLeft, HilbertPair& pairRight, BlockChunk& chunk) noexcept
{
    AnalyticLanes analytic (pairLeft, pairRight);
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.value[i] = analytic.step (chunk.gainedLeft[i], chunk.gainedRight[i]);

    analytic.store();
}

// The K-weighted peak of the Loudness detection, with the filters run on
// local copies.
forcedinline void kWeightedValues (const KWeightingFilters& filters, BlockChunk& chunk) noexcept
{
    auto shelfL = filters.shelfLeft, shelfR = filters.shelfRight;
    auto highPassL = filters.highPassLeft, highPassR = filters.highPassRight;
    const KWeightingFilters local { shelfL, shelfR, highPassL, highPassR };
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.value[i] = kWeightedPeak (local, chunk.gainedLeft[i], chunk.gainedRight[i]);

    filters.shelfLeft = shelfL;
    filters.shelfRight = shelfR;
    filters.highPassLeft = highPassL;
    filters.highPassRight = highPassR;
}

// The running RMS of the chunk's values, in place, through the engine's
// window, whose sum and index stay in registers while the loop runs.
forcedinline void runningRms (CompressorEngine& engine, BlockChunk& chunk) noexcept
{
    RunningRms window { engine.rmsRing, engine.rmsLength, engine.rmsSum, engine.rmsIndex };
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.value[i] = window.step (chunk.value[i]);

    engine.rmsSum = window.sum;
    engine.rmsIndex = window.index;
}

// The envelope of each value of the chunk by a mode's step, on a local copy
// of the state: step (env, value) advances env and returns it.
template <typename Step>
forcedinline void envelopesBy (float& state, BlockChunk& chunk, Step step) noexcept
{
    auto env = state;
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.envelope[i] = step (env, chunk.value[i]);

    state = env;
}

// Precise's or FET's envelopes of the chunk, by the engine's mode, with the
// choice between attack and release made as Choose makes it.
template <typename Choose>
forcedinline void attackReleaseEnvelopes (CompressorEngine& engine, AttackRelease coefficients, BlockChunk& chunk) noexcept
{
    if (engine.detectorMode == DetectorModes::fet)
        envelopesBy (engine.envFet, chunk, [coefficients] (float& env, float x)
                     { return fetStep<Choose> (env, x, coefficients); });
    else
        envelopesBy (engine.envPrecise, chunk, [coefficients] (float& env, float x)
                     { return preciseStep<Choose> (env, x, coefficients); });
}

// Opto's two envelopes of the chunk, on local copies of their states.
forcedinline void optoEnvelopes (OptoEnvelopes state, const OptoCoefficients& coefficients, BlockChunk& chunk) noexcept
{
    auto fast = state.fast, slow = state.slow;
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.envelope[i] = optoStep ({ fast, slow }, chunk.value[i], coefficients);

    state.fast = fast;
    state.slow = slow;
}

// The level in dB of each envelope value, as processSample computes it. A
// loop of its own so the logarithms run without waiting for anything.
forcedinline void levelsInDb (BlockChunk& chunk) noexcept
{
    const auto count = chunk.count;

    for (int i = 0; i < count; ++i)
        chunk.levelDb[i] = gainComputerLevel (chunk.envelope[i], amplitudeToDb (chunk.envelope[i]));
}

// The settings of the gain computer that hold for a whole block.
struct GainComputerSettings final
{
    float thresholdDb, ratio, kneeDb;
};

// The gain computer, the gain and the output of the chunk, as processSample
// computes them, each in a loop of its own without a dependency from sample
// to sample (so that they vectorise): the gain change of each level, its
// linear gain (10^0 is exactly 1, the power is formed and not used), the
// output pair. With ratioPerSample (Vari-Mu) the chunk's ratioInForce holds
// the ratio of each sample; otherwise the set ratio holds for all.
forcedinline void gainsAndOutputs (BlockChunk& chunk, GainComputerSettings settings, bool ratioPerSample) noexcept
{
    const auto count = chunk.count;
    const auto threshold = settings.thresholdDb;
    const auto knee = settings.kneeDb;

    if (ratioPerSample)
    {
        for (int i = 0; i < count; ++i)
            chunk.gainChange[i] = gainChange (chunk.levelDb[i], threshold, chunk.ratioInForce[i], knee);
    }
    else
    {
        const auto ratio = settings.ratio;

        for (int i = 0; i < count; ++i)
            chunk.gainChange[i] = gainChange (chunk.levelDb[i], threshold, ratio, knee);
    }

    for (int i = 0; i < count; ++i)
    {
        const auto G = gainOfChangeOrUnity (chunk.gainChange[i]);
        chunk.outLeft[i] = G * chunk.gainedLeft[i] * chunk.makeup[i];
        chunk.outRight[i] = G * chunk.gainedRight[i] * chunk.makeup[i];
    }
}
} // namespace

// The detector value of each pair of the chunk, by detection type, as
// detectorValue computes it.
forcedinline void CompressorEngine::computeDetectorValues (BlockChunk& chunk) noexcept
{
    switch (detectionType)
    {
        case DetectionTypes::analytic:
            analyticValues (hilbertL, hilbertR, chunk);
            break;

        case DetectionTypes::rms:
            peakValues (chunk);
            runningRms (*this, chunk);
            break;

        case DetectionTypes::loudness:
            kWeightedValues ({ kShelfL, kShelfR, kHighPassL, kHighPassR }, chunk);
            runningRms (*this, chunk);
            break;

        default:
            peakValues (chunk);
            break;
    }
}

// The envelope of each detector value of the chunk for the modes other than
// Vari-Mu (their ratio in force is the setting).
forcedinline void CompressorEngine::computeEnvelopes (BlockChunk& chunk) noexcept
{
    switch (detectorMode)
    {
        case DetectorModes::opto:
            optoEnvelopes ({ optoFast, optoSlow }, { attackCoef, optoFastReleaseCoef, optoSlowReleaseCoef }, chunk);
            break;

        // Precise and FET choose attack or release without a branch for the
        // Peak detection's values, which jump from sample to sample, and with
        // one for the smoother values of the other detections (ChooseByMask).
        default:
            if (detectionType == DetectionTypes::peak)
                attackReleaseEnvelopes<ChooseByMask> (*this, { attackCoef, releaseCoef }, chunk);
            else
                attackReleaseEnvelopes<ChooseByBranch> (*this, { attackCoef, releaseCoef }, chunk);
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
forcedinline void CompressorEngine::variMuEnvelopes (BlockChunk& chunk, DetectorValueOf&& detectorValueOf) noexcept
{
    auto env = envVariMu, currentRatio = variMuCurrentRatio;
    const auto settings = variMuSettings (variMuThreshold, variMuRatio, { attackCoef, releaseCoef });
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
forcedinline void CompressorEngine::variMuChunk (BlockChunk& chunk) noexcept
{
    const auto* l = chunk.gainedLeft;
    const auto* r = chunk.gainedRight;
    RunningRms window { rmsRing, rmsLength, rmsSum, rmsIndex };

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
                             { return window.step (peakOf (l[i], r[i])); });
            break;

        case DetectionTypes::loudness:
        {
            auto shelfL = kShelfL, shelfR = kShelfR, highPassL = kHighPassL, highPassR = kHighPassR;
            const KWeightingFilters filters { shelfL, shelfR, highPassL, highPassR };
            variMuEnvelopes (chunk, [&] (int i)
                             { return window.step (kWeightedPeak (filters, l[i], r[i])); });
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

    rmsSum = window.sum;
    rmsIndex = window.index;
}

BlockSummary CompressorEngine::processBlock (float* left, float* right, int numSamples) noexcept QUILLMAR_NONBLOCKING
{
    BlockSummary summary;
    BlockChunk chunk;

    for (int start = 0; start < numSamples; start += BlockChunk::capacity)
    {
        chunk.left = left + start;
        chunk.right = right + start;
        chunk.count = std::min (BlockChunk::capacity, numSamples - start);
        const auto count = chunk.count;

        // The input peak, then the smoothed gains.
        summary.inputPeak = largestMagnitude (chunk, summary.inputPeak);
        applySmoothedGain (chunk, { inputGainCurrent, inputGainTarget, smoothingCoef });
        smoothedMakeup (chunk, { makeupCurrent, makeupTarget, smoothingCoef });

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
            levelsInDb (chunk);
        }

        gainsAndOutputs (chunk, { thresholdDb, ratio, kneeDb }, variMu);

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
