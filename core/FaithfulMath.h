#pragma once

#include <cstdint>
#include <cstring>

// The logarithm and the power of ten that the engine runs for every sample,
// written out so that they cost a fraction of the C library's scalar calls
// and give the same result wherever they run:
//
// - every result is faithful: within one unit in the last place (ulp) of the
//   exact value, over every float of the input ranges stated below (the
//   engine's tests check this for each of those floats against double
//   precision; in practice nearly all are correctly rounded);
// - each is plain arithmetic without branches or library calls, so a loop
//   over an array of them is vectorised by the compiler, and a vector lane
//   computes exactly what one call computes: the engine's block path and its
//   sample-by-sample path give the same bits.
//
// The work is done in double precision from an exact reduction of the float
// argument, which leaves one rounding, to float, at the end.
namespace FaithfulMath
{
namespace detail
{
template <typename To, typename From>
inline To bitCast (From value) noexcept
{
    static_assert (sizeof (To) == sizeof (From));
    To result;
    std::memcpy (&result, &value, sizeof result);
    return result;
}

constexpr double log10Of2 = 0.30102999566398119521;
constexpr double log2Of10 = 3.32192809488736234787;

// The low-latency logarithm's table, one entry per 64th of the reduced
// mantissa's range [0.6875, 1.375) (the 17 bits below the top six of the
// float's bits above 0.6875): invC is 1 / c for the centre c of the interval,
// 1 exactly for the two intervals next to 1 (so that results near 0 keep
// their relative accuracy), rounded to double; minusLog10InvC is
// -log10 (invC) of that double, rounded to double.
constexpr double invC[64] {
    1.4463276836158192,
    1.4301675977653632,
    1.4143646408839778,
    1.3989071038251366,
    1.3837837837837839,
    1.3689839572192513,
    1.3544973544973544,
    1.3403141361256545,
    1.3264248704663213,
    1.3128205128205128,
    1.299492385786802,
    1.2864321608040201,
    1.2736318407960199,
    1.2610837438423645,
    1.248780487804878,
    1.2367149758454106,
    1.2248803827751196,
    1.2132701421800949,
    1.2018779342723005,
    1.1906976744186046,
    1.1797235023041475,
    1.1689497716894977,
    1.158371040723982,
    1.147982062780269,
    1.1377777777777778,
    1.1277533039647578,
    1.1179039301310043,
    1.1082251082251082,
    1.0987124463519313,
    1.0893617021276596,
    1.080168776371308,
    1.0711297071129706,
    1.062240663900415,
    1.0534979423868314,
    1.0448979591836736,
    1.0364372469635628,
    1.0281124497991967,
    1.0199203187250996,
    1.0118577075098814,
    1.0,
    1.0,
    0.9770992366412213,
    0.9624060150375939,
    0.9481481481481482,
    0.9343065693430657,
    0.920863309352518,
    0.9078014184397163,
    0.8951048951048951,
    0.8827586206896552,
    0.8707482993197279,
    0.8590604026845637,
    0.847682119205298,
    0.8366013071895425,
    0.8258064516129032,
    0.8152866242038217,
    0.8050314465408805,
    0.7950310559006211,
    0.7852760736196319,
    0.7757575757575758,
    0.7664670658682635,
    0.757396449704142,
    0.7485380116959064,
    0.7398843930635838,
    0.7314285714285714,
};

constexpr double minusLog10InvC[64] {
    -0.16026669895004295,
    -0.1553869343319564,
    -0.150561390442665,
    -0.1457888755814201,
    -0.14106823690883577,
    -0.13639835877535056,
    -0.13177816113860538,
    -0.12720659806412205,
    -0.12268265630407582,
    -0.11820535394933154,
    -0.11377373915025661,
    -0.1093868889021429,
    -0.10504390789136067,
    -0.10074392739863665,
    -0.09648610425609526,
    -0.09226961985493179,
    -0.08809367920079554,
    -0.08395751001415692,
    -0.07986036187311185,
    -0.07580150539624422,
    -0.07178023146332005,
    -0.0677958504717312,
    -0.0638476916267389,
    -0.05993510226368887,
    -0.05605744720048708,
    -0.05221410811872688,
    -0.048404482971961545,
    -0.04462798541970525,
    -0.04088404428583059,
    -0.0371721030401133,
    -0.033491619301745656,
    -0.02984206436371184,
    -0.026222922736981177,
    -0.02263369171353741,
    -0.019073880947317132,
    -0.015543012052183836,
    -0.01204061821611318,
    -0.008566243830811416,
    -0.005119444136031612,
    -0.0,
    -0.0,
    0.010061326007895912,
    0.01664167131921745,
    0.023123798847137732,
    0.029510597508538412,
    0.03580483060622669,
    0.042009143007511546,
    0.04812606781719344,
    0.05415803258710653,
    0.06010736510030775,
    0.06597629876440568,
    0.07176697764530107,
    0.07748146116973041,
    0.08312172852242312,
    0.08868968276136534,
    0.09418715467258308,
    0.09961590638398138,
    0.10497763475608943,
    0.11027397456603792,
    0.11550650149971488,
    0.12067673496580517,
    0.12578614074428549,
    0.13083613348092707,
    0.13582807903842609,
};
} // namespace detail

// log10 (x) for every positive normal float x (2^-126 to the largest float).
// x = 2^k m with m in [sqrt(1/2), sqrt(2)), both exact from the float's bits;
// log10 (m) = 2 / ln 10 * atanh (s) with s = (m - 1) / (m + 1), |s| < 0.172,
// as s times the series in s^2 to s^8 (the next term is below 2^-28 of the
// result). For throughput: vectorises, and its one division is pipelined.
inline float log10 (float x) noexcept
{
    const auto bits = detail::bitCast<std::uint32_t> (x);
    const auto k = static_cast<std::int32_t> (bits - 0x3f3504f3u) >> 23; // 0x3f3504f3: sqrt(1/2)
    const auto m = detail::bitCast<float> (bits - (static_cast<std::uint32_t> (k) << 23));
    const auto f = static_cast<double> (m) - 1.0;
    const auto s = f / (f + 2.0);
    const auto z = s * s;
    // 2 / ((2j + 1) ln 10), j = 0 to 4
    constexpr double c0 = 0.86858896380650365530, c1 = 0.28952965460216788510, c2 = 0.17371779276130073106,
                     c3 = 0.12408413768664337933, c4 = 0.09650988486738929503;
    const auto series = (((c4 * z + c3) * z + c2) * z + c1) * z + c0;
    return static_cast<float> (static_cast<double> (k) * detail::log10Of2 + s * series);
}

// log10 (x) for every positive normal float x, as log10 above (also faithful,
// but not always the same bits): for a chain of steps in which each needs
// the logarithm of the step before, it takes about half the time from x to
// the result. x = 2^k m with m in [0.6875, 1.375); a table gives 1 / c for
// the 64th of that range m lies in, so that r = m / c - 1 is below 2^-6, and
// log10 (m) = log10 (c) + log10 (1 + r), the latter from its series to r^5
// (the next term is below 2^-30 of the result). No division and a short
// polynomial; a table lookup, so it does not vectorise.
inline float log10LowLatency (float x) noexcept;

// log10LowLatency's work before its one rounding, for a caller that goes on
// in double precision: log10 (x) = head + r * series, and log10LowLatency (x)
// is exactly that sum rounded to float.
struct Log10Parts final
{
    double head, r, series;
};

inline Log10Parts log10LowLatencyParts (float x) noexcept
{
    const auto bits = detail::bitCast<std::uint32_t> (x);
    const auto above = bits - 0x3f300000u; // 0x3f300000: 0.6875
    const auto k = static_cast<std::int32_t> (above) >> 23;
    const auto i = (above >> 17) & 63u;
    const auto m = detail::bitCast<float> (bits - (above & 0xff800000u));
    const auto r = static_cast<double> (m) * detail::invC[i] - 1.0;
    // (-1)^(j + 1) / (j ln 10), j = 1 to 5, evaluated in two halves side by side.
    constexpr double a1 = 0.43429448190325182765, a2 = -0.21714724095162591383, a3 = 0.14476482730108394255,
                     a4 = -0.10857362047581295691, a5 = 0.08685889638065036553;
    const auto r2 = r * r;
    return { static_cast<double> (k) * detail::log10Of2 + detail::minusLog10InvC[i], r,
             (a1 + a2 * r) + r2 * ((a3 + a4 * r) + r2 * a5) };
}

inline float log10LowLatency (float x) noexcept
{
    const auto parts = log10LowLatencyParts (x);
    return static_cast<float> (parts.head + parts.r * parts.series);
}

// 10^x for every float x from -37.5 to 38.5 (where the result is a normal
// float). 10^x = 2^t with t = x log2 (10) = k + r, k the nearest integer
// (by adding and removing 1.5 * 2^52, which leaves k in the low bits) and
// |r| <= 1/2; 2^k is built from k's bits, 2^r = e^(r ln 2) is its series to
// r^8 (the next term is below 2^-32 of the result). Vectorises.
inline float exp10 (float x) noexcept
{
    constexpr double roundingShift = 0x1.8p52;
    const auto t = static_cast<double> (x) * detail::log2Of10;
    const auto shifted = t + roundingShift;
    const auto r = t - (shifted - roundingShift);
    const auto scale = detail::bitCast<double> ((detail::bitCast<std::uint64_t> (shifted) + 1023u) << 52);
    // (ln 2)^j / j!, j = 1 to 8
    constexpr double b1 = 0.69314718055994530942, b2 = 0.24022650695910071233, b3 = 0.05550410866482157995,
                     b4 = 0.00961812910762847716, b5 = 0.00133335581464284434, b6 = 0.00015403530393381609,
                     b7 = 0.00001525273380405984, b8 = 0.00000132154867901443;
    const auto power = (((((((b8 * r + b7) * r + b6) * r + b5) * r + b4) * r + b3) * r + b2) * r + b1) * r + 1.0;
    return static_cast<float> (scale * power);
}
} // namespace FaithfulMath
