// The Hilbert network of the Analytic detection, one sample at a time: its
// coefficients, its state and the magnitude of the analytic signal, as
// processSample runs it. The block path's four-lane version (AnalyticLanes.h)
// computes exactly what hilbertEnvelope computes.
#include "core/AnalyticDetector.h"

#include <cmath>

namespace
{
// The all-pass coefficients of the two Hilbert chains. Each section runs in
// z^-2, so each value is the square of a coefficient of a widely published
// wideband polyphase IIR 90-degree phase splitter; its band is a fixed
// fraction of the sample rate, which covers the audio band at every rate a
// host uses.
constexpr float chainACoefficients[4] { 0.479400903f, 0.876218498f, 0.976597548f, 0.997499228f };
constexpr float chainBCoefficients[4] { 0.161758497f, 0.733028889f, 0.945349634f, 0.990599155f };

float runChain (AllpassSection* sections, float x) noexcept
{
    for (int i = 0; i < 4; ++i)
        x = sections[i].process (x);

    return x;
}
} // namespace

float hilbertEnvelope (HilbertPair& pair, float x) noexcept
{
    const auto a = runChain (pair.sections, x);
    const auto p = pair.delayedA;
    pair.delayedA = a;
    const auto b = runChain (pair.sections + 4, x);
    return std::sqrt (b * b + p * p);
}

void setHilbertCoefficients (HilbertPair& pair) noexcept
{
    for (int i = 0; i < 4; ++i)
    {
        pair.sections[i].coefficient = chainACoefficients[i];
        pair.sections[i + 4].coefficient = chainBCoefficients[i];
    }
}

void clearState (HilbertPair& pair) noexcept
{
    for (auto& section : pair.sections)
        section.s1 = section.s2 = 0.0f;

    pair.delayedA = 0.0f;
}
