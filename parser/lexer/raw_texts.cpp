#include "parser/lexer/raw_texts.h"

#include <algorithm>
#include <cstring>

namespace zek::parser {

namespace {
constexpr uint64_t kMul = 0x9E3779B97F4A7C15ull;

uint64_t load64(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}
// The last 1 to 7 bytes of a text, read without going past them (the length is hashed
// separately, so overlapping reads are fine).
uint64_t load_tail(const char* p, size_t n) {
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
// Whether the n bytes at a and b are equal, compared in line: 8 bytes a step (the last step
// overlapping the one before), shorter texts by load_tail. Reads stay inside both texts.
bool same_bytes(const char* a, const char* b, size_t n) {
  if (n < 8) return n == 0 || load_tail(a, n) == load_tail(b, n);
  for (size_t i = 0; i + 8 < n; i += 8)
    if (load64(a + i) != load64(b + i)) return false;
  return load64(a + n - 8) == load64(b + n - 8);
}
}  // namespace

uint64_t RawTextInterner::hash(std::string_view s) {
  const char* p = s.data();
  size_t n = s.size();
  uint64_t h = (n + 1) * kMul;
  while (n >= 8) {
    h = (h ^ load64(p)) * kMul;
    h ^= h >> 29;
    p += 8;
    n -= 8;
  }
  if (n) h = (h ^ load_tail(p, n)) * kMul;
  return h ^ (h >> 32);
}

RawTextInterner::Entry& RawTextInterner::intern_entry(std::string_view text) {
  if (slots_.empty()) [[unlikely]]
    slots_.resize(kInitialSlots);
  uint64_t h = hash(text);
  size_t mask = slots_.size() - 1;
  size_t i = h & mask;
  for (;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.index == 0) break;
    if (s.hash == h) {
      Entry& e = texts_[s.index - 1];
      std::string_view t = e.text.str();
      if (t.size() == text.size() && same_bytes(t.data(), text.data(), t.size())) return e;
    }
  }
  if (texts_.size() >= kMaxTexts || bytes_ + text.size() > kMaxTextBytes) [[unlikely]] {
    start_over();
    i = h & mask;  // free in the emptied table
  }
  texts_.push_back(Entry{SharedText(text), Atom()});
  bytes_ += text.size();
  slots_[i] = Slot{h, static_cast<uint32_t>(texts_.size())};
  if (texts_.size() * 2 > slots_.size()) grow();
  return texts_.back();
}

RawTextInterner::Entry& RawTextInterner::intern_short_miss(ShortSlot& s, uint64_t head, const char* p, size_t n) {
  Entry& e = intern_entry(std::string_view(p, n));
  s = ShortSlot{head, static_cast<uint32_t>(n), static_cast<uint32_t>(&e - texts_.data())};
  return e;
}

SharedText RawTextInterner::intern_owned(std::string&& text) {
  SharedText t = intern(std::string_view(text));
  std::string().swap(text);
  return t;
}

void RawTextInterner::start_over() {
  texts_.clear();
  std::fill(slots_.begin(), slots_.end(), Slot{});
  short_slots_.fill(ShortSlot{});
  bytes_ = 0;
}

void RawTextInterner::grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.index == 0) continue;
    size_t i = s.hash & mask;
    while (slots_[i].index != 0) i = (i + 1) & mask;
    slots_[i] = s;
  }
}

}  // namespace zek::parser
