#pragma once

#include "core/AnalyticDetector.h"
#include "core/DetectorChoices.h"
#include "core/KWeighting.h"
#include "core/Nonblocking.h"

// The stereo-linked feed-forward compressor that QuillmarProcessor runs over
// every block (processBlock, which gives exactly what processSample gives
// sample by sample).
//
// One detector value is formed from both channels by the detection type
// (DetectionTypes: Peak, Analytic, RMS, Loudness), smoothed into an envelope
// by the detector mode (DetectorModes: Precise, Opto, FET, Vari-Mu), turned
// into a gain change by the soft-knee gain computer and applied to both
// channels with a smoothed input gain and a smoothed makeup. An input sample
// that is not finite, or lies beyond +300 dBFS, is silence to the detector
// and comes out as 0, so it cannot leave a state broken.
//
// The engine is a plain record: its owner writes the settings directly and
// calls the operations below. It has no locks and no atomics; every call comes
// from the one thread that owns it at that moment (the audio thread while
// blocks run, the host's thread in prepareToPlay). Nothing allocates after
// construction.
//
// Where the code lies: the settings and the operations that set the engine up
// in CompressorEngine.cpp; processSample and the per-sample detection in
// EngineSamplePath.cpp; processBlock and its stages in EngineBlockPath.cpp.
// Both paths run one set of kernels per step (GainKernels.h, DetectorKernels.h,
// RmsWindow.h, KWeighting.h, AnalyticDetector.h and its four-lane version
// AnalyticLanes.h).

// The static soft-knee gain computer: the gain change in dB (0 or below for
// ratios of 1 or more) for an input level in dB, threshold in dB, ratio and
// knee width in dB. No state, any thread: the engine, its automatic makeup and
// the editor's transfer curve and operating point all use this one function.
[[nodiscard]] float computeGainChange (float levelDb, float thresholdDb, float ratio, float kneeDb) noexcept;

// What a block did, for the processor's meters.
struct BlockSummary final
{
    float inputPeak = 0.0f;     // largest max(|L|, |R|) of the raw input (unusable samples as 0)
    float outputPeak = 0.0f;    // largest max(|L|, |R|) of the processed output
    float minGainChange = 0.0f; // smallest gain change in dB, 0 when none was below 0
};

namespace EngineKernels
{
struct BlockChunk;
}

struct CompressorEngine final
{
    // Room for the 20 ms RMS window at every rate up to 999.95 kHz, far above
    // any host's rate; the window is 19999 values at most.
    static constexpr int rmsCapacity = 20000;

    CompressorEngine() noexcept;

    // Host's thread, while no block runs: sets the rate, the rate-dependent
    // coefficients and the 5 ms gain smoothing, clears all state (once, through
    // setSampleRate) and snaps the smoothed gains to their targets.
    void prepare (double newSampleRate) noexcept;
    // Clears every detector state and snaps the smoothed gains to their targets.
    void resetAndSnap() noexcept;

    void setSampleRate (double newSampleRate) noexcept;
    // Clears the detector, filter and window states; keeps every setting and
    // coefficient. Vari-Mu restarts at the ratio 1.5.
    void reset() noexcept;
    // The setters below bound what they are given to the range of the
    // parameter it comes from (ParameterRanges.h), and a NaN becomes that
    // parameter's default: whatever a host, a preset or a saved state hands
    // over, no setting turns into a gain, a time constant or a knee that is
    // not finite. The fields stay writable for tests of the algorithms.
    void setAttack (float ms) noexcept;
    void setRelease (float ms) noexcept;
    void setInputGain (float db) noexcept;
    // Threshold and ratio set Vari-Mu's copies too. These five run
    // updateMakeup.
    void setThreshold (float db) noexcept;
    void setRatio (float newRatio) noexcept;
    void setKnee (float db) noexcept;
    void setMakeup (float db) noexcept;
    void setAutoMakeup (bool on) noexcept;
    // Switching the mode or the type carries the current envelope over, so
    // the gain reduction continues without a jump.
    void setDetectorMode (int mode) noexcept;
    void setDetectionType (int type) noexcept;
    // Recomputes the automatic makeup and the makeup target; run after every
    // change of threshold, ratio, knee, makeup or the automatic-makeup switch.
    void updateMakeup() noexcept;

