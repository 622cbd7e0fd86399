#pragma once
// Fetching the memory of the nodes a walk visits next while it is still busy with the current
// ones.
//
// The parser builds a node's children before the node, and the pool carves the nodes of one
// thread one after the other from a chunk (ast/node_pool.h). So the nodes of one statement
// lie together, its outermost boxes last, and the next statement's nodes follow them: the
// nodes of element i of a list lie above the highest address that element i-1 holds directly
// and up to the highest one element i holds (within one chunk, or from there to the end of
// that chunk and on from the start of the next one; ast/held_top.h finds these addresses).
// A walk that visits the elements in order and has the highest addresses of two neighbours
// can fetch the lines of the next element's subtree in a burst instead of missing on each of
// its nodes in turn.
//
// This holds for a tree as parsed. Nodes that a pass made or moved lie elsewhere; a walk
// that fetches by these bounds then fetches lines it does not need, which costs time but
// changes nothing.
#include <cstdint>

#include "ast/thread_state.h"

namespace zek::ast {

// The memory fetched ahead on this thread and not yet walked past, so that the lists nested in
// an element that was fetched do not fetch the same lines again, whichever walk meets them. It
// reaches back at most two elements' worth, so a later walk of the same nodes fetches them anew.
struct FetchedRange {
  std::uintptr_t lo = 0;
  std::uintptr_t hi = 0;
};

namespace detail {
// Bytes fetched for one element at most: an element larger than this is left to the lists
// nested in it, which fetch their own elements. Well within the second-level cache, and a
// bound on the lines fetched in vain where the nodes do not lie as parsed.
inline constexpr std::uintptr_t kMaxFetchBytes = std::uintptr_t(32) << 10;

// Four lines a step: the loop's own count and test then cost less than the fetches, and the
// up to three lines it fetches past `hi` cost next to nothing (a fetch never faults).
[[gnu::always_inline]] inline void fetch_lines(std::uintptr_t lo, std::uintptr_t hi) {
  for (std::uintptr_t a = lo & ~std::uintptr_t(63); a < hi; a += 256) {
    __builtin_prefetch(reinterpret_cast<const void*>(a), 0, 3);
    __builtin_prefetch(reinterpret_cast<const void*>(a + 64), 0, 3);
    __builtin_prefetch(reinterpret_cast<const void*>(a + 128), 0, 3);
    __builtin_prefetch(reinterpret_cast<const void*>(a + 192), 0, 3);
  }
}

// Fetches the lines of [lo, hi) that `f` does not hold, and makes `f` hold them: the range of
// the next element joins that of the element being walked, which its nested lists then find.
inline void fetch_range(FetchedRange& f, std::uintptr_t lo, std::uintptr_t hi) {
  if (hi < f.lo || lo > f.hi) {
    fetch_lines(lo, hi);
    f.lo = lo;
    f.hi = hi;
    return;
  }
  // Overlaps what was fetched (a node the parser placed in memory freed earlier lies below it).
  if (lo < f.lo) {
    fetch_lines(lo, f.lo);
    f.lo = lo;
  }
  if (hi > f.hi) {
    fetch_lines(f.hi, hi);
    f.hi = hi;
  }
  if (f.hi - f.lo > 2 * kMaxFetchBytes) f.lo = f.hi - 2 * kMaxFetchBytes;
}

[[gnu::noinline]] inline void fetch_between_slow(FetchedRange& f, std::uintptr_t prev, std::uintptr_t top) {
  constexpr std::uintptr_t kChunkMask = ~(std::uintptr_t(kChunkBytes) - 1);
  const std::uintptr_t chunk = top & kChunkMask;
  if (prev == 0) return;
  if ((prev & kChunkMask) == chunk) {
    if (top <= prev || top - prev > kMaxFetchBytes) return;
    fetch_range(f, prev + 1, top + 1);
  } else {
    // The element begins at the end of the previous element's chunk and goes on in another.
    const std::uintptr_t prev_end = (prev & kChunkMask) + kChunkBytes;
    if ((prev_end - prev) + (top - chunk) > kMaxFetchBytes) return;
    fetch_lines(prev + 1, prev_end);
    fetch_range(f, chunk, top + 1);
  }
}
}  // namespace detail

// Whether all the tree memory the calling thread holds is small enough to stay in its core's
// second-level cache from one walk to the next (a call's module, mostly): a walk then finds its
// nodes there, and fetching them ahead costs more than it saves.
inline constexpr std::int64_t kCachedChunks = 8;
[[gnu::always_inline]] inline bool thread_trees_cached() {
  return detail::thread_state().chunks.in_use <= kCachedChunks;
}

// Fetches the memory of the subtree of a list element whose highest held address is `top`
// (ast/held_top.h), the previous element's being `prev`, unless `f` (the thread's range, which the walk keeps in its per-thread block) holds it
// already. Costs two comparisons when it does.
[[gnu::always_inline]] inline void fetch_between(FetchedRange& f, std::uintptr_t prev, std::uintptr_t top) {
  if (prev >= f.lo && top < f.hi) return;
  detail::fetch_between_slow(f, prev, top);
}

}  // namespace zek::ast
