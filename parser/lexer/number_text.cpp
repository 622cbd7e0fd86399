#include "parser/lexer/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "common/diagnostics.h"

namespace zek::parser::number_text {

namespace {

// Whether an out-of-range decimal text is too large (true) or too small (false): the
// decimal exponent of its first significant digit decides.
bool decimal_overflows(std::string_view text) {
  size_t e = text.find_first_of("eE");
  std::string_view mant = text.substr(0, e);
  int64_t exp = 0;
  if (e != std::string_view::npos) {
    size_t i = e + 1;
    bool neg = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
    for (; i < text.size(); ++i) {
      if (exp < (int64_t{1} << 40)) exp = exp * 10 + (text[i] - '0');
    }
    if (neg) exp = -exp;
  }
  size_t dot = mant.find('.');
  std::string_view ip = mant.substr(0, dot);
  std::string_view fp = dot == std::string_view::npos ? std::string_view() : mant.substr(dot + 1);
  int64_t lead = 0;
  bool found = false;
  for (size_t i = 0; i < ip.size(); ++i)
    if (ip[i] != '0') {
      lead = static_cast<int64_t>(ip.size() - i - 1);
      found = true;
      break;
    }
  if (!found)
    for (size_t j = 0; j < fp.size(); ++j)
      if (fp[j] != '0') {
        lead = -static_cast<int64_t>(j + 1);
        found = true;
        break;
      }
  if (!found) return false;
  return lead + exp >= 0;
}

}  // namespace

double decimal_to_f64(std::string_view text) {
  // Short integers convert exactly without the general reader.
  if (!text.empty() && text.size() <= 15) {
    uint64_t v = 0;
    bool plain = true;
    for (char c : text) {
      if (c < '0' || c > '9') {
        plain = false;
        break;
      }
      v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (plain) return static_cast<double>(v);
  }
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) return decimal_overflows(text) ? HUGE_VAL : 0.0;
  // The readers pass only texts of digit runs; anything else is a defect.
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) internal_error("failed to parse float literal");
  return v;
}

double radix_to_f64(std::string_view digits, int radix) {
  int bits_per_digit = radix == 2 ? 1 : radix == 8 ? 3 : 4;
  uint64_t m = 0;     // the leading significant bits, at most 64 of them
  int nbits = 0;      // bits held in m
  int64_t extra = 0;  // bits beyond those in m (binary exponent)
  bool sticky = false;
  for (char ch : digits) {
    int d = ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
    for (int b = bits_per_digit - 1; b >= 0; --b) {
      int bit = (d >> b) & 1;
      if (nbits == 0 && bit == 0) continue;  // leading zeros
      if (nbits < 64) {
        m = (m << 1) | static_cast<uint64_t>(bit);
        ++nbits;
      } else {
        ++extra;
        sticky |= bit != 0;
      }
    }
  }
  if (nbits == 0) return 0.0;
  if (nbits > 53) {
    int drop = nbits - 53;
    uint64_t half = uint64_t{1} << (drop - 1);
    uint64_t rest = m & ((half << 1) - 1);
    m >>= drop;
    extra += drop;
    bool above = rest > half || (rest == half && sticky);
    bool tie = rest == half && !sticky;
    if (above || (tie && (m & 1))) {
      ++m;
      if (m == (uint64_t{1} << 53)) {
        m >>= 1;
        ++extra;
      }
    }
  }
  if (extra > 2000) return HUGE_VAL;
  return std::ldexp(static_cast<double>(m), static_cast<int>(extra));
}

}  // namespace zek::parser::number_text
