#pragma once

// The kernels of a sample's gain side: the input as the engine takes it, the
// gain smoothing, the level of an envelope, the soft-knee gain computer and the
// gain it gives. processSample (EngineSamplePath.cpp) and the block path
// (EngineBlockPath.cpp) both run exactly these, so the two give the same
// results bit for bit. Every kernel is forced inline: the block path's loops
// over them must see the arithmetic to vectorise it. Private to the engine.

#include "core/CompressorModel.h"
#include "core/FaithfulMath.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace EngineKernels
{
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

// One step of the 5 ms gain smoothing.
forcedinline float smoothingStep (float current, float target, float coefficient) noexcept
{
    return (target - current) * coefficient + current;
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
    return e > CompressorModel::silenceAmplitude ? db : CompressorModel::silenceLevelDb;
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

// The linear gain of the gain change g: 10^0 is exactly 1, so below the knee
// the power is not needed (in the block path it is formed and not used).
forcedinline float gainOfChangeOrUnity (float g) noexcept
{
    return g == 0.0f ? 1.0f : gainOfChange (g);
}
} // namespace EngineKernels
