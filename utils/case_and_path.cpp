/*
 * Converts names, paths and numbers with plain functions that work on bytes and treat only ASCII
 * letters as having case. relative_path_between builds on normalized_components, to_pascal_case on
 * the two conversions before it, and the three shift operators on uint32_image. The processor
 * count is computed on first use and then kept. Functions returning string views point into the
 * caller's text, which must outlive them.
 */
#include "utils/case_and_path.h"

#include <sched.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

#include <re2/re2.h>

namespace zek::utils {

namespace {

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The bytes of the UTF-8 character that starts with `lead`.
size_t utf8_char_len(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;  // a stray continuation byte stands alone
}


// The 32-bit image of a number: NaN and the infinities give 0, everything else is truncated
// and taken modulo 2^32 into [0, 2^32).
uint32_t uint32_image(double x) {
  // Converting a NaN or an out-of-range double to an integer is undefined in C++, so such values
  // are dealt with before the cast.
  if (!std::isfinite(x)) return 0;
  constexpr double kTwo32 = 4294967296.0;
  // fmod keeps the sign of its first operand, so negative results are moved up by 2^32: -1.5
  // truncates to -1 and gives 4294967295, while 4294967297 gives 1.
  double r = std::fmod(std::trunc(x), kTwo32);
  if (r < 0) r += kTwo32;
  if (r < 0) r = 0;
  if (r > 4294967295.0) r = 4294967295.0;
  return static_cast<uint32_t>(r);
}

unsigned count_processors() {
  // A control-group quota (version 2, then version 1) bounds what the process may use.
  auto quota_cpus = []() -> long {
    std::ifstream v2("/sys/fs/cgroup/cpu.max");
    std::string quota;
    long period = 0;
    // The quota is read as text because it may be the word "max".
    if (v2 >> quota >> period) {
      if (quota != "max" && period > 0) {
        long q = std::atol(quota.c_str());
        // Rounds up, so a part of a processor counts as one: a quota of 150000 with a period of
        // 100000 gives 2.
        if (q > 0) return (q + period - 1) / period;
      }
      // A readable version 2 file without a limit settles the matter; version 1 is not asked. Zero
      // tells the code below that there is no quota.
      return 0;
    }
    std::ifstream q1("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    std::ifstream p1("/sys/fs/cgroup/cpu/cpu.cfs_period_us");
    long q = 0, p = 0;
    if (q1 >> q && p1 >> p && q > 0 && p > 0) return (q + p - 1) / p;
    return 0;
  };
  long n = quota_cpus();
  if (n <= 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) n = CPU_COUNT(&set);
  }
  if (n <= 0) n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<unsigned>(n) : 1u;
}

}  // namespace

std::vector<std::string_view> normalized_components(std::string_view path) {
  std::vector<std::string_view> out;
  size_t i = 0;
  // The "<=" admits one last round at the end of the text, which yields an empty component after a
  // trailing "/" and is skipped.
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view c = path.substr(i, j - i);
    i = j + 1;
    if (c.empty() || c == ".") continue;
    if (c == "..") {
      // A ".." removes a name but never another "..", so ".." can only stand at the front of the
      // result: "a/../../b" gives "..", "b".
      if (!out.empty() && out.back() != "..") out.pop_back();
      else out.push_back(c);
      continue;
    }
    out.push_back(c);
  }
  return out;
}

std::string kebab_to_camel_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t dash = text.find('-');
  // Without a dash this copies the whole text, since dash is npos, and the loop doesn't run.
  out.append(text.substr(0, dash));
  while (dash != std::string_view::npos) {
    size_t start = dash + 1;
    dash = text.find('-', start);
    std::string_view seg = text.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start);
    // Skips the empty segment of a double or trailing dash: "a--b" gives "aB" and "foo-" gives
    // "foo".
    if (seg.empty()) continue;
    out.push_back(ascii_upper(seg[0]));
    out.append(seg.substr(1));
  }
  return out;
}

std::string capitalize_first(std::string_view text) {
  if (text.empty()) return {};
  std::string out(text);
  // A first character of several bytes is left as it is.
  size_t first = utf8_char_len(static_cast<unsigned char>(text[0]));
  if (first == 1) out[0] = ascii_upper(out[0]);
  return out;
}

std::string to_pascal_case(std::string_view text) { return capitalize_first(kebab_to_camel_case(text)); }

