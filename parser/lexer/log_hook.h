#pragma once
// Warning events of the lexer ("Lexer error at " and the span). Nothing listens to them yet:
// the hook drops every event without building its message. When the structured log lands,
// this forwards to it.
#include <string_view>

namespace zek::parser::lexer_log {

inline constexpr bool kEnabled = false;

template <typename MakeMessage>
inline void warn(std::string_view /*target*/, MakeMessage&& make_message) {
  if constexpr (kEnabled) (void)make_message();
}

}  // namespace zek::parser::lexer_log
