// The waveshaping curves against double-precision references of their
// formulas, at chosen points, at and beyond the ends of their range, and for
// extreme and non-finite input.
#include <gtest/gtest.h>

#include "core/Waveshapers.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{
using Curve = float (*) (float);
using Reference = std::function<double (double)>;

constexpr float maxFloat = std::numeric_limits<float>::max();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Extreme finite inputs every curve must map to a finite value.
const float extremeInputs[] = { maxFloat, -maxFloat, 1.0e30f, -1.0e30f, 3.0e19f, -3.0e19f,
                                std::numeric_limits<float>::min(), -std::numeric_limits<float>::min(),
                                std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min() };

// The curve against the reference at every input: within a few float
// roundings of it (relative for values above 1), and finite.
void expectFollowsReference (const char* name, Curve curve, const Reference& reference, const std::vector<float>& inputs)
{
    for (const auto x : inputs)
    {
        const auto actual = curve (x);
        const auto expected = reference (static_cast<double> (x));
        EXPECT_TRUE (std::isfinite (actual)) << name << " (" << x << ") = " << actual;
        EXPECT_NEAR (actual, expected, 1.0e-6 * std::fmax (1.0, std::fabs (expected))) << name << " (" << x << ")";
    }
}

void expectFiniteForExtremeInput (const char* name, Curve curve, const Reference& reference)
{
    expectFollowsReference (name, curve, reference, std::vector<float> (std::begin (extremeInputs), std::end (extremeInputs)));
}

void expectOdd (const char* name, Curve curve, const std::vector<float>& inputs)
{
    for (const auto x : inputs)
        EXPECT_FLOAT_EQ (curve (-x), -curve (x)) << name << " (" << x << ")";
}

// The curves written out in double precision, term by term as defined.
double atanReference (double x)
{
    const auto y = std::atan (x * 3.14159274 * 0.6) / 1.57079637;
    return y - y * 0.05 * y * y;
}

double logReference (double x)
{
    return (x >= 0.0 ? 1.0 : -1.0) * std::log (std::fabs (x) * 8.0 + 1.0) / std::log (9.0);
}

double tanhLimitedReference (double x)
{
    const auto u = std::fmin (0.7, std::fmax (-0.7, x * 2.5));
    const auto y = std::tanh (2.0 * u) * 0.8;
    return y - y * 0.04 * y * y;
}

double tubeReference (double x)
{
    const auto a = std::tanh (x * 1.5) / std::tanh (1.5) * 0.95 - 0.05;
    return a >= 0.0 ? 0.9 * std::tanh (a * 2.2 + 0.08) : 0.9 * a / (1.0 - a * 3.0);
}

double asymmetricReference (double x)
{
    return x >= 0.0 ? std::tanh (x * 0.8) * 1.1 : 1.05 * x / (1.0 + 0.4 * x * x);
}

const std::vector<float> symmetricInputs = { 0.0f, 1.0e-7f, 0.05f, 0.1f, 0.25f, 0.28f, 0.3f, 0.5f, 0.75f, 1.0f, 1.5f, 2.0f, 4.0f, 10.0f, 1000.0f };

std::vector<float> withNegatives (const std::vector<float>& inputs)
{
    auto all = inputs;
    for (const auto x : inputs)
        all.push_back (-x);
    return all;
}
} // namespace

TEST (Waveshapers, AtanFollowsItsFormulaAndApproachesPlusMinus095)
{
    expectFollowsReference ("shapeAtan", qel::shapeAtan, atanReference, withNegatives (symmetricInputs));
    expectFiniteForExtremeInput ("shapeAtan", qel::shapeAtan, atanReference);
    expectOdd ("shapeAtan", qel::shapeAtan, symmetricInputs);

    EXPECT_EQ (qel::shapeAtan (0.0f), 0.0f);
    EXPECT_NEAR (qel::shapeAtan (maxFloat), 0.95f, 1.0e-6f);
    EXPECT_NEAR (qel::shapeAtan (infinity), 0.95f, 1.0e-6f);
    EXPECT_NEAR (qel::shapeAtan (-infinity), -0.95f, 1.0e-6f);
}

