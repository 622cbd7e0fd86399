#pragma once
// Memory for the nodes that Box<T> owns and for the buffers of the tree's lists.
//
// A parse allocates hundreds of thousands of small nodes and a tree is usually dropped as a
// whole, so nodes are carved from 64 KiB chunks by bumping a per-thread pointer, and a chunk
// goes back to the heap when the last node carved from it is freed. A freed node's memory is
// not reused on its own; the chunk's count of live nodes is all the bookkeeping, which keeps
// both allocation and freeing to a few instructions and lets any thread free any node.
// List buffers (ast/list_alloc.h) are blocks of the same kind: the list knows its buffer's
// size when it frees it, so a block needs no header either.
//
// Chunks are aligned to their size, so a node's chunk is found from its address. Blocks
// larger than kMaxPooledNode, and every block in sanitizer builds (so that use-after-free of
// a node is still caught), use the ordinary heap.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace zek::ast {

// Bytes of chunk memory currently held for live nodes by all threads (not counting spare
// chunks kept for reuse). For measurements.
size_t node_pool_bytes_in_use();
// Bytes of spare chunks the calling thread keeps for reuse. For measurements.
size_t node_pool_spare_bytes();

namespace detail {

inline constexpr size_t kChunkBytes = size_t(64) << 10;
inline constexpr size_t kMaxPooledNode = 1024;
inline constexpr size_t kNodeAlign = 16;

#if defined(ZEK_NO_NODE_POOL)
inline constexpr bool kNodePoolEnabled = false;
#else
inline constexpr bool kNodePoolEnabled = true;
#endif

struct ChunkHeader {
  // kChunkBias minus the frees while a thread still carves from the chunk; the number of live
  // nodes once it has been retired. The chunk is released when it reaches zero.
  std::atomic<int64_t> balance;
};
inline constexpr int64_t kChunkBias = int64_t(1) << 40;
inline constexpr size_t kChunkHeaderBytes = 64;  // keeps the counter off the first node's line

inline constexpr size_t kNodeClasses = kMaxPooledNode / kNodeAlign;

inline ChunkHeader* chunk_of(const void* p) {
  return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(p) & ~(kChunkBytes - 1));
}

// The calling thread's current chunk. Nodes of the current chunk that this thread frees go to
// per-size free lists and are handed out again before the chunk is bumped further: a parse
// drops many short-lived nodes (speculative reads, expressions re-read as patterns), and this
// keeps them from inflating the tree's memory. Trivially destructible, so the fast paths need
// no thread-exit registration check.
struct BumpState {
  char* cur = nullptr;
  char* end = nullptr;
  // The current chunk (null when there is none): a free tells its own chunk's nodes apart
  // with one compare.
  ChunkHeader* chunk = nullptr;
  // Nodes of the current chunk handed out and not returned to the free lists.
  int64_t allocs = 0;
  void* free[kNodeClasses] = {};
  // Frees of blocks of one other chunk not yet taken off its balance. Dropping a tree frees
  // runs of blocks from the same chunk; counting them here and subtracting once when the run
  // ends (or the drop does) saves a locked instruction per block. The chunk cannot be
  // released while the count is owed, since its balance still includes these blocks.
  ChunkHeader* owed_chunk = nullptr;
  int64_t owed = 0;
};
inline thread_local BumpState tl_bump;

void* node_alloc_slow(size_t bytes);
void release_chunk(ChunkHeader* h);
// Takes the owed frees off their chunk's balance (releasing the chunk when that empties it).
void settle_owed() noexcept;
// Settles the frees owed so far and starts owing to `h` for one block.
void owe_slow(ChunkHeader* h) noexcept;

// Blocks of 1..kMaxPooledNode bytes come from the pool, in classes of kNodeAlign bytes.
inline constexpr bool pooled_bytes(size_t bytes) {
  return kNodePoolEnabled && bytes - 1 < kMaxPooledNode;  // bytes == 0 wraps and is not pooled
}

// A block of `bytes` (pooled_bytes(bytes) holds) from the calling thread's current chunk.
[[gnu::always_inline]] inline void* pool_alloc(size_t bytes) {
  const size_t cls = (bytes - 1) / kNodeAlign;
  BumpState& b = tl_bump;
  if (void* f = b.free[cls]) {
    b.free[cls] = *static_cast<void**>(f);
    ++b.allocs;
    return f;
  }
  const size_t rounded = (cls + 1) * kNodeAlign;
  if (static_cast<size_t>(b.end - b.cur) < rounded) [[unlikely]]
    return node_alloc_slow(rounded);
  void* p = b.cur;
  b.cur += rounded;
  ++b.allocs;
  return p;
}

// Frees a block that pool_alloc(bytes) returned, on any thread.
[[gnu::always_inline]] inline void pool_free(void* p, size_t bytes) noexcept {
  const size_t cls = (bytes - 1) / kNodeAlign;
  ChunkHeader* h = chunk_of(p);
  BumpState& b = tl_bump;
  if (h == b.chunk) {
    *static_cast<void**>(p) = b.free[cls];
    b.free[cls] = p;
    --b.allocs;
    return;
  }
  if (h == b.owed_chunk) ++b.owed;
  else owe_slow(h);
}

template <size_t Size, size_t Align>
inline constexpr bool kPooled = pooled_bytes(Size) && Align <= kNodeAlign;

template <size_t Size, size_t Align>
[[gnu::always_inline]] inline void* node_alloc() {
  if constexpr (!kPooled<Size, Align>) return ::operator new(Size);
  else return pool_alloc(Size);
}

template <size_t Size, size_t Align>
[[gnu::always_inline]] inline void node_free(void* p) noexcept {
  if constexpr (!kPooled<Size, Align>) ::operator delete(p);
  else pool_free(p, Size);
}

// Constructs a T in node memory; the memory goes back if the constructor throws. Inline at
// every box made: the allocation is a few instructions, and the construction then writes the
// node's fields straight into its memory.
template <typename T, typename... A>
[[gnu::always_inline]] inline T* node_new(A&&... args) {
  void* m = node_alloc<sizeof(T), alignof(T)>();
  try {
    return ::new (m) T(std::forward<A>(args)...);
  } catch (...) {
    node_free<sizeof(T), alignof(T)>(m);
    throw;
  }
}

template <typename T>
void node_delete(T* p) noexcept {
  p->~T();
  node_free<sizeof(T), alignof(T)>(p);
}

}  // namespace detail
}  // namespace zek::ast
