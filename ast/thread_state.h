#pragma once
// The syntax tree's per-thread state: the node pool's current chunk and spare chunks, and the
// work lists that keep deep copies, drops and comparisons in constant stack. One block per
// thread (common/thread_context.h); the operations that touch it per node take it once and
// pass it down.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/thread_context.h"

namespace zek::ast::detail {

inline constexpr size_t kChunkBytes = size_t(64) << 10;
inline constexpr size_t kMaxPooledNode = 1024;
inline constexpr size_t kNodeAlign = 16;
inline constexpr size_t kNodeClasses = kMaxPooledNode / kNodeAlign;

struct ChunkHeader;
struct ThreadState;

// The calling thread's current chunk. Nodes of the current chunk that this thread frees go to
// per-size free lists and are handed out again before the chunk is bumped further: a parse
// drops many short-lived nodes (speculative reads, expressions re-read as patterns), and this
// keeps them from inflating the tree's memory.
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

// Blocks of other chunks than the current one, freed while the thread recycles (see
// RecycledNodes in ast/node_pool.h): handed out again, by size, before the current chunk is
// bumped further. A pass that rebuilds the tree frees the old nodes around the subtrees it keeps;
// without this their room stayed in chunks that the kept subtrees hold, while the new nodes took
// fresh chunks. The balance of a listed block's chunk still counts it as live (so its chunk
// stays), until it is handed out again or the lists are settled.
struct RecycleState {
  void* lists[kNodeClasses] = {};
  // Blocks in the lists; past kMaxRecycled, frees go to their chunks' balances as usual.
  uint32_t blocks = 0;
  // Scopes of recycling entered and not left.
  uint32_t depth = 0;
};
inline constexpr uint32_t kMaxRecycled = uint32_t{1} << 16;

// Spare chunks kept for reuse, so that compiling file after file does not hand memory back to
// the system and fault it in again each time.
struct SpareChunks {
  std::vector<void*> spares;
  // Chunks this thread took and has not released (a chunk released by another thread counts
  // against that one), and the most of them at once.
  int64_t in_use = 0;
  int64_t peak = 0;
  // Chunks of room in what the module keeps (common/kept_memory.h) that this thread holds with
  // no chunk in it: the room of spares it gave back to the system, for the chunks it empties
  // next. (Every spare has its room, and so has a chunk taken from the spares while it is in use,
  // whichever thread frees it: see ChunkHeader::has_room.) The room stays while the thread
  // lives, so that the pools that share the bound do not take it in the middle of a tree and
  // give it back at its end, call after call.
  size_t room = 0;
  // The thread frees trees that other threads made (see give_freed_chunks_to_all).
  bool gives_to_all = false;
};

// A deep copy's work list: boxes to fill once the node holding them has its final place.
struct Deferred {
  void* target;
  const void* source;
  void (*run)(ThreadState&, void*, const void*);
};
struct WorkList {
  std::vector<Deferred> items;
  bool active = false;
};

// Drops recurse through nested boxes up to kMaxDropDepth and defer deeper ones to a list,
// which keeps the stack bounded without a push and pop for every node of an ordinary tree.
struct DeferredDrop {
  void* node;
  void (*run)(ThreadState&, void*);
};
struct DropState {
  // Boxes nested this deep in the drop under way.
  uint32_t depth = 0;
  // Deferred drops are waiting in the list.
  bool pending = false;
};
inline constexpr uint32_t kMaxDropDepth = 48;

// A comparison's work list: pairs of boxes still to compare.
struct PendingEq {
  const void* a;
  const void* b;
  bool (*cmp)(ThreadState&, const void*, const void*);
};
struct EqWork {
  std::vector<PendingEq> items;
  bool active = false;
};

struct ThreadState {
  BumpState bump;
  RecycleState recycle;
  DropState drop;
  std::vector<DeferredDrop> drops;
  WorkList copy;
  // Comparisons with spans and without them.
  EqWork eq_full;
  EqWork eq_ignoring;
  // Inside with_contexts_ignored (ast/equality.h).
  bool contexts_ignored = false;
  SpareChunks chunks;

  ThreadState() = default;
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;
  // Settles what the thread owes its chunks, gives up its current chunk and frees its spares.
  ~ThreadState();
};

[[gnu::always_inline]] inline ThreadState& thread_state() {
  return thread_block<ThreadState, &ThreadContext::ast>();
}

}  // namespace zek::ast::detail
