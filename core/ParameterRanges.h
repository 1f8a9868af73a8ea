#pragma once

#include <algorithm>
#include <cmath>

// The ranges and defaults of the float parameters, in their own units: the
// one source that the parameter layout builds its ranges from and that the
// compressor engine bounds its settings with, so the two cannot drift apart.
// Plain constants, without the framework, for any layer and any thread.
struct ParameterRange final
{
    float start, end, interval, skew, defaultValue;

    // Audio thread too: value limited to [start, end]; NaN, which no limit
    // catches, is the default.
    [[nodiscard]] constexpr float limit (float value) const noexcept
    {
        return value != value ? defaultValue : std::clamp (value, start, end);
    }
};

namespace ParameterRanges
{
inline constexpr ParameterRange inputGain { -24.0f, 24.0f, 0.1f, 1.0f, 0.0f };  // dB
inline constexpr ParameterRange threshold { -60.0f, 0.0f, 0.1f, 1.0f, -20.0f }; // dB
inline constexpr ParameterRange ratio { 1.0f, 20.0f, 0.01f, 0.4f, 4.0f };       // :1
inline constexpr ParameterRange kneeWidth { 0.0f, 24.0f, 0.1f, 1.0f, 6.0f };    // dB
inline constexpr ParameterRange attack { 0.1f, 200.0f, 0.01f, 0.4f, 10.0f };    // ms
inline constexpr ParameterRange release { 10.0f, 3000.0f, 1.0f, 0.4f, 150.0f }; // ms
inline constexpr ParameterRange makeupGain { 0.0f, 40.0f, 0.1f, 1.0f, 0.0f };   // dB
} // namespace ParameterRanges