std::string camel_to_kebab_case(std::string_view text) {
  auto is_upper = [](char c) { return c >= 'A' && c <= 'Z'; };
  auto is_lower = [](char c) { return c >= 'a' && c <= 'z'; };
  auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string out;
  out.reserve(text.size() + 4);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (is_upper(c) && i > 0) {
      char prev = text[i - 1];
      bool next_lower = i + 1 < text.size() && is_lower(text[i + 1]);
      // In "HTMLView" the V gets a dash because i follows it, while T, M and L get none. Looking
      // at text rather than out keeps the original case of the previous letter.
      if (is_lower(prev) || is_digit(prev) || (is_upper(prev) && next_lower)) out += '-';
    }
    out += is_upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::string strip_last_extension(std::string_view text) {
  size_t dot = text.rfind('.');
  // A dot at the very start is part of the name, so ".env" stays whole, while "a.tar.gz" loses
  // only ".gz".
  if (dot == std::string_view::npos || dot == 0) return std::string(text);
  return std::string(text.substr(0, dot));
}

std::pair<std::string_view, std::string_view> strip_query_suffix(std::string_view text) {
  size_t q = text.find('?');
  if (q == std::string_view::npos) return {text, std::string_view()};
  return {text.substr(0, q), text.substr(q)};
}

std::string relative_path_between(std::string_view base, std::string_view target, bool climb_past_parents) {
  std::vector<std::string_view> from = normalized_components(base);
  std::vector<std::string_view> to = normalized_components(target);
  size_t common = 0;
  while (common < from.size() && common < to.size() && from[common] == to[common]) ++common;
  // Any ".." stands at the front of a normalised path, so checking the first component left over
  // is enough. Climbing out of a ".." would need the name of the directory it left, which the text
  // doesn't give.
  if (!climb_past_parents && common < from.size() && from[common] == "..") return {};
  std::string out;
  auto add = [&](std::string_view c) {
    if (!out.empty()) out.push_back('/');
    out.append(c);
  };
  // One ".." for each component of base that is not shared, then the rest of target: "a/b" to
  // "a/c/d" gives "../c/d".
  for (size_t i = common; i < from.size(); ++i) add("..");
  for (size_t i = common; i < to.size(); ++i) add(to[i]);
  return out;
}

std::string collapse_dash_runs(std::string_view text) {
  // Static, so the pattern is compiled once, on the first call.
  static const RE2 dashes("-+");
  std::string out(text);
  RE2::GlobalReplace(&out, dashes, "-");
  return out;
}

bool is_bitwise_op_text(std::string_view op) {
  switch (op.size()) {
    case 1: return op == "&" || op == "|" || op == "^";
    case 2: return op == "<<" || op == ">>";
    case 3: return op == ">>>";
    default: return false;
  }
}

double js_shift_left(double a, double b) {
  // Only the low five bits of the count matter, so shifting by 33 shifts by 1. The mask also keeps
  // the C++ shift below the operand's width.
  uint32_t count = uint32_image(b) & 31u;
  // Shifts the unsigned image, so high bits simply drop out, and reads the result as signed: 1 <<
  // 31 gives -2147483648.
  return static_cast<double>(static_cast<int32_t>(uint32_image(a) << count));
}

double js_shift_right(double a, double b) {
  uint32_t count = uint32_image(b) & 31u;
  // The cast to signed comes before the shift so that the sign is carried along: -8 >> 1 gives -4.
  return static_cast<double>(static_cast<int32_t>(uint32_image(a)) >> count);
}

double js_shift_right_unsigned(double a, double b) {
  uint32_t count = uint32_image(b) & 31u;
  // Stays unsigned throughout, so -1 >>> 0 gives 4294967295.
  return static_cast<double>(uint32_image(a) >> count);
}

// Returns the processor count; a quota or affinity changed after the first call is not noticed.
unsigned utils_lazy_value() {
  // A function-local static: concurrent first calls wait for one computation.
  static const unsigned count = count_processors();
  return count;
}

// The source is pasted into the output as the module name: a line break, a ";", a blank or a
// comment opener in it would end the import line and write the rest as code of the file.
bool pastes_as_module_name(std::string_view src) {
  if (src.empty()) return false;
  for (size_t i = 0; i < src.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the "<= 0x20" test,
    // refusing all non-ASCII names.
    const auto c = static_cast<unsigned char>(src[i]);
    if (c <= 0x20 || c == 0x7f || c == ';') return false;
    if (c == '/' && i + 1 < src.size() && (src[i + 1] == '/' || src[i + 1] == '*')) return false;
    // U+0085, U+2028 and U+2029 end a line too.
    if (c == 0xc2 && i + 1 < src.size() && static_cast<unsigned char>(src[i + 1]) == 0x85) return false;
    if (c == 0xe2 && i + 2 < src.size() && static_cast<unsigned char>(src[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(src[i + 2]) == 0xa8 || static_cast<unsigned char>(src[i + 2]) == 0xa9))
      return false;
  }
  return true;
}

}  // namespace zek::utils
