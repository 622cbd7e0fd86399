/*
 * Builds JavaScript source text from stored values: quoted strings, ASCII identifiers, template
 * text, numbers and big integers. Text is read one code point at a time by decode_wtf8, and the
 * string and identifier paths share escape_char, while template text has its own rules because its
 * input already contains escapes. Numbers start from number_text, whose plain decimal form
 * format_number_lit then tries to beat in length. No state is kept between calls. The functions
 * that return a view hand back either the input or the caller's buffer, so both must outlive the
 * result.
 */
#include "codegen/js/quote.h"

#include <gmp.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace zek::codegen {

namespace {

constexpr char kLowerHex[] = "0123456789abcdef";
constexpr char kUpperHex[] = "0123456789ABCDEF";

// Decodes one character of generalized UTF-8 (surrogate code points allowed, as the tree
// keeps lone surrogates in that form). A malformed byte reads as U+FFFD and advances one.
char32_t decode_wtf8(std::string_view s, size_t& i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (len == 0 || b0 > 0xF4 || i + len > s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the first byte, 0x0F for three bytes. E2 82 AC gives 2,
  // then 0x82, then 0x20AC.
  char32_t c = b0 & (0x7F >> len);
  for (int k = 1; k < len; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // A value that would fit in fewer bytes is refused. C0 80 decodes to 0, below 0x80, so it reads
  // as U+FFFD, and the 80 left over reads as a second one.
  if (c < kMin[len] || c > 0x10FFFF) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return c;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

void append_hex(std::string& out, uint32_t v, int digits, const char* table) {
  for (int k = digits - 1; k >= 0; --k) out.push_back(table[(v >> (4 * k)) & 0xF]);
}

void append_u4(std::string& out, uint32_t v) {
  out += "\\u";
  append_hex(out, v, 4, kUpperHex);
}

void append_x2(std::string& out, uint32_t v) {
  out += "\\x";
  append_hex(out, v, 2, kLowerHex);
}

void append_braced(std::string& out, uint32_t v) {
  out += "\\u{";
  char buf[8];
  auto r = std::to_chars(buf, buf + sizeof buf, v, 16);
  for (char* p = buf; p != r.ptr; ++p) out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*p))));
  out.push_back('}');
}

enum class Quoting { String, Ident };

// One character of a string body or an escaped identifier.
void escape_char(std::string& out, char32_t c, bool ascii_only, uint8_t target, Quoting mode) {
  switch (c) {
    // The full `\x00` is used because `\0` followed by a digit in the text would read as a
    // different escape.
    case 0x00: out += "\\x00"; return;
    case 0x08: out += "\\b"; return;
    case 0x09: out.push_back('\t'); return;
    case 0x0A: out += "\\n"; return;
    case 0x0B: out += "\\v"; return;
    case 0x0C: out += "\\f"; return;
    case 0x0D: out += "\\r"; return;
    case '\\': out += "\\\\"; return;
    case 0x2028: out += "\\u2028"; return;
    case 0x2029: out += "\\u2029"; return;
    case 0xFEFF: out += "\\uFEFF"; return;
    default: break;
  }
  if (c < 0x10) {
    out += "\\x0";
    out.push_back(kLowerHex[c]);
  } else if (c < 0x20) {
    append_x2(out, c);
  } else if (c < 0x7F) {
    out.push_back(static_cast<char>(c));
  } else if (c <= 0xFF) {
    if (mode == Quoting::String) append_x2(out, c);
    else append_u4(out, c);
  } else if (c >= 0xD800 && c <= 0xDFFF) {
    // A lone surrogate has no UTF-8 form: only its escape can carry it.
    append_u4(out, c);
  } else if (c < 0x10000) {
    if (ascii_only) append_u4(out, c);
    else append_utf8(out, c);
  } else if (target < 2) {
    append_u4(out, 0xD800 + ((c - 0x10000) >> 10));
    append_u4(out, 0xDC00 + (c & 0x3FF));
  } else if (ascii_only) {
    append_braced(out, c);
  } else {
    append_utf8(out, c);
  }
}

bool is_hex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string quote_js_string(std::string_view value, bool ascii_only, uint8_t target) {
  std::string body;
  body.reserve(value.size() + 2);
  size_t doubles = 0, singles = 0;
  for (size_t i = 0; i < value.size();) {
    char32_t c = decode_wtf8(value, i);
    if (c == '"') ++doubles;
    if (c == '\'') ++singles;
    escape_char(body, c, ascii_only, target, Quoting::String);
  }
  // The delimiter that needs fewer backslashes wins and a tie goes to the double quote: `say "hi"`
  // is put in single quotes, `it's` in double quotes.
  char quote = doubles > singles ? '\'' : '"';
  std::string out;
  out.reserve(body.size() + 2 + (quote == '"' ? doubles : singles));
  out.push_back(quote);
  // Going byte by byte is enough, since no byte of a longer UTF-8 character equals a quote and the
  // escapes above add none.
  for (char ch : body) {
    if (ch == quote) out.push_back('\\');
    out.push_back(ch);
  }
  out.push_back(quote);
  return out;
}

