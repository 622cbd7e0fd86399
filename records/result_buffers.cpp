#include "records/result_buffers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "common/json_writer.h"

namespace zek::records {
namespace {

// Texts below this are cheap to make afresh (and a moved-from text has nothing to keep).
constexpr size_t kSmallestKept = 4096;
// Blocks from this size have their spare pages handed back (see release_spare_pages).
constexpr size_t kLargeBlock = size_t{4} << 20;
// Blocks freed from this size have their pages handed back first (see drop).
constexpr size_t kReleasedFrom = size_t{64} << 10;

// Hands the whole pages inside a block back to the system; a later write there gets fresh zero
// pages. Only the block's own bytes: the allocator's records sit outside them and are written
// after this, when the block is freed.
void release_pages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_DONTNEED)
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<uintptr_t>(data);
  const uintptr_t lo = (base + page - 1) & ~(page - 1);
  const uintptr_t hi = (base + bytes) & ~(page - 1);
  if (hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, MADV_DONTNEED);
#else
  (void)data;
  (void)bytes;
#endif
}

// Fresh blocks from this size are touched in huge pages while the system has free ones (see
// hint_huge_pages): the results of large sources. The C library maps blocks this large on their
// own (heap_retention.h), so even a block that is freed without coming back to the pool takes
// its hint with it.
constexpr size_t kHintedFrom = size_t{32} << 20;
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;

// The huge pages the system could hand out now without compacting memory: the free blocks of
// 2 MB and more on its free lists (counted in 2 MB), or 0 when that cannot be told.
size_t free_huge_pages() {
#if defined(__linux__)
  static const bool small_pages = sysconf(_SC_PAGESIZE) == 4096;
  if (!small_pages) return 0;
  constexpr int kHugeOrder = 9;  // 2 MB in 4 KB pages
  std::FILE* f = std::fopen("/proc/buddyinfo", "re");
  if (!f) return 0;
  size_t huge = 0;
  char line[512];
  // Lines such as "Node 0, zone   Normal  4312  1923 ...": a zone's free blocks by order.
  while (std::fgets(line, sizeof line, f)) {
    const char* p = std::strstr(line, "zone");
    if (!p) continue;
    p += 4;
    while (*p == ' ') ++p;
    while (*p != '\0' && *p != ' ') ++p;  // the zone's name
    for (int order = 0; order < 24; ++order) {
      char* end = nullptr;
      const unsigned long long n = std::strtoull(p, &end, 10);
      if (end == p) break;
      p = end;
      if (order >= kHugeOrder) huge += static_cast<size_t>(n) << (order - kHugeOrder);
    }
  }
  std::fclose(f);
  return huge;
#else
  return 0;
#endif
}

// Whether huge pages are given where asked for (the system's setting is "madvise"): elsewhere
// they are given everywhere or nowhere, and a hint changes nothing.
bool huge_pages_on_hint() {
#if defined(__linux__)
  static const bool on_hint = [] {
    std::FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "re");
    if (!f) return false;
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    return read && std::strstr(line, "[madvise]") != nullptr;
  }();
  return on_hint;
#else
  return false;
#endif
}

// The whole huge pages inside the block at `data` (`bytes` long): a hint must not reach memory
// beside the block.
template <class Fn>
void on_huge_pages(void* data, size_t bytes, Fn&& fn) {
  const auto base = reinterpret_cast<uintptr_t>(data);
  const uintptr_t lo = (base + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t hi = (base + bytes) & ~(kHugePage - 1);
  if (hi > lo) fn(reinterpret_cast<void*>(lo), hi - lo);
}

// A fresh large block is touched in huge pages while the system has them to spare: one fault
// for 512 small ones, where on a virtual machine that shadows page tables each first touch of a
// small page costs tens of microseconds (a 50 MB result written into fresh memory: 12,000
// faults, a third of a second). Where none are free, the system would compact memory to serve
// the hint, and the call would stall for far longer than the small pages cost; so the hint is
// given only when the free lists hold the block's huge pages and 64 more, and it is taken
// back when the block returns to the pool (see unhint_huge_pages), so that later touches of it
// never wait for compaction.
void hint_huge_pages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (bytes < kHintedFrom || !huge_pages_on_hint()) return;
  if (free_huge_pages() < bytes / kHugePage + 64) return;
  on_huge_pages(data, bytes, [](void* lo, size_t n) { madvise(lo, n, MADV_HUGEPAGE); });  // a hint: may fail
#else
  (void)data;
  (void)bytes;
#endif
}

