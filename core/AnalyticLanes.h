#pragma once

// The analytic detector of the block path: the four all-pass chains of a
// stereo pair's two Hilbert networks (left A, left B, right A, right B) run
// side by side as the four lanes of one vector register. Every lane computes
// exactly what hilbertEnvelope (AnalyticDetector.cpp) computes, so the block
// path and processSample give the same results bit for bit. The state stays
// in registers while a chunk runs: made from the pairs, a step per pair of
// samples, stored back. Private to the engine.

#include "core/AnalyticDetector.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>

namespace EngineKernels
{
struct AnalyticLanes final
{
    // Four floats processed by one instruction where the platform has vectors
    // of four (SSE, NEON); elsewhere the lanes are looped over.
    using Lanes = juce::dsp::SIMDRegister<float>;
    static constexpr int lanes = 4;

    HilbertPair& pairLeft;
    HilbertPair& pairRight;
    alignas (16) float coefficient[4][lanes], s1[4][lanes], s2[4][lanes];
    float delayedLeft, delayedRight;
    Lanes c[4], state1[4], state2[4];

    forcedinline AnalyticLanes (HilbertPair& left, HilbertPair& right) noexcept
        : pairLeft (left), pairRight (right), delayedLeft (left.delayedA), delayedRight (right.delayedA)
    {
        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < lanes; ++lane)
            {
                const auto& section = pairOf (lane).sections[k + 4 * (lane % 2)];
                coefficient[k][lane] = section.coefficient;
                s1[k][lane] = section.s1;
                s2[k][lane] = section.s2;
            }

        if constexpr (Lanes::size() == lanes)
            for (int k = 0; k < 4; ++k)
            {
                c[k] = Lanes::fromRawArray (coefficient[k]);
                state1[k] = Lanes::fromRawArray (s1[k]);
                state2[k] = Lanes::fromRawArray (s2[k]);
            }
    }

    forcedinline HilbertPair& pairOf (int lane) noexcept { return lane < 2 ? pairLeft : pairRight; }

    // Audio thread: the detector value of the pair (l, r), the larger
    // hilbertEnvelope of the two channels.
    forcedinline float step (float l, float r) noexcept
    {
        alignas (16) float out[lanes] { l, l, r, r };

        if constexpr (Lanes::size() == lanes)
        {
            auto u = Lanes::fromRawArray (out);

            for (int k = 0; k < 4; ++k)
            {
                const auto y = c[k] * u + state1[k];
                state1[k] = state2[k];
                state2[k] = c[k] * y - u;
                u = y;
            }

            u.copyToRawArray (out);
        }
        else
        {
            for (int k = 0; k < 4; ++k)
                for (int lane = 0; lane < lanes; ++lane)
                {
                    const auto y = coefficient[k][lane] * out[lane] + s1[k][lane];
                    s1[k][lane] = s2[k][lane];
                    s2[k][lane] = coefficient[k][lane] * y - out[lane];
                    out[lane] = y;
                }
        }

        const auto pl = delayedLeft, pr = delayedRight;
        delayedLeft = out[0];
        delayedRight = out[2];
        return std::max (std::sqrt (out[1] * out[1] + pl * pl), std::sqrt (out[3] * out[3] + pr * pr));
    }

    // Writes the state back to the pairs.
    forcedinline void store() noexcept
    {
        if constexpr (Lanes::size() == lanes)
            for (int k = 0; k < 4; ++k)
            {
                state1[k].copyToRawArray (s1[k]);
                state2[k].copyToRawArray (s2[k]);
            }

        for (int k = 0; k < 4; ++k)
            for (int lane = 0; lane < lanes; ++lane)
            {
                auto& section = pairOf (lane).sections[k + 4 * (lane % 2)];
                section.s1 = s1[k][lane];
                section.s2 = s2[k][lane];
            }

        pairLeft.delayedA = delayedLeft;
        pairRight.delayedA = delayedRight;
    }
};
} // namespace EngineKernels
