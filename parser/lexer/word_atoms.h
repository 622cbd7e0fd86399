#pragma once
// A per-lexer table from word texts to their atoms, so that a name seen again costs one
// hash probe instead of a lookup in the process-wide interner. Shared by a lexer and its
// copies; used by one thread at a time.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "common/atom.h"

namespace zek::parser {

class WordAtoms {
 public:
  WordAtoms() : slots_(kInitialSlots) {}

  // The atom of `text`; the reference stays valid until the next call.
  const Atom& get(std::string_view text) {
    uint64_t h = hash(text);
    size_t mask = slots_.size() - 1;
    for (size_t i = h & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (s.text == nullptr) return insert(i, h, text);
      if (s.hash == h && s.len == text.size() && same_bytes(s.text, text.data(), text.size())) return s.atom;
    }
  }

 private:
  struct Slot {
    uint64_t hash = 0;
    const char* text = nullptr;
    uint32_t len = 0;
    Atom atom;
  };
  static constexpr size_t kInitialSlots = 1024;
  static constexpr size_t kBlockSize = 16 * 1024;

  static uint64_t load64(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  }
  // The last 0 to 7 bytes of a word, read without going past them. (A word can be empty:
  // an escape that fails to decode adds nothing to it.)
  static uint64_t load_tail(const char* p, size_t n) {
    if (n == 0) return 0;
    uint32_t a, b;
    if (n >= 4) {
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + n - 4, 4);
      return a | (uint64_t{b} << 32);
    }
    uint64_t w = static_cast<unsigned char>(p[0]);
    w |= uint64_t{static_cast<unsigned char>(p[n >> 1])} << 8;
    w |= uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
    return w;
  }
  static bool same_bytes(const char* a, const char* b, size_t n) {
    if (n < 8) return load_tail(a, n) == load_tail(b, n);
    for (size_t i = 0; i + 8 <= n; i += 8)
      if (load64(a + i) != load64(b + i)) return false;
    return load64(a + n - 8) == load64(b + n - 8);
  }
  static uint64_t hash(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (s.size() * 0xFF51AFD7ED558CCDull);
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
      h = (h ^ load64(p)) * 0xC4CEB9FE1A85EC53ull;
      h ^= h >> 29;
      p += 8;
      n -= 8;
    }
    if (n) h = (h ^ load_tail(p, n)) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 32);
  }

  const Atom& insert(size_t i, uint64_t h, std::string_view text) {
    Atom a(text);
    if (text.size() > kBlockSize / 4) {  // very long words are not kept
      last_ = std::move(a);
      return last_;
    }
    if (used_ + 1 > slots_.size() / 2) {
      grow();
      size_t mask = slots_.size() - 1;
      i = h & mask;
      while (slots_[i].text) i = (i + 1) & mask;
    }
    fill(slots_[i], h, text, std::move(a));
    return slots_[i].atom;
  }

  void fill(Slot& s, uint64_t h, std::string_view text, Atom a) {
    if (blocks_.empty() || block_used_ + text.size() > kBlockSize) {
      blocks_.push_back(std::make_unique<char[]>(kBlockSize));
      block_used_ = 0;
    }
    char* dst = blocks_.back().get() + block_used_;
    std::memcpy(dst, text.data(), text.size());
    block_used_ += text.size();
    s.hash = h;
    s.text = dst;
    s.len = static_cast<uint32_t>(text.size());
    s.atom = std::move(a);
    ++used_;
  }

  void grow() {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    size_t mask = slots_.size() - 1;
    for (auto& s : old) {
      if (!s.text) continue;
      size_t i = s.hash & mask;
      while (slots_[i].text) i = (i + 1) & mask;
      slots_[i] = std::move(s);
    }
  }

  std::vector<Slot> slots_;
  size_t used_ = 0;
  std::vector<std::unique_ptr<char[]>> blocks_;
  size_t block_used_ = 0;
  Atom last_;
};

}  // namespace zek::parser
