// Numeric literals: decimal, fraction and exponent forms, 0b/0o/0x literals, legacy octal
// and legacy decimal literals, BigInt suffixes and numeric separators; and the
// hexadecimal reader of escapes.
#include <array>
#include <charconv>
#include <cmath>

#include "common/diagnostics.h"
#include "common/unicode.h"
#include "parser/lexer/lexer.h"
#include "parser/lexer/number_text.h"
#include "parser/lexer/raw_texts.h"

namespace zek::parser {

namespace {
// Turns the number at the cursor into a token with its value and source text.
// read_zero_prefixed_number takes the 0b, 0o and 0x forms and passes the rest to read_number,
// whose quick path settles short integers. Otherwise both collect digits with read_digits and
// convert them from scratch_, which holds one literal at a time without separators. Separator and
// strict-mode errors are emitted and reading goes on, while missing digits end the literal with a
// returned error. read_hex_int serves the escapes.
inline int digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 99;
}

// Appends `raw` without its separators.
void append_digits(std::string& out, std::string_view raw) {
  // Adds to `out` without clearing it: read_number relies on this to put the fraction after the
  // integer part and ".".
  for (char c : raw)
    if (c != '_') out += c;
}
}  // namespace

// A stretch of digits found by read_digits. `begin` and `end` point into the source, so raw()
// still contains the separators.
struct Lexer::DigitRun {
  const char* begin;
  const char* end;
  SourcePos start;
  bool any_digit = false;
  // Set by an 8 or 9, which makes 089 decimal where 017 is octal.
  bool non_octal = false;
  bool has_separator = false;
  std::string_view raw() const { return std::string_view(begin, end - begin); }
};

// Stops at the first byte that is no digit of the radix and leaves it to the caller. The run may
// be empty, so callers test any_digit.
Lexer::DigitRun Lexer::read_digits(int radix) {
  DigitRun r{cur_, cur_, cur_pos()};
  bool last_digit = false;
  while (cur_ < end_) {
    auto c = static_cast<unsigned char>(*cur_);
    if (c == '_') {
      r.has_separator = true;
      // In 1__2 the first "_" fails because another follows it, and the second passes, so one
      // error is emitted. The separator is skipped either way.
      bool ok = last_digit && cur_ + 1 < end_ && digit_value(static_cast<unsigned char>(cur_[1])) < radix;
      if (!ok)
        emit_error_span(SourceSpan(r.start, cur_pos()), SyntaxError(SyntaxErrorKind::NumericSeparatorIsAllowedOnlyBetweenTwoDigits));
      ++cur_;
      continue;
    }
    if (digit_value(c) >= radix) break;
    ++cur_;
    r.any_digit = true;
    if (c == '8' || c == '9') r.non_octal = true;
    last_digit = true;
  }
  r.end = cur_;
  return r;
}

// Refuses a number that runs into a word, as in 3in. Only bytes from 0x80 up need a whole
// character decoded.
std::expected<void, Error> Lexer::ensure_not_ident() const {
  if (at_end()) return {};
  auto b = static_cast<unsigned char>(*cur_);
  bool start = b < 0x80 ? unicode::is_ascii_id_start(b) : is_ident_start(cur_char());
  if (start) return std::unexpected(error_span(cur_pos(), cur_pos(), SyntaxError(SyntaxErrorKind::IdentAfterNum)));
  return {};
}

Token Lexer::make_num_token(double value, std::string_view raw) { return Token::num(value, raw_texts_->intern(raw)); }

// The identifier check comes first, so 017x returns that error before any legacy-octal error is
// emitted.
std::expected<double, Error> Lexer::make_legacy_octal(SourcePos start, double value) {
  if (auto r = ensure_not_ident(); !r) return std::unexpected(std::move(r.error()));
  if (syntax_.is_typescript() && target_ != 0) emit_error(start, SyntaxError(SyntaxErrorKind::TS1085));
  emit_strict_mode_error(start, SyntaxError(SyntaxErrorKind::LegacyOctal));
  return value;
}

const char* number_text::plain_decimal_end(const char* start, const char* end, uint64_t* value) {
  const char* p = start;
  // Sixteen bytes are enough: a sixteenth digit makes the literal too long for this path, and v
  // cannot overflow before that.
  const char* lim = end - start > 16 ? start + 16 : end;
  uint64_t v = 0;
  // The cast wraps bytes below '0' to large values, so one comparison tests both bounds.
  while (p < lim && static_cast<unsigned char>(*p - '0') < 10) {
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    ++p;
  }
  size_t n = p - start;
  // Up to 999999999999999 the value is below 2^53 and exact as a double. "0" passes, "07" does
  // not, and the byte after the digits rules out 12n, 1.5 and 1_0.
  if (n >= 1 && n <= 15 && (n == 1 || *start != '0') && (p == end || !kNumberGoesOn[static_cast<unsigned char>(*p)])) {
    *value = v;
    return p;
  }
  return nullptr;
}

