#pragma once

// Waveshaping curves of the framework, each a function of one sample in 32-bit
// float arithmetic. The compressor itself never calls them.
//
// Any thread, audio thread included: they allocate, lock and wait on nothing.
// Every finite input gives a finite output. A NaN input gives NaN; an
// infinite input gives the curve's limit at that end (the unbounded shapeLog
// passes the infinity on).
namespace qel
{
// y = atan (x * pi * 0.6) / (pi / 2), then y - 0.05 y^3: odd, reaching
// +-0.95 at the ends.
[[nodiscard]] float shapeAtan (float x) noexcept;

// sign (x) * ln (|x| * 8 + 1) / ln 9: odd, +-1 at x = +-1, unbounded.
[[nodiscard]] float shapeLog (float x) noexcept;

// u = x * 2.5 limited to -0.7..0.7, y = 0.8 tanh (2u), then y - 0.04 y^3:
// odd, and flat beyond |x| = 0.28.
[[nodiscard]] float shapeTanhLimited (float x) noexcept;

// a = tanh (1.5 x) / tanh (1.5) * 0.95 - 0.05; 0.9 tanh (2.2 a + 0.08) for
// a >= 0, 0.9 a / (1 - 3a) below: a tube-like curve with a bias, so that an
// input of 0 does not give 0.
[[nodiscard]] float shapeTube (float x) noexcept;

// shapeTube (x) - shapeTube (0): the tube curve through the origin. The offset
// is computed on the first call (thread-safely) and kept.
[[nodiscard]] float shapeTubeCentred (float x) noexcept;

// tanh (0.8 x) * 1.1 for x >= 0, 1.05 x / (1 + 0.4 x^2) below: continuous at
// 0, with a different slope on each side.
[[nodiscard]] float shapeAsymmetric (float x) noexcept;

// lower when value < lower, else upper when upper < value, else value (so a
// NaN value is passed on). Note the argument order: the range comes first.
[[nodiscard]] float clampToRange (float lower, float upper, float value) noexcept;
} // namespace qel
