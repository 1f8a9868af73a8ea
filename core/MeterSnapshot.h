#pragma once

#include <atomic>
#include <cmath>

// The five meter values the processor publishes at the end of every block.
//
// Written by the audio thread once per block, read by the editor's timer on
// the message thread without a lock. Each field is its own relaxed atomic
// float: a reader sees the old or the new value of each field, never a torn
// one, but the five are not published together, so a reader may see fields of
// two different blocks.
struct MeterSnapshot final
{
    std::atomic<float> inputLevelDb { -100.0f };    // peak of the block's input after the input gain, dB
    std::atomic<float> gainReductionDb { 0.0f };    // smallest gain change of the block, dB, never above 0
    std::atomic<float> outputLevelDb { -100.0f };   // peak of the block's processed output, dB
    std::atomic<float> detectorLevelDb { -100.0f }; // the detector envelope at the end of the block, dB
    std::atomic<float> displayRatio { 1.5f };       // the ratio in force at the end of the block

    static_assert (std::atomic<float>::is_always_lock_free, "meter fields must be lock-free");
};

// The meter conversion from an amplitude to dB: 20 log10 (x) above 1e-6, and
// -100 at or below it (also for NaN). Any thread; allocates nothing.
[[nodiscard]] inline float gainToDb (float x) noexcept
{
    return x > 1.0e-6f ? 20.0f * std::log10 (x) : -100.0f;
}
