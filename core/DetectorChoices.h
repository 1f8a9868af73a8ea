#pragma once

#include <cmath>

// The detector modes and detection types by the index that the choice
// parameters "detectorMode" and "detectionType" store, and the one conversion
// from a raw parameter value to such an index. The order is part of the saved
// state and of host automation: index 3 always means Vari-Mu and Loudness.
//
// The indices stay plain ints, as the engine and the curve display store
// them: a value outside 0 to 3 (which the parameter tree never produces) is
// kept as it is and behaves as Precise or Peak wherever it is used, except
// where a component says otherwise (the curve display draws no curve for it).

namespace DetectorModes
{
constexpr int precise = 0;
constexpr int opto = 1;
constexpr int fet = 2;
constexpr int variMu = 3;
constexpr int count = 4;

// The names the host and the editor show, in index order.
inline constexpr const char* names[count] { "Precise", "Opto", "FET", "Vari-Mu" };
} // namespace DetectorModes

namespace DetectionTypes
{
constexpr int peak = 0;
constexpr int analytic = 1;
constexpr int rms = 2;
constexpr int loudness = 3;
constexpr int count = 4;

inline constexpr const char* names[count] { "Peak", "Analytic", "RMS", "Loudness" };
} // namespace DetectionTypes

// A raw (denormalised) choice value as an index: truncated towards zero, 1, 2
// and 3 stand for themselves and anything else (NaN included) becomes 0. Any
// thread; the audio thread calls it once per changed block.
[[nodiscard]] inline int choiceIndexFromRaw (float raw) noexcept
{
    const auto truncated = std::trunc (raw);
    return (truncated == 1.0f || truncated == 2.0f || truncated == 3.0f) ? static_cast<int> (truncated) : 0;
}
