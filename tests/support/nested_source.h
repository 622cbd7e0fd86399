#pragma once
// Source text for the tests of deep input: nested n levels deep (prefix, n opens, the middle,
// n closes), or one piece repeated.
#include <cstring>
#include <string>
#include <string_view>

namespace zek::testing {

inline std::string nest(const char* prefix, const char* open, int n, const char* mid, const char* close) {
  std::string s = prefix;
  for (int i = 0; i < n; ++i) s += open;
  s += mid;
  for (int i = 0; i < n; ++i) s += close;
  return s;
}

// Whether `text` is the error `what` of work stopped for depth, placed as "<what> (at
// <file>:1:<column>)" inside the nesting of `src` (made by nest() from `prefix` and `open`):
// past the first level, where the depth ran out, not at the top.
inline bool stopped_inside(std::string_view text, std::string_view what, const std::string& src, const char* prefix,
                           const char* open) {
  if (!text.starts_with(what) || !text.substr(what.size()).starts_with(" (at ") || !text.ends_with(")")) return false;
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon < 2 || text.substr(colon - 2, 3) != ":1:") return false;
  const size_t column = std::strtoul(std::string(text.substr(colon + 1)).c_str(), nullptr, 10);
  return column > std::strlen(prefix) + std::strlen(open) && column <= src.size();
}

// `s` written `n` times in a row.
inline std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(n > 0 ? n : 0));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace zek::testing
