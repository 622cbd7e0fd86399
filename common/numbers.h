#pragma once
// Text of 64-bit floats. Every form starts from the shortest digit string that reads back as
// the same value (std::to_chars); they differ in notation.
#include <string>

namespace zek {

// The shortest round-trip digits of a finite value: value = ±0.d1d2...dk × 10^point, that is
// the decimal point stands `point` places after the first digit (negative: that many zeros
// before the digits). Zero gives the digits "0" and point 1.
struct ShortestDigits {
  bool negative = false;  // the sign bit (negative zero included)
  std::string digits;     // no leading or trailing zeros, except the single "0" of zero
  int point = 0;
};
ShortestDigits shortest_digits(double value);

// Positional notation without exponent: "100", "0.5", 1e21 as a 1 and 21 zeros, 1e-7 as
// "0.0000001", negative zero "-0", NaN "NaN", the infinities "Infinity" and "-Infinity".
// The display text of a number literal's value.
std::string number_display(double value);

// The text the JavaScript conversion of a number to a string gives: positional for
// magnitudes in [1e-6, 1e21), otherwise exponential ("1e+21", "1.5e-7"); both zeros "0";
// "NaN", "Infinity", "-Infinity".
std::string number_js_string(double value);

// The debug notation: exponential without "+" ("1e16", "1.5e-7") when the magnitude is at
// least 1e16, or below 1e-4 and not zero; otherwise positional with at least one digit
// after the point ("1.0", "0.5", "-0.0"); "NaN", "inf", "-inf".
std::string number_debug_text(double value);

}  // namespace zek
