// The reader of numbers from outside: what it reads from a text's start, how
// far it reads, and what it makes of digits and exponents no double holds.
#include <gtest/gtest.h>

#include "core/DecimalNumber.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <limits>
#include <string>

namespace
{
const auto maxDouble = std::numeric_limits<double>::max();
const auto maxFloat = std::numeric_limits<float>::max();

std::string repeated (char c, size_t count)
{
    return std::string (count, c);
}

struct ReadCase
{
    std::string text;
    double expected;
    size_t length; // bytes the number takes
};
} // namespace

TEST (DecimalNumber, ReadsTheDecimalNumberAtTheStart)
{
    const ReadCase cases[] {
        // The expected values are the compiler's own reading of the literal.
        { "5", 5.0, 1 },
        { "-20.04", -20.04, 6 },
        { "+5", 5.0, 2 },
        { ".5", 0.5, 2 },
        { "5.", 5.0, 2 },
        { "-.25e1", -2.5, 6 },
        { "0.1", 0.1, 3 },
        { "1E3", 1000.0, 3 },
        { "1e+3", 1000.0, 4 },
        { "25e-1", 2.5, 5 },
        { "007.50", 7.5, 6 },
        { "2.2250738585072011e-308", 2.2250738585072011e-308, 23 },
        { "1e-50", 1e-50, 5 },
        // Leading white space is skipped, as the framework's reading of a
        // value always did, and counts towards the length.
        { " 5", 5.0, 2 },
        { "\t\r\n -3", -3.0, 6 },
        // Reading stops where the number does.
        { "5abc", 5.0, 1 },
        { "0x10", 0.0, 1 },
        { "1e", 1.0, 1 },
        { "1e+", 1.0, 1 },
        { "2.5.7", 2.5, 3 },
        { "4 dB", 4.0, 1 },
        { "19.5:1", 19.5, 4 },
        // No decimal number at the start: 0, nothing read.
        { "", 0.0, 0 },
        { "abc", 0.0, 0 },
        { "e5", 0.0, 0 },
        { "--5", 0.0, 0 },
        { "+-5", 0.0, 0 },
        { "-", 0.0, 0 },
        { ".", 0.0, 0 },
        { "-.e5", 0.0, 0 },
        { "nan", 0.0, 0 },
        { "NaN", 0.0, 0 },
        { "-nan", 0.0, 0 },
        { "inf", 0.0, 0 },
        { "-inf", 0.0, 0 },
        { "Infinity", 0.0, 0 },
        { "INFINITY", 0.0, 0 },
        { "\xc2\xa0"
          "5",
          0.0, 0 }, // a no-break space is not white space here
        // Beyond the doubles: the largest finite one, with the sign.
        { "1e999", maxDouble, 5 },
        { "-9.5999e9942779541", -maxDouble, 18 },
        { "1.8e308", maxDouble, 7 },
        // Too small for them: zero.
        { "1e-999", 0.0, 6 },
        { "-2e-400", 0.0, 7 },
    };

    for (const auto& c : cases)
    {
        size_t length = 99;
        const auto value = DecimalNumber::read (c.text.data(), c.text.size(), &length);
        EXPECT_EQ (value, c.expected) << '"' << c.text << '"';
        EXPECT_EQ (length, c.length) << '"' << c.text << '"';
        EXPECT_EQ (DecimalNumber::read (juce::String::fromUTF8 (c.text.data(), (int) c.text.size())), c.expected)
            << '"' << c.text << '"';
    }
}

TEST (DecimalNumber, ThousandsOfDigitsNeitherOverflowNorLoseTheValue)
{
    const ReadCase cases[] {
        // 5000 digits of a number in range, 5000 zeros after the point.
        { "1" + repeated ('0', 4999), maxDouble, 5000 },
        { "1" + repeated ('0', 300) + "." + repeated ('0', 5000), 1e300, 5302 },
        { "0." + repeated ('0', 5000) + "1e5005", 10000.0, 5008 },
        { "1" + repeated ('0', 3000) + "e-3000", 1.0, 3007 },
        { "-0." + repeated ('0', 3000) + "25", -0.0, 3005 },
        { repeated ('0', 4000) + "42", 42.0, 4002 },
        // Exponents of thousands of digits, leading zeros included.
        { "1e" + repeated ('9', 5000), maxDouble, 5002 },
        { "1e-" + repeated ('9', 5000), 0.0, 5003 },
        { "5e" + repeated ('0', 5000) + "1", 50.0, 5003 },
        { "0e" + repeated ('9', 5000), 0.0, 5002 },
        // 2^53 + 1 lies half way between two doubles and rounds to the even
        // one, 2^53; a 1 far past the 780th digit tips it up to 2^53 + 2.
        { "9007199254740993", 9007199254740992.0, 16 },
        { "9007199254740993." + repeated ('0', 2000) + "1", 9007199254740994.0, 2018 },
        { "9007199254740993" + repeated ('0', 2000) + "e-2000", 9007199254740992.0, 2022 },
    };

    for (const auto& c : cases)
    {
        size_t length = 0;
        const auto value = DecimalNumber::read (c.text.data(), c.text.size(), &length);
        EXPECT_EQ (value, c.expected) << c.text.substr (0, 40) << "... (" << c.text.size() << " bytes)";
        EXPECT_EQ (length, c.length) << c.text.substr (0, 40);
    }

    // -0 keeps its sign, as the text does.
    EXPECT_TRUE (std::signbit (DecimalNumber::read ("-0")));
    EXPECT_FALSE (std::signbit (DecimalNumber::read ("0")));
}

TEST (DecimalNumber, ReadsOnlyTheBytesItIsGiven)
{
    const char text[] = "12345";
    EXPECT_EQ (DecimalNumber::read (text, 2), 12.0);
    EXPECT_EQ (DecimalNumber::read (text, 0), 0.0);
    EXPECT_EQ (DecimalNumber::read (nullptr, 5), 0.0);

    const char exponent[] = "3e12";
    EXPECT_EQ (DecimalNumber::read (exponent, 2), 3.0); // "3e": the exponent is cut off
    EXPECT_EQ (DecimalNumber::read (exponent, 3), 3.0e1);
}

TEST (DecimalNumber, FloatSettingsAreFiniteAndSaturate)
{
    struct Case
    {
        double value;
        float expected;
    };
    const Case cases[] {
        { std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { -std::numeric_limits<double>::quiet_NaN(), 0.0f },
        { std::numeric_limits<double>::infinity(), maxFloat },
        { -std::numeric_limits<double>::infinity(), -maxFloat },
        { maxDouble, maxFloat },
        { 1e39, maxFloat },
        { -1e39, -maxFloat },
        { 3.4028235677973366e38, maxFloat }, // just past the largest float
        { 1e-50, 0.0f },
        { -20.04, -20.04f },
        { 0.1, 0.1f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (DecimalNumber::toFloat (c.value), c.expected) << c.value;

    struct TextCase
    {
        const char* text;
        float expected;
    };
    const TextCase texts[] {
        { "nan", 0.0f },
        { "inf", 0.0f },
        { "1e999", maxFloat },
        { "-1e39", -maxFloat },
        { "-9.5999e9942779541", -maxFloat },
        { "1e-50", 0.0f },
        { "5abc", 5.0f },
        { "-20.04", -20.04f },
    };
    for (const auto& t : texts)
        EXPECT_EQ (DecimalNumber::readFloat (t.text), t.expected) << t.text;
}
