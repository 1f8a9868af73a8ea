#pragma once

#include <cstddef>

namespace juce
{
class String;
}

// The one reader of numbers that come from outside the process: parameter
// values in a saved state, values in a bank's presets, numbers in an imported
// bank file. Such text is read here before any framework code converts it,
// so that the framework's own number parsers never see it.
//
// A text's value is the decimal number at its start: after any ASCII white
// space, an optional sign, digits with at most one decimal point (at least
// one digit in all), then optionally an exponent ("e" or "E", an optional
// sign, at least one digit). Reading stops at the first character that does
// not continue the number: "5abc" is 5, "1e" is 1, "0x10" is 0. A text that
// does not start with a decimal number is 0: "", "abc", "e5", "--5", and also
// "nan", "inf" and "infinity" in any case, which are not decimal numbers.
//
// Any number of digits, in the number or its exponent, is read without
// overflow; the result is the nearest double, rounded correctly. A number
// beyond the doubles keeps its sign at the largest finite double, one too
// small for them is 0 with its sign: the result is never infinite or NaN.
//
// Any thread, no allocation, no locale: a point is always the decimal point.
namespace DecimalNumber
{
// Reads the decimal number at the start of the size bytes at text (they need
// no terminating zero). When length is not null, it receives the number of
// bytes the number took, white space and sign included; 0 when there is none.
[[nodiscard]] double read (const char* text, std::size_t size, std::size_t* length = nullptr) noexcept;

// The decimal number at the start of the text.
[[nodiscard]] double read (const juce::String& text) noexcept;

// A double from outside as a float setting: NaN is 0, and what lies beyond
// the floats keeps its sign at the largest finite float, so clamping to a
// range then gives the range's end. Everything else is rounded to the nearest
// float (1e-50 becomes 0).
[[nodiscard]] float toFloat (double value) noexcept;

// read, then toFloat: the value of a text for a float setting.
[[nodiscard]] float readFloat (const juce::String& text) noexcept;
} // namespace DecimalNumber
