#pragma once
// A per-lexer table from word texts to their atoms and word classes (keyword, null, true,
// false or identifier), so that a word seen again costs one hash probe instead of a
// keyword test and a lookup in the process-wide interner. Shared by a lexer and its copies;
// used by one thread at a time.
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/atom.h"

namespace zek::parser {

class WordAtoms {
 public:
  // Word classes: a Keyword's number, or one of these.
  static constexpr uint8_t kNull = 100, kTrue = 101, kFalse = 102, kIdent = 255;

  struct Entry {
    uint64_t head = 0;            // the first 8 bytes (fewer for a shorter word, zero-padded)
    uint32_t len = kEmptyLen;     // kEmptyLen marks a free slot
    uint8_t code = kIdent;        // the word class
    const char* text = nullptr;   // a kept copy of the whole word (longer words only)
    Atom atom;
    // The references of `atom` taken ahead for the tokens of this word: a table lives from
    // parse to parse on its thread, and threads that parse at once share most names.
    mutable AtomStock stock;
  };

  // The most words the table holds; a word past them empties it first. A file of names met once
  // each (the keys of a large object literal, its strings' values) would otherwise grow a table of
  // some hundred bytes a word that lives as long as the parse; a name met again after the table
  // starts over costs one more lookup in the process-wide interner.
  static constexpr size_t kMaxWords = size_t{1} << 14;

  // `classify` gives the class of a word met for the first time.
  using Classify = uint8_t (*)(std::string_view);
  explicit WordAtoms(Classify classify) : slots_(kInitialSlots), classify_(classify) {}
  WordAtoms(const WordAtoms&) = delete;
  WordAtoms& operator=(const WordAtoms&) = delete;
  ~WordAtoms() {
    for (const Entry& e : slots_) e.stock.give_back(e.atom);
  }

  // The entry of the word at [s, s + n); `limit` is the end of the readable buffer that
  // holds it (reads stay below it). The reference stays valid until the next call.
  [[gnu::always_inline]] const Entry& get(const char* s, size_t n, const char* limit) {
    // Quick probe for the common case: a word of up to 8 bytes that is already known.
    if constexpr (std::endian::native == std::endian::little) {
      if (n <= 8 && limit - s >= 8) [[likely]] {
        uint64_t head = load64(s) & kHeadMask[n];
        const Entry* slots = slots_.data();
        for (size_t i = hash(head, s, n) >> shift_;; i = (i + 1) & mask_) {
          const Entry& e = slots[i];
          if (e.head == head && e.len == static_cast<uint32_t>(n)) return e;
          if (e.len == kEmptyLen) break;
        }
      }
    }
    return get_or_insert(s, n, limit);
  }
  // The entry of a known word of 1 to 8 bytes at [s, s + n) with 8 readable bytes at s, or
  // null for an unknown word.
  [[gnu::always_inline]] const Entry* find_short(const char* s, size_t n) const {
    uint64_t head = load_head(s, n, s + 8);
    const Entry* slots = slots_.data();
    for (size_t i = hash(head, s, n) >> shift_;; i = (i + 1) & mask_) {
      const Entry& e = slots[i];
      if (e.head == head && e.len == static_cast<uint32_t>(n)) return &e;
      if (e.len == kEmptyLen) return nullptr;
    }
  }
  // The entry of a known word of more than 8 bytes at [s, s + n), or null for an unknown
  // word; reads stay inside the word.
  [[gnu::always_inline]] const Entry* find_long(const char* s, size_t n) const {
    uint64_t head = load64_any(s);
    const Entry* slots = slots_.data();
    for (size_t i = hash(head, s, n) >> shift_;; i = (i + 1) & mask_) {
      const Entry& e = slots[i];
      if (e.head == head && e.len == n && same_rest(e, s, n)) return &e;
      if (e.len == kEmptyLen) return nullptr;
    }
  }
  [[gnu::noinline]] const Entry& get(std::string_view text) { return get(text.data(), text.size(), text.data() + text.size()); }
  // Number of words kept.
  size_t size() const { return used_; }

 private:
  [[gnu::noinline]] const Entry& get_or_insert(const char* s, size_t n, const char* limit) {
    uint64_t head = load_head(s, n, limit);
    uint64_t h = hash(head, s, n);
    for (size_t i = h >> shift_;; i = (i + 1) & mask_) {
      Entry& e = slots_[i];
      if (e.head == head && e.len == n && (n <= 8 || same_rest(e, s, n))) return e;
      if (e.len == kEmptyLen) return insert(i, h, head, std::string_view(s, n));
    }
  }

  static constexpr uint32_t kEmptyLen = UINT32_MAX;
  static constexpr size_t kInitialSlots = 1024;
  static constexpr unsigned kInitialShift = 64 - 10;
  static constexpr size_t kBlockSize = 16 * 1024;
  static constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

