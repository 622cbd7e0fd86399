#pragma once
// A set of shared texts keyed by content: equal raw texts read by one lexer (and its
// snapshots) share one SharedText.
#include <array>
#include <cstdint>
#include <cstring>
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

  // The most texts, and bytes of them, the set remembers; a text past them empties it first (see
  // WordAtoms::kMaxWords): the texts themselves live with the tokens and nodes that hold them.
  static constexpr size_t kMaxTexts = size_t{1} << 14;
  static constexpr size_t kMaxTextBytes = size_t{1} << 20;

  RawTextInterner() = default;
  // The existing text with this content (one more reference), or a new remembered one.
  SharedText intern(std::string_view text) { return intern_entry(text).text; }
  // The entry of the text with this content, remembered now if new. The reference stays
  // valid until the next call.
  Entry& intern_entry(std::string_view text);
  // intern_entry for a text of 1 to 8 bytes at p, with 8 readable bytes from p on: a small
  // cache in front of the table answers the texts met most often (short numbers and
  // strings) with one probe.
  Entry& intern_short(const char* p, size_t n) {
    uint64_t head;
    std::memcpy(&head, p, 8);
    head &= ~uint64_t{0} >> (64 - 8 * n);
    ShortSlot& s = short_slots_[((head ^ n) * kShortMul) >> (64 - kShortBits)];
    if (s.head == head && s.len == n) [[likely]]
      return texts_[s.index];
    return intern_short_miss(s, head, p, n);
  }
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
  // The short-text cache: direct-mapped, a slot holds a text's bytes (zero-padded), its
  // length (0: free) and its index in texts_; a miss replaces the slot's text.
  struct ShortSlot {
    uint64_t head = 0;
    uint32_t len = 0;
    uint32_t index = 0;
  };
  static constexpr unsigned kShortBits = 8;
  static constexpr uint64_t kShortMul = 0x9E3779B97F4A7C15ull;
  [[gnu::noinline]] Entry& intern_short_miss(ShortSlot& s, uint64_t head, const char* p, size_t n);
  static uint64_t hash(std::string_view s);
  void grow();
  void start_over();

  std::vector<Slot> slots_;
  std::vector<Entry> texts_;
  std::array<ShortSlot, size_t{1} << kShortBits> short_slots_{};
  size_t bytes_ = 0;
};

}  // namespace zek::parser
