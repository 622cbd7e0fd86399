#pragma once
// Source text for the tests of deep input: nested n levels deep (prefix, n opens, the middle,
// n closes), or one piece repeated.
#include <string>

namespace zek::testing {

inline std::string nest(const char* prefix, const char* open, int n, const char* mid, const char* close) {
  std::string s = prefix;
  for (int i = 0; i < n; ++i) s += open;
  s += mid;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

// `s` written `n` times in a row.
inline std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace zek::testing
