// The engine's logarithm and power of ten, checked for every float the
// engine can give them against double precision: each result lies within one
// ulp (in float) of the exact value.
//
// The ranges: the logarithms see envelopes above silence (1e-6, below which
// their result is never used) up to the largest float. The power of ten sees
// a twentieth of a gain change, which is 0 or below; the largest usable input
// (2^50), the largest input gain (+24 dB), the largest detector value that
// follows and FET's shaping keep every level below +700 dB, so a gain change
// never goes below -680 dB even at the ratio 20 and the threshold -60 dB:
// -37.5 (-750 dB) bounds it with room to spare.
//
// About 3.5 billion values: the work is shared by a few threads, and this file
// is always compiled optimised (see CMakeLists.txt).
#include <gtest/gtest.h>

#include "core/FaithfulMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{
std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

float floatOf (std::uint32_t bits)
{
    float x;
    std::memcpy (&x, &bits, sizeof x);
    return x;
}

// The spacing of floats at the magnitude of the exact value y.
double ulpAt (double y)
{
    const auto magnitude = std::abs (y);
    if (magnitude < static_cast<double> (std::numeric_limits<float>::min()))
        return std::ldexp (1.0, -149);

    return std::ldexp (1.0, std::ilogb (magnitude) - 23);
}

struct WorstCase
{
    double ulps = 0.0;
    float input = 0.0f;
};

// The largest error in ulps of kernel against exact over every float whose
// bits lie from first to last (a run of floats of one sign, in order of
// magnitude), shared among a few threads.
template <typename Kernel, typename Exact>
WorstCase worstError (std::uint32_t first, std::uint32_t last, Kernel kernel, Exact exact)
{
    const auto threads = static_cast<std::uint32_t> (std::clamp (std::thread::hardware_concurrency(), 1u, 4u));
    const auto count = static_cast<std::uint64_t> (last - first) + 1;
    std::vector<WorstCase> worst (threads);
    std::vector<std::thread> workers;

    for (std::uint32_t t = 0; t < threads; ++t)
        workers.emplace_back (
            [&, t]
            {
                const auto begin = first + static_cast<std::uint32_t> (count * t / threads);
                const auto end = first + static_cast<std::uint32_t> (count * (t + 1) / threads);
                auto& w = worst[t];

                for (auto bits = begin; bits != end; ++bits)
                {
                    const auto x = floatOf (bits);
                    const auto y = exact (bits, x);
                    const auto error = std::abs (static_cast<double> (kernel (x)) - y) / ulpAt (y);
                    if (! (error <= w.ulps))
                        w = { error, x };
                }
            });

    for (auto& worker : workers)
        worker.join();

    return *std::max_element (worst.begin(), worst.end(), [] (const auto& a, const auto& b)
                              { return a.ulps < b.ulps; });
}

// log10 in double, written differently from the kernels: x = 2^k m with m
// in [sqrt(1/2), sqrt(2)), log10 (m) from the C library once for each of the
// 2^23 mantissas, plus k log10 (2). Near x = 1, k is 0 and the sum exact.
struct ExactLog10
{
    static constexpr std::uint32_t sqrtHalfBits = 0x3f3504f3; // the float nearest sqrt(1/2)
    std::vector<double> ofMantissa = std::vector<double> (1u << 23);

    ExactLog10()
    {
        for (std::uint32_t i = 0; i < ofMantissa.size(); ++i)
            ofMantissa[i] = std::log10 (static_cast<double> (floatOf (sqrtHalfBits + i)));
    }

    double operator() (std::uint32_t bits, float) const
    {
        const auto k = static_cast<std::int32_t> (bits - sqrtHalfBits) >> 23;
        const auto index = (bits - sqrtHalfBits) & ((1u << 23) - 1);
        return ofMantissa[index] + static_cast<double> (k) * std::log10 (2.0);
    }
};

const ExactLog10& exactLog10()
{
    static const ExactLog10 table;
    return table;
}

constexpr std::uint32_t logFirst = 0x358637bd;   // 1e-6f
constexpr std::uint32_t logLast = 0x7f7fffff;    // the largest float
constexpr std::uint32_t powerFirst = 0x80000000; // -0
constexpr std::uint32_t powerLast = 0xc2160000;  // -37.5f
} // namespace

TEST (FaithfulMath, RangesAreTheEngines)
{
    EXPECT_EQ (bitsOf (1.0e-6f), logFirst);
    EXPECT_EQ (floatOf (logLast), std::numeric_limits<float>::max());
    EXPECT_EQ (bitsOf (-37.5f), powerLast);
}

TEST (FaithfulMath, Log10IsWithinOneUlpAboveSilence)
{
    const auto worst = worstError (
        logFirst, logLast, [] (float x)
        { return FaithfulMath::log10 (x); },
        exactLog10());
    RecordProperty ("worstUlps", std::to_string (worst.ulps));
    EXPECT_LE (worst.ulps, 1.0) << "at " << worst.input;
}

TEST (FaithfulMath, LowLatencyLog10IsWithinOneUlpAboveSilence)
{
    const auto worst = worstError (
        logFirst, logLast, [] (float x)
        { return FaithfulMath::log10LowLatency (x); },
        exactLog10());
    RecordProperty ("worstUlps", std::to_string (worst.ulps));
    EXPECT_LE (worst.ulps, 1.0) << "at " << worst.input;
}

TEST (FaithfulMath, Exp10IsWithinOneUlpForEveryGainChange)
{
    const auto exact = [] (std::uint32_t, float x)
    { return std::pow (10.0, static_cast<double> (x)); };
    const auto worst = worstError (
        powerFirst, powerLast, [] (float x)
        { return FaithfulMath::exp10 (x); },
        exact);
    RecordProperty ("worstUlps", std::to_string (worst.ulps));
    EXPECT_LE (worst.ulps, 1.0) << "at " << worst.input;
}

// A few values whose results are exact or known to many places, so that a
// fault in the checker itself (a range run backwards, a wrong ulp) shows.
TEST (FaithfulMath, KnownValues)
{
    for (const auto& [x, expected] : { std::pair { 1.0f, 0.0f }, { 10.0f, 1.0f }, { 100.0f, 2.0f }, { 0.001f, -3.0f }, { 2.0f, 0.30103f }, { 0.5f, -0.30103f } })
    {
        EXPECT_NEAR (FaithfulMath::log10 (x), expected, 1.0e-6f) << x;
        EXPECT_NEAR (FaithfulMath::log10LowLatency (x), expected, 1.0e-6f) << x;
    }

    EXPECT_EQ (FaithfulMath::log10 (1.0f), 0.0f);
    EXPECT_EQ (FaithfulMath::log10LowLatency (1.0f), 0.0f);
    EXPECT_EQ (FaithfulMath::exp10 (0.0f), 1.0f);
    EXPECT_EQ (FaithfulMath::exp10 (-1.0f), 0.1f);
    EXPECT_EQ (FaithfulMath::exp10 (-2.0f), 0.01f);
    EXPECT_NEAR (FaithfulMath::exp10 (-0.05f * 6.0f), 0.501187f, 1.0e-6f); // -6 dB
    EXPECT_NEAR (FaithfulMath::exp10 (-30.0f), 1.0e-30f, 1.0e-36f);
}
