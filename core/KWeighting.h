#pragma once

// The K-weighting filter of the Loudness detection: the biquad it is built
// from and the design of its two stages (the high shelf and the high-pass of
// loudness measurement) at the rate in use. The engine keeps one shelf and one
// high-pass per channel and runs them through kWeightedPeak
// (DetectorKernels.h). Plain types without the framework, so that the engine's
// header stays light for the layers that only read its fields.

// One biquad in transposed direct form II; a0 is normalised to 1. A default
// biquad passes its input through unchanged.
struct Biquad final
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float z1 = 0.0f, z2 = 0.0f;

    // Audio thread: filters one sample.
    float process (float x) noexcept
    {
        const auto y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// Clears the filter's state and keeps its coefficients.
inline void clearState (Biquad& biquad) noexcept
{
    biquad.z1 = biquad.z2 = 0.0f;
}

// The high shelf of the K-weighting (+4 dB above about 1.7 kHz) and its
// high-pass (about 38 Hz), designed for the sample rate in Hz. Any thread that
// owns the biquad; the engine designs them whenever its rate is set.
void designKWeightingShelf (Biquad& biquad, float sampleRate) noexcept;
void designKWeightingHighPass (Biquad& biquad, float sampleRate) noexcept;
