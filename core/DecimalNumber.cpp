// The reader of decimal numbers from outside the process (see the header).
//
// The text is first scanned into a bounded form of our own: the significant
// digits (at most keptDigits of them, plus one sticky digit that stands for
// any non-zero digits dropped after them) and a decimal exponent that
// saturates instead of overflowing. Only that form, which no outside text can
// make long or extreme, is converted, by std::from_chars: correctly rounded,
// locale-independent, and not the framework's parser.
#include "core/DecimalNumber.h"

#include <juce_core/juce_core.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace DecimalNumber
{
namespace
{
// A double needs at most 767 significant decimal digits to be told from its
// neighbours' midpoints; the sticky digit decides the rest.
constexpr int keptDigits = 780;

// Past this, a decimal exponent means "beyond the doubles" (whose decimal
// exponents lie between -324 and 308) whatever else the text holds, so the
// scanned exponents saturate here.
constexpr long long exponentLimit = 100000;

bool isSpace (char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

long long saturated (long long value) noexcept
{
    return juce::jlimit (-exponentLimit, exponentLimit, value);
}
} // namespace

double read (const char* text, std::size_t size, std::size_t* length) noexcept
{
    if (length != nullptr)
        *length = 0;
    if (text == nullptr)
        return 0.0;

    std::size_t i = 0;
    while (i < size && isSpace (text[i]))
        ++i;

    bool negative = false;
    if (i < size && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';

    // "0." then the significant digits, then "e" and the exponent: the
    // number is 0.<digits> times ten to the power of pointPosition.
    char form[keptDigits + 40];
    int formLength = 0;
    form[formLength++] = '0';
    form[formLength++] = '.';

    bool anyDigit = false, pointSeen = false, droppedNonZero = false;
    int significant = 0;
    long long pointPosition = 0;

    for (; i < size; ++i)
    {
        const auto c = text[i];

        if (c == '.' && ! pointSeen)
        {
            pointSeen = true;
            continue;
        }
        if (! isDigit (c))
            break;

        anyDigit = true;
        if (significant == 0 && c == '0')
        {
            // A leading zero: after the point it moves the digits right.
            if (pointSeen)
                pointPosition = saturated (pointPosition - 1);
            continue;
        }

        if (! pointSeen)
            pointPosition = saturated (pointPosition + 1);

        if (significant < keptDigits)
            form[formLength++] = c;
        else if (c != '0')
            droppedNonZero = true;
        ++significant;
        significant = juce::jmin (significant, keptDigits + 1);
    }

    if (! anyDigit)
        return 0.0;

    long long exponent = 0;
    if (i < size && (text[i] == 'e' || text[i] == 'E'))
    {
        auto j = i + 1;
        bool negativeExponent = false;
        if (j < size && (text[j] == '+' || text[j] == '-'))
            negativeExponent = text[j++] == '-';

        if (j < size && isDigit (text[j]))
        {
            for (; j < size && isDigit (text[j]); ++j)
                exponent = saturated (exponent * 10 + (text[j] - '0'));
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
    }

    if (length != nullptr)
        *length = i;

    const auto zero = negative ? -0.0 : 0.0;
    if (significant == 0)
        return zero;

    const auto largest = std::numeric_limits<double>::max();
    const auto power = pointPosition + exponent;
    if (power > 400)
        return negative ? -largest : largest;
    if (power < -400)
        return zero;

    if (droppedNonZero)
        form[formLength++] = '1';
    form[formLength++] = 'e';
    const auto written = std::to_chars (form + formLength, form + sizeof (form), (int) power);
    formLength = (int) (written.ptr - form);

    double value = 0.0;
    const auto result = std::from_chars (form, form + formLength, value);
    if (result.ec == std::errc::result_out_of_range)
        value = power > 0 ? largest : 0.0;
    else if (result.ec != std::errc() || ! std::isfinite (value))
        value = 0.0;

    return negative ? -value : value;
}

double read (const juce::String& text) noexcept
{
    const auto* utf8 = text.toRawUTF8();
    return read (utf8, std::strlen (utf8));
}

float toFloat (double value) noexcept
{
    if (std::isnan (value))
        return 0.0f;

    const auto largest = (double) std::numeric_limits<float>::max();
    if (value > largest)
        return std::numeric_limits<float>::max();
    if (value < -largest)
        return -std::numeric_limits<float>::max();
    return (float) value;
}

float readFloat (const juce::String& text) noexcept
{
    return toFloat (read (text));
}
} // namespace DecimalNumber
