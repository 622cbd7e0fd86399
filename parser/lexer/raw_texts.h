#pragma once
// A set of shared texts keyed by content: equal raw texts read by one lexer (and its
// snapshots) share one SharedText.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/shared_text.h"

namespace zek::parser {

class RawTextInterner {
 public:
  RawTextInterner() : slots_(kInitialSlots) {}
  // The existing text with this content (one more reference), or a new remembered one.
  SharedText intern(std::string_view text);
  // The same for an owned text; the buffer is dropped when an equal text exists.
  SharedText intern_owned(std::string&& text);
  size_t size() const { return texts_.size(); }

 private:
  // Open addressing over the texts in reading order: a slot holds a text's hash and its
  // index plus one (0: free).
  struct Slot {
    uint64_t hash = 0;
    uint32_t index = 0;
  };
  static constexpr size_t kInitialSlots = 256;
  static uint64_t hash(std::string_view s);
  void grow();

  std::vector<Slot> slots_;
  std::vector<SharedText> texts_;
};

}  // namespace zek::parser
