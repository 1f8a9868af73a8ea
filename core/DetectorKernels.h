#pragma once

// The kernels of a sample's detector side: the detector values of the Peak and
// Loudness detections (the Analytic one is AnalyticDetector.h, the RMS window
// RmsWindow.h) and one envelope step of each detector mode, with the small
// records of coefficients each step reads. processSample (EngineSamplePath.cpp)
// and the block path (EngineBlockPath.cpp) both run exactly these, so the two
// give the same results bit for bit. Every kernel is forced inline: the block
// path keeps the states in registers only when it sees the arithmetic.
// Private to the engine.

#include "core/CompressorModel.h"
#include "core/FaithfulMath.h"
#include "core/KWeighting.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>

#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

namespace EngineKernels
{
// The peak of a pair: max(|l|, |r|).
forcedinline float peakOf (float l, float r) noexcept
{
    return std::max (std::abs (l), std::abs (r));
}

// The four filters of the K-weighting of a stereo pair, wherever they lie:
// the engine's own, or the block path's local copies of them.
struct KWeightingFilters final
{
    Biquad& shelfLeft;
    Biquad& shelfRight;
    Biquad& highPassLeft;
    Biquad& highPassRight;
};

// The K-weighted peak of the Loudness detection: max(|yl|, |yr|) of the pair
// after the shelf and the high-pass.
forcedinline float kWeightedPeak (const KWeightingFilters& filters, float l, float r) noexcept
{
    return peakOf (filters.highPassLeft.process (filters.shelfLeft.process (l)),
                   filters.highPassRight.process (filters.shelfRight.process (r)));
}

// env = (1 - c) * x + c * env
forcedinline float onePoleStep (float env, float x, float c) noexcept
{
    return (1.0f - c) * x + c * env;
}

// The one-pole coefficients of an envelope that rises with one time constant
// and falls with another (Precise and FET).
struct AttackRelease final
{
    float attack, release;
};

// How a step picks one of two candidates by whether x lies above env. Both
// give the same result bit for bit, NaNs included (a comparison with a NaN is
// false either way); they differ in what the processor waits for.
//
// ChooseByBranch lets the compiler branch: the processor guesses the outcome
// and the candidate goes on at once, which is the fastest form while the
// detector value moves smoothly against the envelope (RMS, Loudness and
// Analytic detection).
struct ChooseByBranch final
{
    static forcedinline float above (float x, float env, float ifAbove, float otherwise) noexcept
    {
        return x > env ? ifAbove : otherwise;
    }
};

// ChooseByMask selects with a comparison mask, without a branch. The Peak
// detection's value jumps from sample to sample, so whether it lies above the
// envelope is a coin toss that a branch would often guess wrong, each wrong
// guess costing more than the mask's few steps on the envelope's chain.
struct ChooseByMask final
{
    static forcedinline float above (float x, float env, float ifAbove, float otherwise) noexcept
    {
#if defined(__SSE__) || defined(_M_X64)
        const auto isAbove = _mm_cmpgt_ss (_mm_set1_ps (x), _mm_set1_ps (env));
        return _mm_cvtss_f32 (_mm_or_ps (_mm_and_ps (isAbove, _mm_set1_ps (ifAbove)),
                                         _mm_andnot_ps (isAbove, _mm_set1_ps (otherwise))));
#else
        return ChooseByBranch::above (x, env, ifAbove, otherwise);
#endif
    }
};

// A one-pole step whose coefficient depends on whether x rises above env:
// both candidate steps are computed and one is chosen, which gives exactly
// the step with the chosen coefficient but keeps the comparison from holding
// up the arithmetic of the step.
template <typename Choose = ChooseByBranch>
forcedinline float attackReleaseStep (float env, float x, AttackRelease coefficients) noexcept
{
    const auto rising = onePoleStep (env, x, coefficients.attack);
    const auto falling = onePoleStep (env, x, coefficients.release);
    return Choose::above (x, env, rising, falling);
}

// Precise: the attack-release one-pole on the value itself.
template <typename Choose = ChooseByBranch>
forcedinline float preciseStep (float& env, float x, AttackRelease coefficients) noexcept
{
    return env = attackReleaseStep<Choose> (env, x, coefficients);
}

// FET: the Precise step on the value pushed up by its own size.
template <typename Choose = ChooseByBranch>
forcedinline float fetStep (float& env, float x, AttackRelease coefficients) noexcept
{
    return env = attackReleaseStep<Choose> (env, (x * CompressorModel::fetShaping + 1.0f) * x, coefficients);
}

// Opto's two envelopes and what they step with: both rise with the attack,
// each decays by its own factor per sample.
struct OptoEnvelopes final
{
    float& fast;
    float& slow;
};

struct OptoCoefficients final
{
    float attack, fastRelease, slowRelease;
};

// Opto: a fast and a slow envelope that rise with the attack and decay
// towards 0 whatever the value is; returns their weighted sum. Both candidate
// steps are formed and one chosen, which keeps the comparisons off the
// dependency chains.
forcedinline float optoStep (OptoEnvelopes envelopes, float x, const OptoCoefficients& coefficients) noexcept
{
    auto& fast = envelopes.fast;
    auto& slow = envelopes.slow;
    const auto fastRising = onePoleStep (fast, x, coefficients.attack);
    const auto fastFalling = fast * coefficients.fastRelease;
    const auto slowRising = onePoleStep (slow, x, coefficients.attack);
    const auto slowFalling = slow * coefficients.slowRelease;
    fast = x > fast ? fastRising : fastFalling;
    slow = x > slow ? slowRising : slowFalling;
    return CompressorModel::optoFastWeight * fast + CompressorModel::optoSlowWeight * slow;
}

// What Vari-Mu's step reads besides its own state, in the form the step
// uses (variMuSettings makes it from the settings).
struct VariMuSettings final
{
    float ratio;                         // the set ratio
    float attack, release;               // the set coefficients c
    float attackSlowing, releaseSlowing; // (1 - c) (1 - variMuSlowedStep) of each
    // w = 1 - t, the step's distance from the set times, as a function of
    // log10 of the envelope: wOffset - (20 / 24) log10 (env) before it is
    // limited to 0 to 1, and wSilent for a silent envelope.
    double wOffset;
    float wSilent;
};

inline VariMuSettings variMuSettings (float threshold, float ratio, AttackRelease coefficients) noexcept
{
    using namespace CompressorModel;
    constexpr auto slowing = 1.0f - variMuSlowedStep;
    const auto silentT = std::min (std::max (variMuSilenceDb - threshold, 0.0f) / variMuRangeDb, 1.0f);
    return { ratio,
             coefficients.attack,
             coefficients.release,
             (1.0f - coefficients.attack) * slowing,
             (1.0f - coefficients.release) * slowing,
             1.0 + static_cast<double> (threshold) / static_cast<double> (variMuRangeDb),
             1.0f - silentT };
}

// Vari-Mu: one step of env towards the value x shaped like FET's at half the
// strength, with times and ratio that depend on how far the envelope before
// the step lies above the threshold: t = (level - threshold) / 24 dB, limited
// to 0 to 1, makes the coefficient c' = (1 - c) (1 - (0.75 t + 0.25)) + c.
// Returns the ratio in force and gives the level of the envelope before the
// step (amplitudeToDbLowLatency of it) in envDb.
//
// The step waits for the logarithm of the step before, so it is written for
// the shortest path from env to env. w = 1 - t enters c' = c + (1 - c) 0.75 w
// scaled by 1 - c, a thousandth or less, so an error in w far below 1e-4
// leaves c' the float the formula above gives: w is computed in float from
// the logarithm's reduction (its remainder r to 1e-7 and the series to r^3,
// good to about 1e-7 in w), beside the faithful level for the gain computer,
// instead of after it. The choice between attack and release is made from
// values at hand, and the envelope step is exactly the one-pole step with c'.
forcedinline float variMuStep (float& env, float x, const VariMuSettings& settings, float& envDb) noexcept
{
    using namespace CompressorModel;
    const auto s = (x * variMuShaping + 1.0f) * x;
    const auto reduction = FaithfulMath::log10Reduction (env);

    // The level, as amplitudeToDbLowLatency gives it.
    const auto parts = FaithfulMath::log10Parts (reduction);
    envDb = 20.0f * static_cast<float> (parts.head + parts.r * parts.series);

    // w = wOffset + wSlope log10 (env), with log10 (env) = head + r series.
    constexpr auto wSlope = -20.0 / static_cast<double> (variMuRangeDb);
    constexpr auto q1 = static_cast<float> (wSlope * FaithfulMath::log10SeriesCoefficients[0]);
    constexpr auto q2 = static_cast<float> (wSlope * FaithfulMath::log10SeriesCoefficients[1]);
    constexpr auto q3 = static_cast<float> (wSlope * FaithfulMath::log10SeriesCoefficients[2]);
    const auto wHead = static_cast<float> (settings.wOffset + wSlope * parts.head);
    const auto r = FaithfulMath::log10ReductionRemainder (reduction);
    const auto wOfEnvelope = wHead + r * ((q1 + q2 * r) + (r * r) * q3);
    const auto loud = env > silenceAmplitude;
    const auto w = std::min (std::max (loud ? wOfEnvelope : settings.wSilent, 0.0f), 1.0f);

    const auto rising = s > env;
    const auto c = rising ? settings.attack : settings.release;
    const auto slowing = rising ? settings.attackSlowing : settings.releaseSlowing;
    env = onePoleStep (env, s, slowing * w + c);
    return variMuRatioAt (settings.ratio, 1.0f - w);
}
} // namespace EngineKernels
