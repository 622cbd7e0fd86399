/*
 * Turns doubles into decimal text in three styles, which differ in how they spell infinities and
 * zero and in when they switch to an exponent. Each style answers non-finite values itself, then
 * gets the shortest round-trip digits and the place of the decimal point from one shared step. The
 * sign travels apart from the digits, so each style writes it before laying them out.
 */
#include "common/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>
#include <system_error>

#include "common/diagnostics.h"

namespace zek {

ShortestDigits shortest_digits(double value) {
  ShortestDigits out;
  out.negative = std::signbit(value);
  if (!std::isfinite(value)) unreachable("shortest digits of a non-finite number");
  char buf[64];
  // Scientific form of the shortest round-trip representation: d[.ddd]e±XX.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  if (ec != std::errc()) unreachable("number formatting failed");
  std::string_view text(buf, static_cast<size_t>(end - buf));
  size_t e = text.find('e');
  if (e == std::string_view::npos) unreachable("number formatting gave no exponent");
  for (char c : text.substr(0, e))
    if (c != '.') out.digits += c;
  int exp10 = 0;
  std::string_view exp_text = text.substr(e + 1);
  // from_chars takes a minus sign but no plus, so without this e+03 would leave exp10 at 0.
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);
  while (out.digits.size() > 1 && out.digits.back() == '0') out.digits.pop_back();
  // Counts the digits before the decimal point: 1234.5 prints as 1.2345e+03, giving digits 12345
  // and point 4.
  out.point = out.digits == "0" ? 1 : exp10 + 1;
  return out;
}

namespace {

// Positional notation of the digits (no sign).
void append_positional(std::string& out, const ShortestDigits& d) {
  const int k = static_cast<int>(d.digits.size());
  const int n = d.point;
  // With digits 12, point 4 gives 1200, point 1 gives 1.2 and point -1 gives 0.012.
  if (k <= n) {
    out += d.digits;
    out.append(static_cast<size_t>(n - k), '0');
  } else if (n > 0) {
    out.append(d.digits, 0, static_cast<size_t>(n));
    out += '.';
    out.append(d.digits, static_cast<size_t>(n));
  } else {
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += d.digits;
  }
}

// Exponential notation: mantissa with a point only when it has more than one digit, "e",
// then the exponent with "-" when negative and, when `plus` is set, "+" otherwise.
void append_exponential(std::string& out, const ShortestDigits& d, bool plus) {
  out += d.digits[0];
  if (d.digits.size() > 1) {
    out += '.';
    out.append(d.digits, 1);
  }
  out += 'e';
  int exp = d.point - 1;
  if (exp < 0) {
    out += '-';
    exp = -exp;
  } else if (plus) {
    out += '+';
  }
  out += std::to_string(exp);
}

}  // namespace

std::string number_display(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  ShortestDigits d = shortest_digits(value);
  std::string out;
  if (d.negative) out += '-';
  append_positional(out, d);
  return out;
}

std::string number_js_string(double value) {
  if (std::isnan(value)) return "NaN";
  // Returns before the sign is read, so negative zero gives 0 here but -0 in number_display.
  if (value == 0) return "0";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  ShortestDigits d = shortest_digits(value);
  std::string out;
  if (d.negative) out += '-';
  // The point is one more than the exponent: 1e-6 (point -5) stays 0.000001 and 1e-7 becomes
  // exponential, as does 1e21 (point 22), written 1e+21.
  if (d.point > -6 && d.point <= 21) {
    append_positional(out, d);
  } else {
    append_exponential(out, d, /*plus=*/true);
  }
  return out;
}

std::string number_debug_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  ShortestDigits d = shortest_digits(value);
  std::string out;
  if (d.negative) out += '-';
  double mag = std::fabs(value);
  if (mag >= 1e16 || (mag != 0 && mag < 1e-4)) {
    append_exponential(out, d, /*plus=*/false);
  } else {
    append_positional(out, d);
    // No fraction was written when the digits end at or before the point, so 100 becomes 100.0.
    if (static_cast<int>(d.digits.size()) <= d.point) out += ".0";
  }
  return out;
}

}  // namespace zek
