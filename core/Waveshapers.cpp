#include "core/Waveshapers.h"

#include <cmath>
#include <limits>

namespace qel
{
namespace
{
constexpr float ln9 = 2.19722458f;
constexpr float ln8 = 2.07944154f;

// Above this |x| * 8 overflows to infinity although ln (|x| * 8 + 1) is only
// about 90 there.
constexpr float largestScalableByEight = std::numeric_limits<float>::max() / 8.0f;
} // namespace

float shapeAtan (float x) noexcept
{
    // For huge |x| the product overflows to an infinity, whose arc tangent is
    // the curve's limit: no special case needed.
    const auto y = std::atan (x * 3.14159274f * 0.6f) / 1.57079637f;
    return y - y * 0.05f * y * y;
}

float shapeLog (float x) noexcept
{
    const auto sign = x >= 0.0f ? 1.0f : -1.0f;
    const auto magnitude = std::abs (x);

    // Beyond the overflow point the + 1 lies far below the last bit of
    // |x| * 8, so ln |x| + ln 8 is the same curve without the overflow.
    const auto logarithm = magnitude <= largestScalableByEight ? std::log (magnitude * 8.0f + 1.0f)
                                                               : std::log (magnitude) + ln8;
    return sign * logarithm / ln9;
}

float shapeTanhLimited (float x) noexcept
{
    const auto u = clampToRange (-0.7f, 0.7f, x * 2.5f);
    const auto y = std::tanh (u + u) * 0.8f;
    return y - y * 0.04f * y * y;
}

float shapeTube (float x) noexcept
{
    const auto a = std::tanh (x * 1.5f) / std::tanh (1.5f) * 0.95f - 0.05f;

    if (a >= 0.0f)
        return 0.9f * std::tanh (a * 2.2f + 0.08f);

    // a stays above -1.11, so the denominator stays above 4.
    return 0.9f * a / (1.0f - a * 3.0f);
}

float shapeTubeCentred (float x) noexcept
{
    // A function-local static: initialised once, on the first call, and safe
    // when the first calls come from several threads at once.
    static const float offset = shapeTube (0.0f);
    return shapeTube (x) - offset;
}

float shapeAsymmetric (float x) noexcept
{
    if (x >= 0.0f)
        return std::tanh (x * 0.8f) * 1.1f;

    const auto denominator = 1.0f + 0.4f * x * x;

    // Once x^2 overflows (|x| above about 1.8e19) the quotient would be
    // -0 at best and NaN where 1.05 x overflows too; the curve there is
    // 1.05 / (0.4 x) to far better than float precision.
    if (std::isinf (denominator))
        return 2.625f / x;

    return 1.05f * x / denominator;
}

float clampToRange (float lower, float upper, float value) noexcept
{
    if (value < lower)
        return lower;

    if (upper < value)
        return upper;

    return value;
}
} // namespace qel
