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
      if (s.hash == h && s.len == text.size() && std::memcmp(s.text, text.data(), text.size()) == 0) return s.atom;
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

  static uint64_t hash(std::string_view s) {
    uint64_t h = 0x9E3779B97F4A7C15ull ^ (s.size() * 0xFF51AFD7ED558CCDull);
    const char* p = s.data();
    size_t n = s.size();
    while (n >= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
      h ^= h >> 29;
      p += 8;
      n -= 8;
    }
    if (n) {
      uint64_t w = 0;
      std::memcpy(&w, p, n);
      h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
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
