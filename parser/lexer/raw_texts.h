#pragma once
// A set of shared texts keyed by content: equal raw texts read by one lexer (and its
// snapshots) share one SharedText.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/atom.h"
#include "common/shared_text.h"

namespace zek::parser {

class RawTextInterner {
 public:
  // A remembered text, with room for an atom that belongs to it: the value of a string
  // literal whose raw text it is (empty until the lexer sets it).
  struct Entry {
    SharedText text;
    Atom value;
  };

  RawTextInterner() = default;
  // The existing text with this content (one more reference), or a new remembered one.
  SharedText intern(std::string_view text) { return intern_entry(text).text; }
  // The entry of the text with this content, remembered now if new. The reference stays
  // valid until the next call.
  Entry& intern_entry(std::string_view text);
  // The same for an owned text; the buffer is dropped when an equal text exists.
  SharedText intern_owned(std::string&& text);
  size_t size() const { return texts_.size(); }
  // Total bytes of the remembered texts.
  size_t bytes() const { return bytes_; }

 private:
  // Open addressing over the texts in reading order: a slot holds a text's hash and its
  // index plus one (0: free). The table is made at the first text.
  struct Slot {
    uint64_t hash = 0;
    uint32_t index = 0;
  };
  static constexpr size_t kInitialSlots = 256;
  static uint64_t hash(std::string_view s);
  void grow();

  std::vector<Slot> slots_;
  std::vector<Entry> texts_;
  size_t bytes_ = 0;
};

}  // namespace zek::parser