// Takes the hint back: the huge pages the block already holds stay, later touches get small pages.
void unhint_huge_pages(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_NOHUGEPAGE)
  if (bytes < kHintedFrom || !huge_pages_on_hint()) return;
  on_huge_pages(data, bytes, [](void* lo, size_t n) { madvise(lo, n, MADV_NOHUGEPAGE); });
#else
  (void)data;
  (void)bytes;
#endif
}

// Whether the large block at `data` (`bytes` long) is left out of the copies of this process
// that starting another one makes (the child gets zero pages there). Starting a process copies
// the parent's memory lazily: every page of the parent is marked to be copied on its next write,
// and even after the child has gone on to run its own program each first write costs the parent
// a page fault, as in fresh memory. A block in the pool holds no text anyone reads, so it is
// left out while it lies there; out of the pool it is copied as any memory is. Only the whole
// pages inside the block: those at its ends hold the allocator's records beside it.
void keep_from_children(void* data, size_t bytes, bool left_out) {
#if defined(__linux__) && defined(MADV_WIPEONFORK) && defined(MADV_KEEPONFORK)
  if (bytes < kLargeBlock) return;
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<uintptr_t>(data);
  const uintptr_t lo = (base + page - 1) & ~(page - 1);
  const uintptr_t hi = (base + bytes) & ~(page - 1);
  if (hi > lo) madvise(reinterpret_cast<void*>(lo), hi - lo, left_out ? MADV_WIPEONFORK : MADV_KEEPONFORK);
#else
  (void)data;
  (void)bytes;
  (void)left_out;
#endif
}

template <class Text>
struct Pooled {
  Text text;
  size_t held;  // the bytes of the text's block that may hold memory pages
  bool large;
};

struct BufferPool {
  std::mutex mutex;
  std::vector<Pooled<std::string>> texts;
  std::vector<Pooled<std::u16string>> wide;
  size_t bytes = 0;
  size_t small_bytes = 0;
};
BufferPool& buffer_pool() {
  static BufferPool* pool = new BufferPool();  // never destroyed: threads may outlive exit
  return *pool;
}

// The bytes of the block at `data` (`block` bytes long) up to the end of the last of its own
// pages that holds memory: what an earlier user touched, even when the last one wrote less (a
// call that wrote its result elsewhere and used the text as a small scratch, say). Only the
// whole pages inside the block count: the ones at its ends are shared with whatever lies
// beside it. 0 when none holds memory, or when that cannot be told.
size_t touched_bytes(const void* data, size_t block) {
#if defined(__linux__)
  static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto base = reinterpret_cast<uintptr_t>(data);
  const uintptr_t lo = (base + page - 1) & ~(page - 1);
  const uintptr_t hi = (base + block) & ~(page - 1);
  if (hi <= lo) return 0;
  std::vector<unsigned char> resident((hi - lo) / page);
  if (mincore(reinterpret_cast<void*>(lo), hi - lo, resident.data()) != 0) return 0;
  size_t last = resident.size();
  while (last > 0 && (resident[last - 1] & 1) == 0) --last;
  return last == 0 ? 0 : lo + last * page - base;
#else
  (void)data;
  (void)block;
  return 0;
#endif
}

template <class Text>
size_t block_bytes(const Text& text) {
  return (text.capacity() + 1) * sizeof(typename Text::value_type);  // with the terminator
}

