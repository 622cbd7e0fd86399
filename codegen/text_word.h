#pragma once
// A short text held in one machine word, for the printers' one-store writes (write_word and
// the other word writes of a writer's run), made at compile time from a table of texts.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zek::codegen {

struct TextWord {
  uint64_t bytes = 0;  // the text's bytes, the first one lowest
  size_t size = 0;     // 0 for a text longer than a word, which is written as text
};

constexpr TextWord text_word(std::string_view text) {
  TextWord w;
  if (text.size() > 8) return w;
  for (size_t i = 0; i < text.size(); ++i) w.bytes |= uint64_t(static_cast<unsigned char>(text[i])) << (8 * i);
  w.size = text.size();
  return w;
}

}  // namespace zek::codegen
