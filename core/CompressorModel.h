#pragma once

// The constants of the compressor's model that more than one component uses:
// the engine runs them per sample, the curve display draws the static curves
// and ranges that follow from them. Each lives here once, with its reason, so
// the picture cannot drift from what is heard.

namespace CompressorModel
{
// Envelopes at or below this amplitude (-120 dBFS, below what real converters
// resolve) count as silence: their logarithm is not used.
constexpr float silenceAmplitude = 1.0e-6f;

// The level the gain computer sees for silence, dB: the amplitude above in dB.
constexpr float silenceLevelDb = -120.0f;

// The level Vari-Mu's step takes for a silent envelope, dB (the meters' floor).
// It only has to lie at or below every threshold (the lowest is -60 dB), so
// that silence always counts as below the threshold.
constexpr float variMuSilenceDb = -100.0f;

// FET: the detector value x is pushed up by its own size, (1 + 0.08 x) x,
// before the envelope: about +0.67 dB at full scale and nothing audible for
// quiet signals, so loud peaks are caught a little harder, as a FET gain
// cell does. The display's FET curve is the static curve of the same shaping.
constexpr float fetShaping = 0.08f;

// Vari-Mu: the same shaping at half the strength (a tube's softer bend).
constexpr float variMuShaping = 0.04f;

// Opto: the envelope is 0.4 x a fast and 0.6 x a slow envelope; the slow one
// releases eight times more slowly, so the reduction lets go of part of itself
// quickly and of the rest slowly, as a light-dependent cell does. The display
// shades Opto's range from the set ratio to the ratio in which only the slow
// part compresses and the fast part has let go: the slope 0.6 / ratio + 0.4.
constexpr float optoFastWeight = 0.4f;
constexpr float optoSlowWeight = 0.6f;
constexpr float optoSlowReleaseFactor = 8.0f;

// Vari-Mu: at and below the threshold the ratio is 1.5 and the attack and
// release take four times as long (a quarter of the set step); over the 24 dB
// above the threshold both move linearly to the set ratio and times. The
// display draws the curves of 1.5 and the set ratio as the range's edges.
constexpr float variMuFloorRatio = 1.5f;
constexpr float variMuRangeDb = 24.0f;
constexpr float variMuSlowedStep = 0.25f;

// The ratio that Vari-Mu's step runs at 0 (at or below the threshold) to 1
// (24 dB above): the floor ratio moved linearly towards the set ratio.
[[nodiscard]] constexpr float variMuRatioAt (float ratioSetting, float t) noexcept
{
    return (ratioSetting - variMuFloorRatio) * t + variMuFloorRatio;
}

// The gentler edge of Opto's range: 1 / (0.6 / ratio + 0.4).
[[nodiscard]] constexpr float optoSlowOnlyRatio (float ratioSetting) noexcept
{
    return 1.0f / (optoSlowWeight / ratioSetting + optoFastWeight);
}
} // namespace CompressorModel
