#pragma once
// Correctly rounded conversions of numeric-literal texts to 64-bit floats (nearest value,
// ties to even).
#include <string_view>

namespace zek::parser::number_text {

// Decimal digits with an optional "." and fraction and an optional "e", sign and exponent
// digits. Values beyond the range become +infinity; values below the smallest subnormal, 0.
double decimal_to_f64(std::string_view text);

// Digits in radix 2, 8 or 16 (no prefix, no separators), of any length.
double radix_to_f64(std::string_view digits, int radix);

}  // namespace zek::parser::number_text