    // Audio thread: compresses one stereo-linked sample pair in place and
    // returns the gain change in dB applied to it. An unusable sample (see
    // above) is detected as silence and written as 0.
    float processSample (float& left, float& right) noexcept QUILLMAR_NONBLOCKING;

    // Audio thread: processSample over numSamples pairs, in place, with the
    // same results bit for bit, and the block's peaks (an unusable input
    // sample counts as silence) and smallest gain change. left and right may
    // be the same channel (mono: every sample is processed as both channels).
    // Works in chunks: the detector and the envelope run first (they never
    // depend on the gain applied), then the level, the gain computer and the
    // gain, so the logarithm and the power per sample run in loops of their
    // own that vectorise. Vari-Mu's envelope needs the level of the one
    // before: its loop forms the level with the envelope and runs the
    // detection beside that chain.
    BlockSummary processBlock (float* left, float* right, int numSamples) noexcept QUILLMAR_NONBLOCKING;

    // Audio thread: the envelope after detecting this pair.
    float detect (float l, float r) noexcept;
    // Advances the envelope of the current mode by one sample and returns it.
    float updateEnvelope (float x) noexcept;
    // The running RMS over the last rmsLength values, x included.
    float rmsWindow (float x) noexcept;
    // The envelope of the current mode, without advancing it.
    [[nodiscard]] float currentEnvelope() const noexcept;
    // Fills the window with e squared, so that it holds the level e.
    void prefillRmsWindow (float e) noexcept;
    // The ratio in force: Vari-Mu's program-dependent ratio, else the setting.
    // The one place that knows which: the gain computer of processSample, the
    // processor's ratio meter (and through it the editor's) all ask here.
    // Defined here so that every caller inlines the choice (the engine's own
    // files are built with other floating-point options, which keep the
    // optimiser from inlining across).
    [[nodiscard]] float effectiveRatio (float ratioSetting) const noexcept
    {
        return detectorMode == DetectorModes::variMu ? variMuCurrentRatio : ratioSetting;
    }
    // Single-value detection without the K-weighting and Hilbert filters.
    float detectMono (float x) noexcept;

    Biquad kShelfL, kShelfR, kHighPassL, kHighPassR;
    HilbertPair hilbertL, hilbertR;

    double sampleRate = 44100.0;
    int detectorMode = DetectorModes::precise; // an index of DetectorModes
    int detectionType = DetectionTypes::peak;  // an index of DetectionTypes
    float attackMs = 10.0f;
    float releaseMs = 150.0f;
    float attackCoef = 0.0f;
    float releaseCoef = 0.0f;
    float envPrecise = 0.0f, envFet = 0.0f, envVariMu = 0.0f;
    float variMuRatio = 4.0f;
    float variMuCurrentRatio = 4.0f;
    float variMuThreshold = -20.0f;
    float rmsRing[rmsCapacity] {};
    int rmsIndex = 0;
    int rmsLength = 882;
    double rmsSum = 0.0;
    float optoFast = 0.0f, optoSlow = 0.0f;
    float optoFastReleaseCoef = 0.0f, optoSlowReleaseCoef = 0.0f;
    float thresholdDb = -20.0f;
    float ratio = 4.0f;
    float kneeDb = 6.0f;
    bool autoMakeup = false;
    float makeupDb = 0.0f;
    float inputGainTarget = 1.0f;
    float makeupTarget = 1.0f;
    float inputGainCurrent = 1.0f;
    float makeupCurrent = 1.0f;
    float smoothingCoef = 0.0f;
    float autoMakeupDb = 4.5f;

private:
    // The detector value of this pair by detectionType, before the envelope.
    float detectorValue (float l, float r) noexcept;

    // The stages of processBlock that work on the engine's own state, on the
    // working set of one chunk that they share; all defined next to
    // processBlock (EngineBlockPath.cpp).
    using Chunk = EngineKernels::BlockChunk;
    // The detector value of each pair of the chunk, by detection type.
    void computeDetectorValues (Chunk& chunk) noexcept;
    // The envelopes of the chunk, for every mode but Vari-Mu.
    void computeEnvelopes (Chunk& chunk) noexcept;
    // Vari-Mu's detection, envelope, ratio in force and level of the chunk,
    // in one loop.
    void variMuChunk (Chunk& chunk) noexcept;
    template <typename DetectorValueOf>
    void variMuEnvelopes (Chunk& chunk, DetectorValueOf&& detectorValueOf) noexcept;
};
