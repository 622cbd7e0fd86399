#pragma once
// Correctly rounded conversions of numeric-literal texts to 64-bit floats (nearest value,
// ties to even).
#include <array>
#include <cstdint>
#include <string_view>

namespace zek::parser::number_text {

// Bytes that, after the digits of a literal, leave more to read or an error to report.
inline constexpr auto kNumberGoesOn = [] {
  std::array<bool, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
  t['.'] = t['_'] = t['$'] = t['\\'] = true;
  for (int c = 0x80; c < 0x100; ++c) t[c] = true;
  return t;
}();

// The end of a plain decimal integer literal at p (before `end`): up to 15 digits (exact
// as a double), not a legacy octal or decimal literal, with nothing number-like or
// word-like after it; nullptr when the literal at p is not of that kind. Its value goes
// to `value`.
const char* plain_decimal_end(const char* p, const char* end, uint64_t* value);

// The end of a decimal literal at p with a fraction and nothing else ("1.5", "0.25"): an
// integer part as plain_decimal_end takes it (of any length), ".", at least one digit, with
// nothing number-like or word-like after it; nullptr when the literal is not of that kind.
// Its correctly rounded value goes to `value`.
const char* plain_fraction_end(const char* p, const char* end, double* value);

// Decimal digits with an optional "." and fraction and an optional "e", sign and exponent
// digits. Values beyond the range become +infinity; values below the smallest subnormal, 0.
double decimal_to_f64(std::string_view text);

// Digits in radix 2, 8 or 16 (no prefix, no separators), of any length.
double radix_to_f64(std::string_view digits, int radix);

}  // namespace zek::parser::number_text
