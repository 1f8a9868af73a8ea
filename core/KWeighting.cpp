// The design of the K-weighting's two stages. They are designed by the usual
// bilinear-transform audio-EQ formulas at the rate in use, so the Loudness
// detection weighs the spectrum alike at every rate a host runs.
#include "core/KWeighting.h"

#include <cmath>

// The analogue prototypes' values are those that reproduce the measurement
// standard's published 48 kHz coefficients: a shelf of 3.99984 dB
// (A = 10^(3.99984 / 40)) at 1681.974 Hz with Q 0.7071753, and a high-pass at
// 38.1355 Hz with Q 0.5003270. The constants are pre-multiplied: 2 pi f0 in
// rad/s (divided by the rate gives w) and 2Q.

void designKWeightingShelf (Biquad& biquad, float f) noexcept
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

void designKWeightingHighPass (Biquad& biquad, float f) noexcept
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
