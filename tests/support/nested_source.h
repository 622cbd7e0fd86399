#pragma once
// Source text nested n levels deep, for the tests of deep input: prefix, n opens, the middle,
// n closes.
#include <string>

namespace zek::testing {

inline std::string nest(const char* prefix, const char* open, int n, const char* mid, const char* close) {
  std::string s = prefix;
  for (int i = 0; i < n; ++i) s += open;
  s += mid;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

}  // namespace zek::testing