// The text of `list` that holds `capacity_hint` units and spares the call the most first
// touches of memory pages: the most touched bytes, counted up to what the call asks for (a text
// reused as a call's scratch keeps what an earlier call touched, but a text whose spare pages
// have gone back to the system holds little). Among texts that spare as much, the smallest, so
// that a small call does not take a large block; among those of the same capacity, the one
// given back last: its memory is the likeliest to be still in the processor's caches (the calls
// of one size, one after another, keep getting the same text back instead of going round the
// whole pool). Taken out of the pool (the caller holds the lock); an empty text when none
// fits. A text too small is left for a call it fits: made larger, it would not keep its memory
// anyway (the text moves to a new block), and the new block would take twice the old capacity
// rather than what was asked for, so large that its result would no longer be lent to the
// engine but copied.
template <class Text>
Text take_from(BufferPool& pool, std::vector<Pooled<Text>>& list, size_t capacity_hint) {
  const size_t wanted = (capacity_hint + 1) * sizeof(typename Text::value_type);
  auto ready = [&](const Pooled<Text>& p) { return std::min(p.held, wanted); };
  // From the back, so that a text of exactly the capacity asked for, all of it touched (a call
  // of the same size as one before it), ends the search at once: no other text can be a
  // better pick.
  size_t pick = list.size();
  for (size_t i = list.size(); i-- > 0;) {
    const Pooled<Text>& p = list[i];
    const size_t c = p.text.capacity();
    if (c < capacity_hint) continue;
    if (pick != list.size()) {
      const Pooled<Text>& best = list[pick];
      if (ready(p) < ready(best) || (ready(p) == ready(best) && c >= best.text.capacity())) continue;
    }
    pick = i;
    if (c == capacity_hint && ready(p) == wanted) break;
  }
  if (pick == list.size()) return Text();
  Pooled<Text>& p = list[pick];
  Text text = std::move(p.text);
  pool.bytes -= p.held;
  if (!p.large) pool.small_bytes -= p.held;
  list.erase(list.begin() + static_cast<ptrdiff_t>(pick));
  return text;
}

template <class Text>
Text take(std::vector<Pooled<Text>> BufferPool::*list, size_t capacity_hint) {
  Text text;
  {
    BufferPool& pool = buffer_pool();
    std::lock_guard lock(pool.mutex);
    text = take_from(pool, pool.*list, capacity_hint);
  }
  keep_from_children(text.data(), block_bytes(text), false);
  text.clear();
  if (capacity_hint > text.capacity()) {
    text.reserve(capacity_hint);
    hint_huge_pages(text.data(), block_bytes(text));
  }
  return text;
}

// Frees a text the pool does not keep. From a few pages up, its pages go back to the system
// first: the allocator keeps a freed block's range for later blocks instead of returning it, so
// a process whose results come back in batches (the engine gives lent strings back when it
// collects) would otherwise stay as large as the most results it ever held at once.
template <class Text>
void drop(Text&& given) {
  Text text = std::move(given);
  const size_t block = block_bytes(text);
  if (block >= kReleasedFrom) release_pages(text.data(), block);
  keep_from_children(text.data(), block, false);
}

template <class Text>
void give_back(std::vector<Pooled<Text>> BufferPool::*list, Text&& given) {
  Text text = std::move(given);
  const size_t block = block_bytes(text);
  if (block < kSmallestKept) return;
  unhint_huge_pages(text.data(), block);
  // The part of a large block past what it holds (what its result wrote, or what an earlier
  // user touched) goes back to the system here, so a large text is kept by what it really
  // occupies, and an untouched reservation costs the pool nothing.
  const bool large = block >= kLargeBlock;
  size_t used = (text.size() + 1) * sizeof(typename Text::value_type);
  if (large) used = std::max(used, touched_bytes(text.data(), block));
  const size_t held = large ? release_spare_pages(text.data(), used, block) : block;
  if (held > kResultPoolBytes) return drop(std::move(text));
  text.clear();
  // Before it can be taken again (which puts it back).
  keep_from_children(text.data(), block, true);
  {
    BufferPool& pool = buffer_pool();
    std::lock_guard lock(pool.mutex);
    auto& texts = pool.*list;
    const bool room = texts.size() < kResultPoolBuffers && pool.bytes + held <= kResultPoolBytes &&
                      (large || pool.small_bytes + held <= kResultPoolSmallBytes);
    if (room) {
      pool.bytes += held;
      if (!large) pool.small_bytes += held;
      texts.push_back({std::move(text), held, large});
      return;
    }
  }
  drop(std::move(text));
}

}  // namespace

std::string take_result_buffer(size_t capacity_hint) { return take(&BufferPool::texts, capacity_hint); }
void give_back_result_buffer(std::string&& text) { give_back(&BufferPool::texts, std::move(text)); }
std::u16string take_wide_buffer(size_t capacity_hint) { return take(&BufferPool::wide, capacity_hint); }
void give_back_wide_buffer(std::u16string&& text) { give_back(&BufferPool::wide, std::move(text)); }

ResultBufferStats result_buffer_stats() {
  BufferPool& pool = buffer_pool();
  std::lock_guard lock(pool.mutex);
  return {pool.texts.size() + pool.wide.size(), pool.bytes, pool.small_bytes};
}

}  // namespace zek::records