const char* number_text::plain_fraction_end(const char* start, const char* end, double* value) {
  auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
  const char* p = start;
  while (p < end && digit(*p)) ++p;
  // Refuses ".5" and "01.5", but lets "0.5" through.
  if (p == start || (p - start > 1 && *start == '0')) return nullptr;
  if (p == end || *p != '.') return nullptr;
  const char* frac = ++p;
  while (p < end && digit(*p)) ++p;
  if (p == frac || (p < end && kNumberGoesOn[static_cast<unsigned char>(*p)])) return nullptr;
  auto r = std::from_chars(start, p, *value, std::chars_format::fixed);
  // A value out of the range of a double is reported by from_chars as an error, so such a literal
  // is refused too.
  if (r.ec != std::errc() || r.ptr != p) return nullptr;
  return p;
}

// Expects the cursor on the first digit, or on the "." when starts_with_dot is set. Each part is
// added to vt and the whole text converted again, so 1.5e3 ends as one conversion of "1.5e+3", not
// as a product of rounded values.
LexResult Lexer::read_number(bool starts_with_dot) {
  if (!starts_with_dot) {
    // Quick path: a plain decimal integer.
    uint64_t v = 0;
    if (const char* p = number_text::plain_decimal_end(cur_, end_, &v)) {
      std::string_view raw(cur_, p - cur_);
      cur_ = p;
      return make_num_token(static_cast<double>(v), raw);
    }
  }
  const char* lit_start = cur_;
  SourcePos start = cur_pos();
  std::string& vt = scratch_;  // the value text: digits, ".", fraction, "e", sign, exponent
  vt.clear();
  double value = 0;

  if (!starts_with_dot) {
    char first = *cur_;
    DigitRun ir = read_digits(10);
    if (!ir.any_digit) return std::unexpected(error_span(start, cur_pos(), SyntaxError::expected_digit(10)));
    if (ir.has_separator) append_digits(vt, ir.raw());
    else vt.assign(ir.raw());
    value = number_text::decimal_to_f64(vt);

    // The BigInt is built from the digits, not from `value`, which may be rounded. For 1_000n they
    // are 1000, while the raw text stays 1_000n.
    if (byte_at(0) == 'n') {
      bump();
      auto big = BigIntValue::from_digits(vt, 10);
      if (!big) internal_error("failed to parse string as a bigint");
      return Token::bigint(std::move(*big), raw_texts_->intern(std::string_view(lit_start, cur_ - lit_start)));
    }

    if (first == '0') {
      if (value == 0) {
        // A single 0 may still begin 0.5 or 0e1. Longer zeros such as 00 are a legacy octal
        // literal and end here.
        if (!(cur_ - lit_start == 1)) {
          auto v = make_legacy_octal(start, 0);
          if (!v) return std::unexpected(std::move(v.error()));
          return make_num_token(*v, std::string_view(lit_start, cur_ - lit_start));
        }
      } else if (std::isfinite(value)) {
        // 089 stays 89 and may go on to a fraction. 010, first read as 10, is converted again in
        // radix 8 to 8 and returned at once.
        if (ir.non_octal) {
          emit_strict_mode_error(start, SyntaxError(SyntaxErrorKind::LegacyDecimal));
        } else {
          auto v = make_legacy_octal(start, number_text::radix_to_f64(vt, 8));
          if (!v) return std::unexpected(std::move(v.error()));
          return make_num_token(*v, std::string_view(lit_start, cur_ - lit_start));
        }
      }
    }
  }

  if (byte_at(0) == '.') {
    bump();
    // Missing digits are filled in on either side: .5 becomes "0.5" and 5. becomes "5.0".
    if (vt.empty()) vt += '0';
    vt += '.';
    DigitRun fr = read_digits(10);
    if (fr.any_digit) append_digits(vt, fr.raw());
    else vt += '0';
    value = number_text::decimal_to_f64(vt);
  }

  int e = byte_at(0);
  if (e == 'e' || e == 'E') {
    bump();
    if (at_end()) return std::unexpected(error_span(cur_pos(), cur_pos(), SyntaxError(SyntaxErrorKind::NumLitTerminatedWithExp)));
    bool negative = false;
    if (byte_at(0) == '+' || byte_at(0) == '-') {
      negative = byte_at(0) == '-';
      bump();
    }
    DigitRun er = read_digits(10);
    if (!er.any_digit) return std::unexpected(error_span(er.start, cur_pos(), SyntaxError::expected_digit(10)));
    // Kept as a double so that a very long exponent grows to infinity instead of wrapping around.
    double exp = 0;
    for (char c : er.raw())
      if (c != '_') exp = std::fma(exp, 10.0, c - '0');
    if (std::isinf(exp)) {
      // Zero stays zero whatever the exponent, hence the test of `value`.
      value = (!negative && value != 0) ? HUGE_VAL : 0.0;
    } else {
      if (vt.empty()) vt += '0';
      vt += 'e';
      vt += negative ? '-' : '+';
      // The largest double has 309 digits in fixed form, so 400 bytes hold any finite exponent.
      char buf[400];
      // `exp` is a whole number; below 2^53 its digits are those of the integer.
      auto r = exp < 9007199254740992.0 ? std::to_chars(buf, buf + sizeof buf, static_cast<uint64_t>(exp))
                                        : std::to_chars(buf, buf + sizeof buf, exp, std::chars_format::fixed, 0);
      vt.append(buf, r.ptr);
      value = number_text::decimal_to_f64(vt);
    }
  }

  if (auto r = ensure_not_ident(); !r) return std::unexpected(std::move(r.error()));
  return make_num_token(value, std::string_view(lit_start, cur_ - lit_start));
}

