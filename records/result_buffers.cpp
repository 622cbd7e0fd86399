#include "records/result_buffers.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <type_traits>
#include <vector>

#include "common/kept_memory.h"

namespace zek::records {
namespace {

// Texts below this are cheap to make afresh (and a moved-from text has nothing to keep).
constexpr size_t kSmallestKept = 4096;

struct BufferPool;

template <class Text>
struct Pooled {
  Text text;
  size_t held;  // the bytes of the text's block that may hold memory pages
  uint64_t given;  // when it was given back, counted in texts given back
};

struct BufferPool {
  std::mutex mutex;
  std::vector<Pooled<std::string>> texts;
  std::vector<Pooled<std::u16string>> wide;
  std::vector<Pooled<std::string>> sources;
  size_t bytes = 0;         // of the results and the sources together
  size_t source_bytes = 0;  // of the sources
  uint64_t given = 0;       // texts given back so far
};
size_t make_room_for_spares(size_t bytes) noexcept;

BufferPool& buffer_pool() {
  // Never destroyed: threads may outlive exit. Only a pool that exists can make room.
  static BufferPool* pool = [] {
    auto* made = new BufferPool();
    set_kept_room_maker(&make_room_for_spares);
    return made;
  }();
  return *pool;
}

// Whether `list` is the pool's list of source texts, which count in a share of their own.
template <class Text>
bool is_sources(const BufferPool& pool, const std::vector<Pooled<Text>>& list) {
  if constexpr (std::is_same_v<Text, std::string>) return &list == &pool.sources;
  return false;
}

template <class Text>
size_t block_bytes(const Text& text) {
  return (text.capacity() + 1) * sizeof(typename Text::value_type);  // with the terminator
}

// The text of `list` that holds `capacity_hint` units: the smallest that fits, so that a small
// call does not take a large block; among those of the same capacity, the one given back last:
// its memory is the likeliest to be still in the processor's caches. Taken out of the pool
// (the caller holds the lock); an empty text when none fits. A text too small is left for a
// call it fits: made larger, it would not keep its memory anyway (the text moves to a new
// block), and the new block would take twice the old capacity rather than what was asked for,
// so large that its result would no longer be lent to the engine but copied. For the same
// reason a text larger than `largest` is left for a call it suits: after a large file, a
// smaller one's result would fill too little of that file's text (a result is lent only when
// it fills a quarter of its block), and a fresh text costs less than the copy.
template <class Text>
Text take_from(BufferPool& pool, std::vector<Pooled<Text>>& list, size_t capacity_hint, size_t largest) {
  const size_t wanted = (capacity_hint + 1) * sizeof(typename Text::value_type);
  auto ready = [&](const Pooled<Text>& p) { return std::min(p.held, wanted); };
  // From the back, so that a text of exactly the capacity asked for (a call of the same size as
  // one before it) ends the search at once: no other text can be a better pick.
  size_t pick = list.size();
  for (size_t i = list.size(); i-- > 0;) {
    const Pooled<Text>& p = list[i];
    const size_t c = p.text.capacity();
    if (c < capacity_hint || c > largest) continue;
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
  if (is_sources(pool, list)) pool.source_bytes -= p.held;
  release_kept(p.held);
  list.erase(list.begin() + static_cast<ptrdiff_t>(pick));
  return text;
}

template <class Text>
Text take(std::vector<Pooled<Text>> BufferPool::*list, size_t capacity_hint) {
  Text text;
  {
    BufferPool& pool = buffer_pool();
    std::lock_guard lock(pool.mutex);
    // Source texts are never lent: any that fits will do.
    const size_t largest = is_sources(pool, pool.*list) ? SIZE_MAX : capacity_hint + capacity_hint / 2;
    text = take_from(pool, pool.*list, capacity_hint, largest);
  }
  text.clear();
  if (capacity_hint > text.capacity()) text.reserve(capacity_hint);
  return text;
}

// The texts let go to make room for one given back, freed once the pool's lock is released.
struct LetGo {
  std::vector<std::string> narrow;
  std::vector<std::u16string> wide;
  std::vector<std::string>& into(std::string*) { return narrow; }
  std::vector<std::u16string>& into(std::u16string*) { return wide; }
};

// Moves the oldest text of `list` (its first: texts are added at the end) to `gone`. Leaves the
// pool as it was when that throws.
template <class Text>
void let_go_oldest(BufferPool& pool, std::vector<Pooled<Text>>& list, LetGo& gone) {
  Pooled<Text>& p = list.front();
  gone.into(static_cast<Text*>(nullptr)).push_back(std::move(p.text));
  pool.bytes -= p.held;
  if (is_sources(pool, list)) pool.source_bytes -= p.held;
  release_kept(p.held);
  list.erase(list.begin());
}

// Moves the oldest result text, of either kind, to `gone`; false when there is none.
bool let_go_oldest_result(BufferPool& pool, LetGo& gone) {
  if (pool.texts.empty() && pool.wide.empty()) return false;
  if (pool.wide.empty() || (!pool.texts.empty() && pool.texts.front().given < pool.wide.front().given)) {
    let_go_oldest(pool, pool.texts, gone);
  } else {
    let_go_oldest(pool, pool.wide, gone);
  }
  return true;
}

// Lets go of the oldest result texts until `bytes` are free for the tree's spare chunks.
size_t make_room_for_spares(size_t bytes) noexcept {
  LetGo gone;
  BufferPool& pool = buffer_pool();
  std::lock_guard lock(pool.mutex);
  const size_t before = pool.bytes;
  try {
    while (before - pool.bytes < bytes && let_go_oldest_result(pool, gone)) {
    }
  } catch (const std::bad_alloc&) {
    // No memory to list a text let go: what was let go so far counts.
  }
  return before - pool.bytes;
}

// Keeps `given` in `list` when its block may be worth keeping. A text that finds no room takes
// the place of the texts given back before it, oldest first: a result's, of the results of
// either kind; a source's, of the sources. So the pool holds the sizes the calls of the moment
// ask for, instead of holding on to texts too small for any of them (after a run of smaller
// files, say) while every call writes into fresh memory. What the other list and the tree's
// spare chunks keep stays. The texts let go are freed as any block: the allocator decides what
// goes back to the system.
template <class Text>
void give_back_to(std::vector<Pooled<Text>> BufferPool::*list, Text&& given) {
  Text text = std::move(given);
  BufferPool& pool = buffer_pool();
  auto& texts = pool.*list;
  const bool source = is_sources(pool, texts);
  // A text counts by its whole block: what it may hold of memory.
  const size_t held = block_bytes(text);
  if (held < kSmallestKept || held > (source ? kSourcePoolBytes : kLargestPooledText)) return;
  text.clear();
  LetGo gone;
  std::lock_guard lock(pool.mutex);
  // What this list cannot let go of: the other list's texts and the spare chunks.
  const size_t own = source ? pool.source_bytes : pool.bytes - pool.source_bytes;
  const size_t fixed = kept_bytes() - own;
  if (fixed >= kKeptBytes || held > kKeptBytes - fixed) return;
  auto let_go_one = [&] {
    if (source || texts.size() >= kResultPoolBuffers) {
      if (texts.empty()) return false;
      let_go_oldest(pool, texts, gone);
      return true;
    }
    return let_go_oldest_result(pool, gone);
  };
  try {
    while (texts.size() >= kResultPoolBuffers || (source && pool.source_bytes + held > kSourcePoolBytes)) {
      if (!let_go_one()) return;
    }
    // The spare chunks may take room at any moment: the reservation settles it.
    while (!reserve_kept(held)) {
      if (!let_go_one()) return;
    }
  } catch (const std::bad_alloc&) {
    return;  // no memory to list a text let go: the pool stays consistent, the text is freed
  }
  try {
    texts.push_back({std::move(text), held, ++pool.given});
  } catch (const std::bad_alloc&) {
    release_kept(held);
    return;  // no memory to note the text in: it is freed, and the pool stays consistent
  }
  pool.bytes += held;
  if (source) pool.source_bytes += held;
}

}  // namespace

std::string take_result_buffer(size_t capacity_hint) { return take(&BufferPool::texts, capacity_hint); }
void give_back_result_buffer(std::string&& text) { give_back_to(&BufferPool::texts, std::move(text)); }
std::u16string take_wide_buffer(size_t capacity_hint) { return take(&BufferPool::wide, capacity_hint); }
void give_back_wide_buffer(std::u16string&& text) { give_back_to(&BufferPool::wide, std::move(text)); }
std::string take_source_buffer(size_t capacity_hint) { return take(&BufferPool::sources, capacity_hint); }
void give_back_source_buffer(std::string&& text) { give_back_to(&BufferPool::sources, std::move(text)); }

ResultBufferStats result_buffer_stats() {
  BufferPool& pool = buffer_pool();
  std::lock_guard lock(pool.mutex);
  return {pool.texts.size() + pool.wide.size() + pool.sources.size(), pool.bytes, pool.source_bytes,
          kKeptBytes - (kept_bytes() - pool.bytes)};
}

}  // namespace zek::records