TEST (Waveshapers, LogFollowsItsFormulaIsOneAtOneAndGrowsWithoutOverflow)
{
    expectFollowsReference ("shapeLog", qel::shapeLog, logReference, withNegatives (symmetricInputs));
    // Around the point where |x| * 8 would overflow a float.
    expectFollowsReference ("shapeLog", qel::shapeLog, logReference, { maxFloat / 8.0f, -maxFloat / 8.0f, maxFloat / 7.0f, maxFloat / 4.0f, -maxFloat / 2.0f });
    expectFiniteForExtremeInput ("shapeLog", qel::shapeLog, logReference);
    expectOdd ("shapeLog", qel::shapeLog, symmetricInputs);

    EXPECT_FLOAT_EQ (qel::shapeLog (1.0f), 1.0f);
    EXPECT_FLOAT_EQ (qel::shapeLog (-1.0f), -1.0f);
    // ln 9 / ln 9 at 1, ln 81 / ln 9 where |x| * 8 + 1 = 81.
    EXPECT_FLOAT_EQ (qel::shapeLog (10.0f), 2.0f);
    EXPECT_EQ (qel::shapeLog (0.0f), 0.0f);
    // Unbounded: infinities are passed on with their sign.
    EXPECT_EQ (qel::shapeLog (infinity), infinity);
    EXPECT_EQ (qel::shapeLog (-infinity), -infinity);
}

TEST (Waveshapers, TanhLimitedFollowsItsFormulaAndIsFlatBeyondPoint28)
{
    expectFollowsReference ("shapeTanhLimited", qel::shapeTanhLimited, tanhLimitedReference, withNegatives (symmetricInputs));
    expectFollowsReference ("shapeTanhLimited", qel::shapeTanhLimited, tanhLimitedReference, { 0.27f, 0.279f, 0.281f, -0.279f });
    expectFiniteForExtremeInput ("shapeTanhLimited", qel::shapeTanhLimited, tanhLimitedReference);
    expectOdd ("shapeTanhLimited", qel::shapeTanhLimited, symmetricInputs);

    // 2.5 x reaches the limit 0.7 at x = 0.28: from there on the value holds.
    const auto top = qel::shapeTanhLimited (0.28f);
    EXPECT_NEAR (top, tanhLimitedReference (0.28), 1.0e-6);
    EXPECT_LT (qel::shapeTanhLimited (0.27f), top);
    for (const auto x : { 0.2801f, 0.3f, 1.0f, 100.0f, maxFloat, infinity })
    {
        EXPECT_EQ (qel::shapeTanhLimited (x), top) << x;
        EXPECT_EQ (qel::shapeTanhLimited (-x), -top) << x;
    }
}

TEST (Waveshapers, TubeFollowsItsFormulaOnBothBranches)
{
    // a changes branch where tanh (1.5 x) / tanh (1.5) * 0.95 = 0.05, near x = 0.032.
    std::vector<float> inputs = withNegatives (symmetricInputs);
    for (const auto x : { 0.03f, 0.031f, 0.032f, 0.033f, 0.035f })
        inputs.push_back (x);

    expectFollowsReference ("shapeTube", qel::shapeTube, tubeReference, inputs);
    expectFiniteForExtremeInput ("shapeTube", qel::shapeTube, tubeReference);

    // Biased: 0 gives the negative branch's value of a = -0.05.
    EXPECT_NEAR (qel::shapeTube (0.0f), 0.9 * -0.05 / 1.15, 1.0e-7);
    EXPECT_NEAR (qel::shapeTube (infinity), tubeReference (1.0e300), 1.0e-6);
    EXPECT_NEAR (qel::shapeTube (-infinity), tubeReference (-1.0e300), 1.0e-6);
}

