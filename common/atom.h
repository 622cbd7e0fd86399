#pragma once
// Interned names. An Atom is one 64-bit word:
//   low bits 00: pointer to an entry of the process-wide dynamic set (reference counted);
//   low bits 01: inline text of up to 7 bytes held in the word itself;
//   low bits 10: index into the built-in static word set.
// Every text has exactly one representation, so two atoms are equal exactly when their
// words are equal.
//
// An atom also carries one fact about its text, found once when the text is interned:
// whether a JSON string must escape any of its bytes (a control byte below 0x20, '"' or
// '\\'). Writers of names then copy a plain text without looking at its bytes. The fact
// is bit 2 of an inline or static word, and bit 0 of a dynamic entry's stored hash.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace zek {

namespace atom_detail {
// The texts of the static word set, by index; set up before the first static atom exists.
extern const std::string_view* static_words;
// A dynamic entry: reference count (4 bytes), length (4 bytes), hash (8 bytes), then the text.
inline constexpr size_t kEntryLenOffset = 4;
inline constexpr size_t kEntryHashOffset = 8;
inline constexpr size_t kEntryTextOffset = 16;
// The bit of an inline or static word, and of a dynamic entry's hash, set when the text
// has a byte to escape in JSON.
inline constexpr uint64_t kWordEscapeBit = 4;
inline constexpr uint64_t kEntryEscapeBit = 1;
// Whether `text` has a byte that a JSON string writes escaped.
bool needs_json_escape(std::string_view text) noexcept;
}  // namespace atom_detail

class Atom {
 public:
  enum class Kind : uint8_t { Dynamic, Inline, Static };

  Atom() noexcept : word_(kEmptyWord) {}
  explicit Atom(std::string_view text);
  Atom(const char* text) : Atom(std::string_view(text)) {}
  Atom(const std::string& text) : Atom(std::string_view(text)) {}

  Atom(const Atom& o) noexcept : word_(o.word_) { retain(); }
  Atom(Atom&& o) noexcept : word_(std::exchange(o.word_, kEmptyWord)) {}
  Atom& operator=(const Atom& o) noexcept {
    if (word_ != o.word_) {
      o.retain();
      release();
      word_ = o.word_;
    }
    return *this;
  }
  Atom& operator=(Atom&& o) noexcept {
    if (this != &o) {
      release();
      word_ = std::exchange(o.word_, kEmptyWord);
    }
    return *this;
  }
  ~Atom() { release(); }

  // Inline: identifiers are read on every lookup, comparison and write of the tree.
  std::string_view str() const noexcept {
    switch (word_ & 3) {
      case 0: {
        const char* e = reinterpret_cast<const char*>(word_);
        uint32_t len;
        std::memcpy(&len, e + atom_detail::kEntryLenOffset, sizeof len);
        return {e + atom_detail::kEntryTextOffset, len};
      }
      case 1: return {reinterpret_cast<const char*>(&word_) + 1, static_cast<size_t>((word_ >> 4) & 0xf)};
      default: return atom_detail::static_words[word_ >> 32];
    }
  }
  std::string to_string() const { return std::string(str()); }
  Kind kind() const noexcept {
    switch (word_ & 3) {
      case 0: return Kind::Dynamic;
      case 1: return Kind::Inline;
      default: return Kind::Static;
    }
  }
  const char* kind_name() const noexcept;
  // True when no byte of the text needs escaping in a JSON string (see above).
  bool json_plain() const noexcept {
    if ((word_ & 3) == 0) {
      uint64_t h;
      std::memcpy(&h, reinterpret_cast<const char*>(word_) + atom_detail::kEntryHashOffset, sizeof h);
      return (h & atom_detail::kEntryEscapeBit) == 0;
    }
    return (word_ & atom_detail::kWordEscapeBit) == 0;
  }
  // The bytes of an inline atom's text as a little-endian word, zero past its length (at most
  // kMaxInline); meaningless for other kinds.
  uint64_t inline_bytes() const noexcept { return word_ >> 8; }
  size_t inline_size() const noexcept { return static_cast<size_t>((word_ >> 4) & 0xf); }
  bool empty() const noexcept { return word_ == kEmptyWord; }
  uint64_t word() const noexcept { return word_; }
  // Reference count of a dynamic entry (0 for inline and static atoms); for tests.
  uint32_t dynamic_ref_count() const noexcept;

  friend bool operator==(const Atom& a, const Atom& b) noexcept { return a.word_ == b.word_; }
  friend bool operator==(const Atom& a, std::string_view b) noexcept { return a.str() == b; }
  template <typename H>
  friend H AbslHashValue(H h, const Atom& a) {
    return H::combine(std::move(h), a.word_);
  }

  static constexpr size_t kMaxInline = 7;

 private:
  friend class AtomStock;
  struct Adopt {};
  // An atom that takes over a reference already counted for it.
  Atom(Adopt, uint64_t word) noexcept : word_(word) {}
  static constexpr uint64_t kEmptyWord = 1;  // inline, length 0
  // Only dynamic entries (low bits 00) carry a count; the check stays inline so that the
  // common inline and static atoms cost no call.
  void retain() const noexcept {
    if ((word_ & 3) == 0) retain_dynamic();
  }
  void release() noexcept {
    if ((word_ & 3) == 0) release_dynamic();
  }
  void retain_dynamic() const noexcept;
  void release_dynamic() noexcept;
  // `n` references more, or less, of a dynamic atom in one step; fewer never drops the last.
  void retain_many(uint32_t n) const noexcept;
  void release_many(uint32_t n) const noexcept;
  uint64_t word_;
};

// References to one atom taken from its shared count in batches and handed out a copy at a
// time. Threads that copy the same names at once (the lexers of a build's files, each making a
// token of every occurrence of a name) would otherwise take turns at the count's cache line at
// every copy; a stock touches it once a batch. Its holder keeps the stocked atom itself alive
// while the stock holds references, and gives back those left (`give_back`) before it lets that
// atom go.
class AtomStock {
 public:
  static constexpr uint32_t kBatch = 64;

  // A copy of `a`, which must be the atom this stock keeps (or a copy of it).
  Atom copy(const Atom& a) noexcept {
    if ((a.word_ & 3) != 0) return a;
    if (left_ == 0) {
      a.retain_many(kBatch);
      left_ = kBatch;
    }
    --left_;
    return Atom(Atom::Adopt{}, a.word_);
  }
  void give_back(const Atom& a) noexcept {
    if (left_ != 0) a.release_many(left_);
    left_ = 0;
  }
  uint32_t left() const noexcept { return left_; }  // for tests

 private:
  uint32_t left_ = 0;
};

// Number of entries currently in the dynamic set; for tests.
size_t dynamic_atom_count();

}  // namespace zek

// The word mixed so that every bit of it reaches the low bits: tables that take their bucket
// from the low bits would otherwise see only the kind, the escape bit and the length of an
// inline atom (and the low, aligned bits of an entry's address).
template <>
struct std::hash<zek::Atom> {
  size_t operator()(const zek::Atom& a) const noexcept {
    uint64_t x = a.word();
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<size_t>(x);
  }
};
