#include "common/atom.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace zek {
namespace atom_detail {
const std::string_view* static_words = nullptr;
}  // namespace atom_detail
namespace {

constexpr const char* kStaticWords[] = {
#include "common/static_words.inc"
};

using StaticIndex = absl::flat_hash_map<std::string_view, uint64_t>;
// The one hash of a text: the static index's own, so that a text hashed once is looked up in
// both sets.
using TextHasher = StaticIndex::hasher;

struct StaticSet {
  std::vector<std::string_view> words;
  // The word of each static atom, by index (the index, the kind and the escape fact).
  StaticIndex index;
  StaticSet() {
    for (const char* w : kStaticWords) {
      std::string_view sv(w);
      uint64_t word = (static_cast<uint64_t>(words.size()) << 32) | 2 |
                      (atom_detail::needs_json_escape(sv) ? atom_detail::kWordEscapeBit : 0);
      if (index.emplace(sv, word).second) words.push_back(sv);
    }
    atom_detail::static_words = words.data();
  }
};

const StaticSet& static_set() {
  static const StaticSet set;
  return set;
}

struct alignas(8) Entry {
  std::atomic<uint32_t> refs;
  uint32_t len;
  size_t hash;
  char* data() { return reinterpret_cast<char*>(this + 1); }
  std::string_view text() { return {data(), len}; }
};
static_assert(sizeof(Entry) == atom_detail::kEntryTextOffset && offsetof(Entry, len) == atom_detail::kEntryLenOffset,
              "Atom::str reads entries by this layout");

// The hash of a text with bit 0 clear: an entry keeps its escape fact there.
size_t entry_hash(size_t text_hash) { return text_hash & ~size_t{atom_detail::kEntryEscapeBit}; }

// A text with its entry hash, looked up and inserted without hashing the text again.
struct HashedText {
  std::string_view text;
  size_t hash;
};

struct EntryHash {
  using is_transparent = void;
  size_t operator()(const HashedText& k) const { return k.hash; }
  size_t operator()(const Entry* e) const { return entry_hash(e->hash); }
};
struct EntryEq {
  using is_transparent = void;
  static std::string_view t(const HashedText& k) { return k.text; }
  static std::string_view t(const Entry* e) { return const_cast<Entry*>(e)->text(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const { return t(a) == t(b); }
};

// The dynamic set is sharded so that threads interning different names rarely meet on a lock.
constexpr size_t kShards = 32;
struct Shard {
  std::mutex mu;
  absl::flat_hash_set<Entry*, EntryHash, EntryEq> set;
};

Shard* shards() {
  static Shard* s = new Shard[kShards];  // lives for the process; never destroyed at exit
  return s;
}

Shard& shard_for(size_t hash) { return shards()[(hash >> 7) % kShards]; }

}  // namespace

bool atom_detail::needs_json_escape(std::string_view text) noexcept {
  // Eight bytes at a time: a byte below 0x20, or one equal to '"' or '\\' (a zero byte
  // after the exclusive or), sets its high bit in the test word. Bytes from 0x80 up never do.
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHighs = 0x8080808080808080ULL;
  const char* p = text.data();
  size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    const uint64_t quote = w ^ (kOnes * '"');
    const uint64_t backslash = w ^ (kOnes * '\\');
    const uint64_t hits = ((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
    if (hits & kHighs) return true;
  }
  for (; n != 0; ++p, --n) {
    auto b = static_cast<unsigned char>(*p);
    if (b < 0x20 || b == '"' || b == '\\') return true;
  }
  return false;
}

Atom::Atom(std::string_view text) {
  // The text is hashed once, for the static index and for the dynamic set.
  const auto& ss = static_set();
  const size_t h = TextHasher()(text);
  // Keywords and other static words stay static even when short, so each text has one form.
  if (auto it = ss.index.find(text, h); it != ss.index.end()) {
    word_ = it->second;
    return;
  }
  if (text.size() <= kMaxInline) {
    uint64_t w = 1 | (static_cast<uint64_t>(text.size()) << 4) |
                 (atom_detail::needs_json_escape(text) ? atom_detail::kWordEscapeBit : 0);
    uint64_t bytes = 0;
    // An empty view may hold a null pointer, which memcpy must never see, even for no bytes.
    if (!text.empty()) std::memcpy(&bytes, text.data(), text.size());
    word_ = w | (bytes << 8);
    return;
  }
  const HashedText key{text, entry_hash(h)};
  Shard& sh = shard_for(key.hash);
  std::lock_guard lock(sh.mu);
  if (auto it = sh.set.find(key); it != sh.set.end()) {
    (*it)->refs.fetch_add(1, std::memory_order_relaxed);
    word_ = reinterpret_cast<uint64_t>(*it);
    return;
  }
  // Made before it enters the set, so that running out of memory leaves the set as it was.
  void* mem = ::operator new(sizeof(Entry) + text.size());
  Entry* e = new (mem) Entry{};
  e->refs.store(1, std::memory_order_relaxed);
  e->len = static_cast<uint32_t>(text.size());
  e->hash = key.hash | (atom_detail::needs_json_escape(text) ? atom_detail::kEntryEscapeBit : 0);
  std::memcpy(e->data(), text.data(), text.size());
  try {
    sh.set.insert(e);
  } catch (...) {
    e->~Entry();
    ::operator delete(e);
    throw;
  }
  word_ = reinterpret_cast<uint64_t>(e);
}

const char* Atom::kind_name() const noexcept {
  switch (kind()) {
    case Kind::Dynamic: return "dynamic";
    case Kind::Inline: return "inline";
    default: return "static";
  }
}

uint32_t Atom::dynamic_ref_count() const noexcept {
  if ((word_ & 3) != 0) return 0;
  return reinterpret_cast<Entry*>(word_)->refs.load(std::memory_order_relaxed);
}

void Atom::retain_dynamic() const noexcept {
  reinterpret_cast<Entry*>(word_)->refs.fetch_add(1, std::memory_order_relaxed);
}

void Atom::retain_many(uint32_t n) const noexcept {
  reinterpret_cast<Entry*>(word_)->refs.fetch_add(n, std::memory_order_relaxed);
}

void Atom::release_many(uint32_t n) const noexcept {
  // The caller still holds a reference of its own: the count stays above zero.
  reinterpret_cast<Entry*>(word_)->refs.fetch_sub(n, std::memory_order_acq_rel);
}

void Atom::release_dynamic() noexcept {
  Entry* e = reinterpret_cast<Entry*>(word_);
  uint32_t old = e->refs.load(std::memory_order_relaxed);
  // Counts above one drop without the lock; the last reference is dropped under the shard
  // lock, where a concurrent lookup would have to take it, so no lookup can revive an entry
  // that is being freed.
  while (old > 1) {
    if (e->refs.compare_exchange_weak(old, old - 1, std::memory_order_acq_rel)) return;
  }
  Shard& sh = shard_for(e->hash);
  std::unique_lock lock(sh.mu);
  if (e->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    sh.set.erase(e);
    lock.unlock();
    e->~Entry();
    ::operator delete(e);
  }
}

size_t dynamic_atom_count() {
  size_t n = 0;
  for (size_t i = 0; i < kShards; ++i) {
    std::lock_guard lock(shards()[i].mu);
    n += shards()[i].set.size();
  }
  return n;
}

}  // namespace zek
