#pragma once
// The texts of names and literals: quoting and escaping of strings, template text and
// identifiers, and the shortest text of a number.
#include <cstdint>
#include <string>
#include <string_view>

#include "common/bigint.h"

namespace zek::codegen {

// A string literal for `value`, with its delimiters: the quote that needs fewer escapes
// (double quotes on a tie). A backslash in the value is always written escaped; a lone
// surrogate held in the value (in its generalized UTF-8 form) is written as a \uDxxx escape.
std::string quote_js_string(std::string_view value, bool ascii_only, uint8_t target);

// Template text of the same meaning as `raw`, with the characters that minified or
// ASCII-only output must not hold escaped.
std::string escape_tpl_text(std::string_view raw, bool ascii_only);

// `text` itself when it is all ASCII; otherwise its escaped form, built in `buf`.
std::string_view escape_ident_ascii(std::string_view text, uint8_t target, std::string& buf);

// `text` itself unless it holds a backslash followed by U+0000; otherwise a copy in `buf`
// in which each such pair is reduced to the backslash.
std::string_view drop_nul_after_backslash(std::string_view text, std::string& buf);

// The shortest decimal digits that read back as `value`, written without an exponent
// ("100", "0.5", "1000000000000000000000", "-0", "NaN", "Infinity").
std::string number_text(double value);

// The shortest text of a number literal for minified output ("1e3", ".5", "0xb3a73ce2ff2").
std::string format_number_lit(double value);

// Digits of a BigInt's magnitude in base 10 or 16 (lower case), with "-" for a negative value.
std::string bigint_digits(const BigIntValue& v, int base);
// Whether the magnitude is 10^16 or more.
bool at_least_1e16(const BigIntValue& v);

// Every character an ASCII digit, and not two or more characters starting with "0".
bool is_plain_integer_text(std::string_view text);
// Neither "." nor "e" in the text.
bool lacks_dot_and_exponent(std::string_view text);

}  // namespace zek::codegen