LexResult Lexer::read_zero_prefixed_number() {
  int radix;
  switch (byte_at(1)) {
    case 'b': case 'B': radix = 2; break;
    case 'o': case 'O': radix = 8; break;
    case 'x': case 'X': radix = 16; break;
    default: return read_number(false);
  }
  const char* lit_start = cur_;
  bump(2);
  DigitRun r = read_digits(radix);
  if (!r.any_digit) return std::unexpected(error_span(r.start, cur_pos(), SyntaxError::expected_digit(static_cast<uint8_t>(radix))));
  std::string& digits = scratch_;
  digits.clear();
  append_digits(digits, r.raw());
  if (byte_at(0) == 'n') {
    bump();
    auto big = BigIntValue::from_digits(digits, radix);
    if (!big) internal_error("failed to parse string as a bigint");
    return Token::bigint(std::move(*big), raw_texts_->intern(std::string_view(lit_start, cur_ - lit_start)));
  }
  double value = number_text::radix_to_f64(digits, radix);
  if (auto e = ensure_not_ident(); !e) return std::unexpected(std::move(e.error()));
  return make_num_token(value, std::string_view(lit_start, cur_ - lit_start));
}

// Reads `count` digits, or as many as follow when it is 0. An empty result means too few digits;
// an error means more than 32 bits. Digits already consumed stay in `raw` in both cases.
std::expected<std::optional<uint32_t>, Error> Lexer::read_hex_int(uint8_t count, std::string* raw) {
  std::optional<uint32_t> value;
  size_t n = 0;
  bool last_digit = false;
  SourcePos run_start = cur_pos();
  while (cur_ < end_) {
    auto c = static_cast<unsigned char>(*cur_);
    if (c == '_') {
      bool ok = last_digit && cur_ + 1 < end_ && digit_value(static_cast<unsigned char>(cur_[1])) < 16;
      if (!ok)
        emit_error_span(SourceSpan(run_start, cur_pos()), SyntaxError(SyntaxErrorKind::NumericSeparatorIsAllowedOnlyBetweenTwoDigits));
      if (raw) *raw += '_';
      ++cur_;
      continue;
    }
    int d = digit_value(c);
    if (d >= 16) break;
    if (raw) *raw += static_cast<char>(c);
    ++cur_;
    // Tested before multiplying: 0x0FFFFFFF * 16 + 15 is 0xFFFFFFFF, the largest value that fits.
    if (value && *value > 0x0FFFFFFF)
      return std::unexpected(error_span(state_.token_start, state_.token_start, SyntaxError(SyntaxErrorKind::InvalidUnicodeEscape)));
    value = value ? *value * 16 + static_cast<uint32_t>(d) : static_cast<uint32_t>(d);
    ++n;
    last_digit = true;
    // Leaves what follows unread: in \x414 the value is 0x41 and the last 4 is ordinary text.
    if (count != 0 && n == count) return value;
  }
  if (count != 0 && n < count) return std::optional<uint32_t>();
  if (n == 0) return std::optional<uint32_t>();
  return value;
}

}  // namespace zek::parser
