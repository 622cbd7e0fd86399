#pragma once
// Memory for the nodes that Box<T> owns and for the buffers of the tree's lists.
//
// A parse allocates hundreds of thousands of small nodes and a tree is usually dropped as a
// whole, so nodes are carved from 64 KiB chunks by bumping a per-thread pointer, and a chunk
// is released when the last node carved from it is freed (kept as a spare, or given back to the
// system: common/system_blocks.h). A freed node's memory is
// reused by the thread that freed it while its chunk is still the current one, or while the
// thread recycles (RecycledNodes, below); otherwise the chunk's count of live nodes is all the
// bookkeeping, which keeps both allocation and freeing to a few instructions and lets any thread
// free any node.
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

#include "ast/thread_state.h"

namespace zek::ast {

// Bytes of chunk memory currently held for live nodes by all threads (not counting spare
// chunks kept for reuse). For measurements.
size_t node_pool_bytes_in_use();
// Bytes of spare chunks the calling thread keeps for reuse. For measurements.
size_t node_pool_spare_bytes();
// Gives up to `bytes` of the calling thread's spare chunks back to the system (the thread keeps
// their room in what the module keeps), for a writer about to bring in that many fresh pages of
// a large text of its own while it frees a tree: the pages the tree leaves then make way for
// the text's instead of adding to them.
void give_back_spare_chunks(size_t bytes) noexcept;

namespace detail {

#if defined(ZEK_NO_NODE_POOL)
inline constexpr bool kNodePoolEnabled = false;
#else
inline constexpr bool kNodePoolEnabled = true;
#endif

struct ChunkHeader {
  // kChunkBias minus the frees while a thread still carves from the chunk; the number of live
  // nodes once it has been retired. The chunk is released when it reaches zero.
  std::atomic<int64_t> balance;
  // The chunk came from the spares and still holds its room in what the module keeps: it goes
  // back to the spares, of whichever thread releases it, without taking room anew. A thread that
  // frees trees other threads built would otherwise take room for their chunks while the
  // building threads kept theirs, until the bound was spent on room with no chunk in it and
  // every tree came from fresh memory.
  bool has_room;
};
inline constexpr int64_t kChunkBias = int64_t(1) << 40;
inline constexpr size_t kChunkHeaderBytes = 64;  // keeps the counter off the first node's line

inline ChunkHeader* chunk_of(const void* p) {
  return reinterpret_cast<ChunkHeader*>(reinterpret_cast<uintptr_t>(p) & ~(kChunkBytes - 1));
}

void* node_alloc_slow(ThreadState& ts, size_t bytes);
void release_chunk(ThreadState& ts, ChunkHeader* h);
// Takes the owed frees off their chunk's balance (releasing the chunk when that empties it).
void settle_owed(ThreadState& ts) noexcept;
// Settles the frees owed so far and starts owing to `h` for one block.
void owe_slow(ThreadState& ts, ChunkHeader* h) noexcept;

// Blocks of 1..kMaxPooledNode bytes come from the pool, in classes of kNodeAlign bytes.
inline constexpr bool pooled_bytes(size_t bytes) {
  return kNodePoolEnabled && bytes - 1 < kMaxPooledNode;  // bytes == 0 wraps and is not pooled
}

// A block of `bytes` (pooled_bytes(bytes) holds) from the current chunk of the thread whose
// state `ts` is (the calling thread's).
[[gnu::always_inline]] inline void* pool_alloc(ThreadState& ts, size_t bytes) {
  const size_t cls = (bytes - 1) / kNodeAlign;
  BumpState& b = ts.bump;
  if (void* f = b.free[cls]) {
    b.free[cls] = *static_cast<void**>(f);
    ++b.allocs;
    return f;
  }
  RecycleState& r = ts.recycle;
  if (void* f = r.lists[cls]) {
    r.lists[cls] = *static_cast<void**>(f);
    --r.blocks;
    return f;
  }
  const size_t rounded = (cls + 1) * kNodeAlign;
  if (static_cast<size_t>(b.end - b.cur) < rounded) [[unlikely]]
    return node_alloc_slow(ts, rounded);
  void* p = b.cur;
  b.cur += rounded;
  ++b.allocs;
  return p;
}
[[gnu::always_inline]] inline void* pool_alloc(size_t bytes) { return pool_alloc(thread_state(), bytes); }

// Frees a block that pool_alloc(bytes) returned, on any thread (the calling one's state `ts`).
[[gnu::always_inline]] inline void pool_free(ThreadState& ts, void* p, size_t bytes) noexcept {
  const size_t cls = (bytes - 1) / kNodeAlign;
  ChunkHeader* h = chunk_of(p);
  BumpState& b = ts.bump;
  if (h == b.chunk) {
    *static_cast<void**>(p) = b.free[cls];
    b.free[cls] = p;
    --b.allocs;
    return;
  }
  RecycleState& r = ts.recycle;
  if (r.depth != 0 && r.blocks < kMaxRecycled) {
    *static_cast<void**>(p) = r.lists[cls];
    r.lists[cls] = p;
    ++r.blocks;
    return;
  }
  if (h == b.owed_chunk) ++b.owed;
  else owe_slow(ts, h);
}
[[gnu::always_inline]] inline void pool_free(void* p, size_t bytes) noexcept { pool_free(thread_state(), p, bytes); }

// Takes the recycled blocks off their chunks' balances (releasing the chunks that empties).
void settle_recycled(ThreadState& ts) noexcept;

template <size_t Size, size_t Align>
inline constexpr bool kPooled = pooled_bytes(Size) && Align <= kNodeAlign;

template <size_t Size, size_t Align>
[[gnu::always_inline]] inline void* node_alloc(ThreadState& ts) {
  if constexpr (!kPooled<Size, Align>) return ::operator new(Size);
  else return pool_alloc(ts, Size);
}

template <size_t Size, size_t Align>
[[gnu::always_inline]] inline void node_free(ThreadState& ts, void* p) noexcept {
  if constexpr (!kPooled<Size, Align>) ::operator delete(p);
  else pool_free(ts, p, Size);
}

// Constructs a T in node memory; the memory goes back if the constructor throws. Inline at
// every box made: the allocation is a few instructions, and the construction then writes the
// node's fields straight into its memory. The state is taken before the construction, which
// may make and free nodes of its own.
template <typename T, typename... A>
[[gnu::always_inline]] inline T* node_new_in(ThreadState& ts, A&&... args) {
  void* m = node_alloc<sizeof(T), alignof(T)>(ts);
  try {
    return ::new (m) T(std::forward<A>(args)...);
  } catch (...) {
    node_free<sizeof(T), alignof(T)>(ts, m);
    throw;
  }
}
template <typename T, typename... A>
[[gnu::always_inline]] inline T* node_new(A&&... args) {
  if constexpr (!kPooled<sizeof(T), alignof(T)>) {
    void* m = ::operator new(sizeof(T));
    try {
      return ::new (m) T(std::forward<A>(args)...);
    } catch (...) {
      ::operator delete(m);
      throw;
    }
  } else {
    return node_new_in<T>(thread_state(), std::forward<A>(args)...);
  }
}

template <typename T>
void node_delete(ThreadState& ts, T* p) noexcept {
  p->~T();
  node_free<sizeof(T), alignof(T)>(ts, p);
}
template <typename T>
void node_delete(T* p) noexcept {
  if constexpr (!kPooled<sizeof(T), alignof(T)>) {
    p->~T();
    ::operator delete(p);
  } else {
    node_delete(thread_state(), p);
  }
}

}  // namespace detail

// While one lives, the blocks the calling thread frees from chunks other than its current one are
// handed out again before fresh room (up to detail::kMaxRecycled blocks at a time); when the last
// one ends, those still unused go back to their chunks. For the passes, which free old nodes
// around the subtrees they keep and make new ones as they go; not for a drop of a whole tree,
// whose room nothing takes again.
class RecycledNodes {
 public:
  RecycledNodes() : ts_(detail::thread_state()) { ++ts_.recycle.depth; }
  ~RecycledNodes() {
    if (--ts_.recycle.depth == 0) detail::settle_recycled(ts_);
  }
  RecycledNodes(const RecycledNodes&) = delete;
  RecycledNodes& operator=(const RecycledNodes&) = delete;

 private:
  detail::ThreadState& ts_;
};

}  // namespace zek::ast
