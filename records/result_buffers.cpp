#include "records/result_buffers.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace zek::records {
namespace {

// Texts below this are cheap to make afresh (and a moved-from text has nothing to keep).
constexpr size_t kSmallestKept = 4096;
// Blocks from this size count as large (see kResultPoolSmallBytes).
constexpr size_t kLargeBlock = size_t{4} << 20;

struct BufferPool;

template <class Text>
struct Pooled {
  Text text;
  size_t held;  // the bytes of the text's block that may hold memory pages
  size_t BufferPool::*share;  // the share of `bytes` it also counts in, if any
};

struct BufferPool {
  std::mutex mutex;
  std::vector<Pooled<std::string>> texts;
  std::vector<Pooled<std::u16string>> wide;
  std::vector<Pooled<std::string>> sources;
  size_t bytes = 0;
  size_t small_bytes = 0;
  size_t source_bytes = 0;
};
BufferPool& buffer_pool() {
  static BufferPool* pool = new BufferPool();  // never destroyed: threads may outlive exit
  return *pool;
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
// so large that its result would no longer be lent to the engine but copied.
template <class Text>
Text take_from(BufferPool& pool, std::vector<Pooled<Text>>& list, size_t capacity_hint) {
  const size_t wanted = (capacity_hint + 1) * sizeof(typename Text::value_type);
  auto ready = [&](const Pooled<Text>& p) { return std::min(p.held, wanted); };
  // From the back, so that a text of exactly the capacity asked for (a call of the same size as
  // one before it) ends the search at once: no other text can be a better pick.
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
  if (p.share) pool.*p.share -= p.held;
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
  text.clear();
  if (capacity_hint > text.capacity()) text.reserve(capacity_hint);
  return text;
}

// `share` is the share of the pool's bytes the text counts in besides, at most `share_limit`
// bytes (none when null).
template <class Text>
void give_back_to(std::vector<Pooled<Text>> BufferPool::*list, Text&& given, size_t BufferPool::*share,
                  size_t share_limit) {
  Text text = std::move(given);
  // A text counts by its whole block: what it may hold of memory.
  const size_t held = block_bytes(text);
  if (held < kSmallestKept || held > kResultPoolBytes) return;
  text.clear();
  BufferPool& pool = buffer_pool();
  std::lock_guard lock(pool.mutex);
  auto& texts = pool.*list;
  const bool room = texts.size() < kResultPoolBuffers && pool.bytes + held <= kResultPoolBytes &&
                    (!share || pool.*share + held <= share_limit);
  if (!room) return;  // freed here, as any block: the allocator decides what goes back to the system
  pool.bytes += held;
  if (share) pool.*share += held;
  texts.push_back({std::move(text), held, share});
}

template <class Text>
void give_back(std::vector<Pooled<Text>> BufferPool::*list, Text&& given) {
  const bool large = block_bytes(given) >= kLargeBlock;
  give_back_to(list, std::move(given), large ? nullptr : &BufferPool::small_bytes, kResultPoolSmallBytes);
}

}  // namespace

std::string take_result_buffer(size_t capacity_hint) { return take(&BufferPool::texts, capacity_hint); }
void give_back_result_buffer(std::string&& text) { give_back(&BufferPool::texts, std::move(text)); }
std::u16string take_wide_buffer(size_t capacity_hint) { return take(&BufferPool::wide, capacity_hint); }
void give_back_wide_buffer(std::u16string&& text) { give_back(&BufferPool::wide, std::move(text)); }
std::string take_source_buffer(size_t capacity_hint) { return take(&BufferPool::sources, capacity_hint); }
void give_back_source_buffer(std::string&& text) {
  give_back_to(&BufferPool::sources, std::move(text), &BufferPool::source_bytes, kSourcePoolBytes);
}

ResultBufferStats result_buffer_stats() {
  BufferPool& pool = buffer_pool();
  std::lock_guard lock(pool.mutex);
  return {pool.texts.size() + pool.wide.size() + pool.sources.size(), pool.bytes, pool.small_bytes};
}

}  // namespace zek::records