TEST (Waveshapers, CentredTubeIsTheTubeThroughTheOrigin)
{
    const auto centred = [] (double x)
    { return tubeReference (x) - tubeReference (0.0); };
    expectFollowsReference ("shapeTubeCentred", qel::shapeTubeCentred, centred, withNegatives (symmetricInputs));
    expectFiniteForExtremeInput ("shapeTubeCentred", qel::shapeTubeCentred, centred);

    EXPECT_EQ (qel::shapeTubeCentred (0.0f), 0.0f);
    // The kept offset is the tube's own value at 0, on every call.
    for (const auto x : { 0.5f, -0.5f, 0.0f, 2.0f })
        EXPECT_EQ (qel::shapeTubeCentred (x), qel::shapeTube (x) - qel::shapeTube (0.0f)) << x;
}

TEST (Waveshapers, AsymmetricFollowsItsFormulaAndIsContinuousAtZero)
{
    expectFollowsReference ("shapeAsymmetric", qel::shapeAsymmetric, asymmetricReference, withNegatives (symmetricInputs));
    // Where x^2 overflows a float on the negative side, and where 1.05 x does too.
    expectFollowsReference ("shapeAsymmetric", qel::shapeAsymmetric, asymmetricReference, { -1.0e19f, -2.0e19f, -1.0e25f, -maxFloat / 1.04f, -maxFloat });
    expectFiniteForExtremeInput ("shapeAsymmetric", qel::shapeAsymmetric, asymmetricReference);

    // Both sides meet at 0, with the slopes 0.88 (right) and 1.05 (left).
    EXPECT_EQ (qel::shapeAsymmetric (0.0f), 0.0f);
    for (const auto h : { 1.0e-3f, 1.0e-5f, 1.0e-7f })
    {
        EXPECT_NEAR (qel::shapeAsymmetric (h) / h, 0.88, 1.0e-3) << h;
        EXPECT_NEAR (qel::shapeAsymmetric (-h) / -h, 1.05, 1.0e-3) << h;
    }

    // The positive side levels out at 1.1, the negative one returns to 0.
    EXPECT_NEAR (qel::shapeAsymmetric (infinity), 1.1f, 1.0e-6f);
    EXPECT_EQ (qel::shapeAsymmetric (-infinity), 0.0f);
    EXPECT_LT (qel::shapeAsymmetric (-1.0e30f), 0.0f);
}

TEST (Waveshapers, NaNIsPassedOnByEveryCurve)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<const char*, Curve> curves[] = {
        { "shapeAtan", qel::shapeAtan },
        { "shapeLog", qel::shapeLog },
        { "shapeTanhLimited", qel::shapeTanhLimited },
        { "shapeTube", qel::shapeTube },
        { "shapeTubeCentred", qel::shapeTubeCentred },
        { "shapeAsymmetric", qel::shapeAsymmetric },
    };

    for (const auto& [name, curve] : curves)
        EXPECT_TRUE (std::isnan (curve (nan))) << name;
}

TEST (Waveshapers, ClampTakesTheRangeFirstAndPassesNaN)
{
    struct Case
    {
        float lower, upper, value, expected;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.5f, 0.5f },
        { 0.0f, 1.0f, 0.0f, 0.0f },
        { 0.0f, 1.0f, 1.0f, 1.0f },
        { 0.0f, 1.0f, -0.25f, 0.0f },
        { 0.0f, 1.0f, 7.0f, 1.0f },
        { -0.7f, 0.7f, 5.0f, 0.7f },
        { -0.7f, 0.7f, -infinity, -0.7f },
        { -0.7f, 0.7f, infinity, 0.7f },
        { -2.0f, -1.0f, 0.0f, -1.0f },
        // A reversed range: the lower bound is tested first.
        { 1.0f, 0.0f, 0.5f, 1.0f },
        { 1.0f, 0.0f, 2.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (qel::clampToRange (c.lower, c.upper, c.value), c.expected) << c.lower << ".." << c.upper << " of " << c.value;

    EXPECT_TRUE (std::isnan (qel::clampToRange (0.0f, 1.0f, std::numeric_limits<float>::quiet_NaN())));
}