  // The mask of the first n bytes of a little-endian word, for n up to 8.
  static constexpr uint64_t kHeadMask[9] = {
      0, 0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFF, 0xFFFFFFFFFFull, 0xFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFull, ~uint64_t{0},
  };

  static uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  // The first min(n, 8) bytes as a little-endian number, zero-padded.
  static uint64_t load_head(const char* s, size_t n, const char* limit) {
    if constexpr (std::endian::native == std::endian::little) {
      if (limit - s >= 8) return load64(s) & kHeadMask[n < 8 ? n : 8];
    }
    uint64_t w = 0;
    for (size_t i = 0; i < n && i < 8; ++i) w |= uint64_t{static_cast<unsigned char>(s[i])} << (8 * i);
    return w;
  }
  // Multiplicative hashing: the table index is taken from the top bits. A word of up to 8
  // bytes hashes its head alone (equal heads of different lengths, from texts with NUL
  // bytes, are told apart by the length); a longer one adds its length and the bytes after
  // the first 8, read as 8-byte words (the last one may overlap).
  static uint64_t hash(uint64_t head, const char* s, size_t n) {
    if (n > 8) [[unlikely]] return hash_rest((head ^ n) * kMul, s, n);
    return head * kMul;
  }
  static uint64_t hash_rest(uint64_t h, const char* s, size_t n) {
    size_t i = 8;
    for (; i + 8 <= n; i += 8) h = ((h ^ (h >> 29)) ^ load64_any(s + i)) * kMul;
    if (i < n) h = ((h ^ (h >> 29)) ^ load64_any(s + n - 8)) * kMul;
    return h;
  }
  // Whether the bytes of a word of more than 8 bytes after its first 8 equal the entry's
  // (of the same length, whose first 8 bytes are known to match): the last 8 first, then
  // those between.
  static bool same_rest(const Entry& e, const char* s, size_t n) {
    if (load64_any(s + n - 8) != load64_any(e.text + n - 8)) return false;
    for (size_t j = 8; j + 8 < n; j += 8)
      if (load64_any(s + j) != load64_any(e.text + j)) return false;
    return true;
  }
  static uint64_t load64_any(const char* p) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&w, p, 8);
    } else {
      for (int i = 0; i < 8; ++i) w |= uint64_t{static_cast<unsigned char>(p[i])} << (8 * i);
    }
    return w;
  }

  const Entry& insert(size_t i, uint64_t h, uint64_t head, std::string_view text) {
    Atom a(text);
    uint8_t code = classify_(text);
    if (text.size() > kBlockSize / 4) {  // very long words are not kept
      last_ = Entry{head, static_cast<uint32_t>(text.size()), code, nullptr, std::move(a)};
      return last_;
    }
    if (used_ + 1 > slots_.size() / 2) {
      if (used_ >= kMaxWords) start_over();
      else grow();
      i = h >> shift_;
      while (slots_[i].len != kEmptyLen) i = (i + 1) & mask_;
    }
    Entry& e = slots_[i];
    e.head = head;
    e.len = static_cast<uint32_t>(text.size());
    e.code = code;
    e.text = text.size() > 8 ? keep(text) : nullptr;
    e.atom = std::move(a);
    ++used_;
    return e;
  }

  const char* keep(std::string_view bytes) {
    if (blocks_.empty() || block_used_ + bytes.size() > kBlockSize) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      block_used_ = 0;
    }
    char* dst = blocks_.back().get() + block_used_;
    std::memcpy(dst, bytes.data(), bytes.size());
    block_used_ += bytes.size();
    return dst;
  }

  // Empties the table, keeping its size and one block for the texts of longer words.
  void start_over() {
    for (Entry& e : slots_) {
      if (e.len == kEmptyLen) continue;
      e.stock.give_back(e.atom);
      e = Entry{};
    }
    used_ = 0;
    if (!blocks_.empty()) blocks_.resize(1);
    block_used_ = 0;
  }

  // Doubles the table; entries keep their hash inputs (head, length, text), so it is
  // recomputed from them.
  void grow() {
    std::vector<Entry> old(slots_.size() * 2);
    old.swap(slots_);
    --shift_;
    mask_ = slots_.size() - 1;
    size_t mask = mask_;
    for (auto& e : old) {
      if (e.len == kEmptyLen) continue;
      uint64_t h = hash(e.head, e.text, e.len);
      size_t i = h >> shift_;
      while (slots_[i].len != kEmptyLen) i = (i + 1) & mask;
      slots_[i] = std::move(e);
    }
  }

  std::vector<Entry> slots_;
  unsigned shift_ = kInitialShift;
  size_t mask_ = kInitialSlots - 1;
  size_t used_ = 0;
  Classify classify_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_used_ = 0;
  Entry last_;
};

// The class of a word for the table: a keyword's number, kNull, kTrue, kFalse or kIdent.
uint8_t word_class(std::string_view word);

}  // namespace zek::parser