std::string_view escape_ident_ascii(std::string_view text, uint8_t target, std::string& buf) {
  bool ascii = true;
  for (unsigned char b : text) ascii &= b < 0x80;
  if (ascii) return text;
  buf.clear();
  for (size_t i = 0; i < text.size();) {
    char32_t c = decode_wtf8(text, i);
    if (c == '"' || c == '\'') buf.push_back(static_cast<char>(c));
    else escape_char(buf, c, true, target, Quoting::Ident);
  }
  return buf;
}

std::string_view drop_nul_after_backslash(std::string_view text, std::string& buf) {
  static constexpr std::string_view kPair("\\\0", 2);
  size_t at = text.find(kPair);
  if (at == std::string_view::npos) return text;
  buf.clear();
  size_t from = 0;
  while (at != std::string_view::npos) {
    // Copies up to and including the backslash, then skips the NUL: the bytes a, backslash, NUL, b
    // become a, backslash, b.
    buf.append(text.substr(from, at + 1 - from));
    from = at + 2;
    at = text.find(kPair, from);
  }
  buf.append(text.substr(from));
  return buf;
}

std::string escape_tpl_text(std::string_view raw, bool ascii_only) {
  std::string out;
  out.reserve(raw.size());
  // Set once a `$` has been written bare, so that a later `\{` keeps its backslash and cannot open
  // a substitution.
  bool dollar_written = false;
  auto next_is_digit_1_9 = [&](size_t i) { return i < raw.size() && raw[i] >= '1' && raw[i] <= '9'; };
  auto plain = [&](char32_t c, size_t next) {
    switch (c) {
      case 0x00: out += next_is_digit_1_9(next) ? "\\x00" : "\\0"; return;
      case 0x08: out += "\\b"; return;
      case 0x0B: out += "\\v"; return;
      case 0x0C: out += "\\f"; return;
      case '$': out.push_back('$'); dollar_written = true; return;
      case 0x2028: out += "\\u2028"; return;
      case 0x2029: out += "\\u2029"; return;
      case 0xFEFF: out += "\\uFEFF"; return;
      default: break;
    }
    if (c < 0x7F) out.push_back(static_cast<char>(c));
    else if (c <= 0xFF) append_x2(out, c);
    else if (ascii_only) append_braced(out, c);
    else append_utf8(out, c);
  };
  size_t i = 0;
  while (i < raw.size()) {
    char32_t c = decode_wtf8(raw, i);
    if (c != '\\') {
      plain(c, i);
      continue;
    }
    if (i >= raw.size()) {
      out.push_back('\\');
      break;
    }
    size_t at = i;
    char32_t e = decode_wtf8(raw, i);
    switch (e) {
      case '\n': case '\r': case '\\': case '`': case 'b': case 'f': case 'r': case 'u': case 'v':
      case '0': case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        out.push_back('\\');
        out.append(raw.substr(at, i - at));
        break;
      case 't': out.push_back('\t'); break;
      case 'n': out.push_back('\n'); break;
      case 'x': {
        uint32_t v = 0;
        int n = 0;
        while (n < 2 && i < raw.size() && is_hex(raw[i])) {
          char d = raw[i];
          v = v * 16 + static_cast<uint32_t>(d <= '9' ? d - '0' : (d | 0x20) - 'a' + 10);
          ++i;
          ++n;
        }
        if (v == 0) {
          out += next_is_digit_1_9(i) ? "\\x00" : "\\0";
        } else if (v < 16) {
          out += "\\x0";
          out.push_back(kLowerHex[v]);
        } else if (v < 32 || v >= 127 || v == 0x24 || v == 0x5C || v == 0x60) {
          // The dollar sign, backslash and backtick stay escaped, as each has a meaning of its own
          // in a template.
          append_x2(out, v);
        } else if (v == 0x7B) {
          if (dollar_written) {
            append_x2(out, v);
            dollar_written = false;
          } else {
            out.push_back('{');
          }
        } else {
          out.push_back(static_cast<char>(v));
        }
        break;
      }
      case '{':
        if (dollar_written) {
          out += "\\{";
          dollar_written = false;
        } else {
          out.push_back('{');
        }
        break;
      case '$':
        // `\${` keeps its backslash, as dropping it would start a substitution; `\$a` becomes
        // `$a`.
        if (i < raw.size() && raw[i] == '{') {
          out += "\\$";
        } else {
          out.push_back('$');
          dollar_written = true;
        }
        break;
      // A backslash before a line separator is a line continuation and adds nothing to the string,
      // so both are dropped.
      case 0x2028: case 0x2029: break;
      default: plain(e, i); break;
    }
  }
  return out;
}

