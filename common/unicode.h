#pragma once
// Unicode identifier and white-space properties (ID_Start, ID_Continue, White_Space).
// ASCII is answered inline; other code points from bit tables built once from ICU.
#include <cstdint>

namespace zek::unicode {

namespace detail {
bool id_start_slow(char32_t c);
bool id_continue_slow(char32_t c);
bool white_space_slow(char32_t c);
}  // namespace detail

inline bool is_ascii_id_start(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
}
inline bool is_ascii_id_continue(char32_t c) { return is_ascii_id_start(c) || (c >= '0' && c <= '9'); }

// The Unicode ID_Start property (no "$" or "_": callers add those for JavaScript).
inline bool is_id_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return detail::id_start_slow(c);
}
// The Unicode ID_Continue property.
inline bool is_id_continue(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return detail::id_continue_slow(c);
}
// The Unicode White_Space property.
inline bool is_white_space(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= 0x09 && c <= 0x0D);
  return detail::white_space_slow(c);
}

// JavaScript identifier characters: ID_Start plus "$" and "_"; ID_Continue plus "$",
// U+200C and U+200D.
inline bool is_js_id_start(char32_t c) {
  return c < 0x80 ? is_ascii_id_start(c) : detail::id_start_slow(c);
}
inline bool is_js_id_continue(char32_t c) {
  if (c < 0x80) return is_ascii_id_continue(c);
  return c == 0x200C || c == 0x200D || detail::id_continue_slow(c);
}

}  // namespace zek::unicode