std::string number_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<size_t>(r.ptr - buf));
  std::string out;
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exp = 0;
  // from_chars does not accept a plus sign, so it is stepped over; a minus is read as part of the
  // number.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exp);
  // The value is 0.<digits> times 10 to the power point.
  int point = exp + 1;
  int n = static_cast<int>(digits.size());
  // 123.45 has digits 12345 and point 3, so it is cut into 123 and 45; 0.005 has digit 5 and point
  // -2, which puts two zeros after `0.`.
  if (point >= n) {
    out += digits;
    out.append(static_cast<size_t>(point - n), '0');
  } else if (point > 0) {
    out.append(digits, 0, static_cast<size_t>(point));
    out.push_back('.');
    out.append(digits, static_cast<size_t>(point));
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out += digits;
  }
  return out;
}

std::string format_number_lit(double value) {
  std::string second = number_text(value);
  if (!std::isnan(value) && std::trunc(value) == value && std::fabs(value) <= 9223372036854775808.0) {
    double mag = std::fabs(value);
    // 2^63 itself is above INT64_MAX, so that is used in its place; its hex text still reads back
    // as 2^63 once rounded to a double.
    uint64_t m = mag >= 9223372036854775808.0 ? uint64_t(INT64_MAX) : static_cast<uint64_t>(mag);
    std::string hex = std::signbit(value) ? "-0x" : "0x";
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, m, 16);
    hex.append(buf, r.ptr);
    if (hex.size() < second.size()) second = hex;
  }
  std::string first = number_text(value);
  if (first.size() >= 2 && first.starts_with("0.")) first.erase(0, 1);
  if (first.size() >= 3 && first.starts_with("-0.")) first.erase(1, 1);
  if (first.size() >= 4 && first.starts_with(".000")) {
    size_t k = 0;
    while (1 + k < first.size() && first[1 + k] == '0') ++k;
    std::string d = first.substr(1 + k);
    // 0.00015 has become `.00015`: three zeros and the digits 15, so the exponent is 2 + 3 and the
    // text is `15e-5`.
    first = d + "e-" + std::to_string(d.size() + k);
  } else if (first.size() >= 3 && first.ends_with("000")) {
    size_t n = 0;
    while (n < first.size() && first[first.size() - 1 - n] == '0') ++n;
    first.resize(first.size() - n);
    first += "e" + std::to_string(n);
  }
  return first.size() < second.size() ? first : second;
}

bool is_plain_integer_text(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // A dot after such text would be taken as its decimal point. `0` counts, but `07` does not.
  return !(text.size() >= 2 && text[0] == '0');
}

bool lacks_dot_and_exponent(std::string_view text) {
  return text.find('.') == std::string_view::npos && text.find('e') == std::string_view::npos;
}

std::string bigint_digits(const BigIntValue& v, int base) {
  if (v.is_zero() || v.limbs.empty()) return "0";
  mpz_t z;
  mpz_init(z);
  // Limbs are read lowest first in native byte order, as a magnitude: {0, 1} is 2^64. The sign is
  // added at the end.
  mpz_import(z, v.limbs.size(), -1, sizeof(uint64_t), 0, 0, v.limbs.data());
  // Two extra bytes leave room for a sign and the final NUL; the estimate can be one digit too
  // long, so the string is then cut to its real length.
  std::string out(mpz_sizeinbase(z, base) + 2, '\0');
  mpz_get_str(out.data(), base, z);
  out.resize(std::strlen(out.c_str()));
  mpz_clear(z);
  if (v.sign == BigIntSign::Minus) out.insert(out.begin(), '-');
  return out;
}

// The sign is ignored. From 1e16 on hex is shorter: 1e16 has 17 decimal digits, but 14 hex digits
// and `0x` make 16 characters. A second limb counts as large by itself, so the highest limb must
// not be zero.
bool at_least_1e16(const BigIntValue& v) {
  if (v.limbs.size() > 1) return true;
  return !v.limbs.empty() && v.limbs[0] >= 10000000000000000ull;
}

}  // namespace zek::codegen
