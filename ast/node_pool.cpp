#include "ast/node_pool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>
#include <vector>

#include "ast/node_pool_spares.h"
#include "common/kept_memory.h"
#include "common/system_blocks.h"

namespace zek::ast {
namespace detail {
namespace {

std::atomic<size_t> g_chunks_in_use{0};

// Chunks come from blocks mapped from the system, which takes a chunk's pages back when it is
// given back (common/system_blocks.h): a tree freed goes back to the system, not into the C
// library's heap of the thread that freed it.
static_assert(kChunkBytes == kSystemChunkBytes);

// A thread keeps as many spare chunks as it has had in use at once (the largest tree it has
// held, passes' nodes included: about 20 bytes of chunk per byte of source), and all threads
// together, the shared spares included, room for at most kMaxSpareChunks (32 MiB). The room counts
// in what the module keeps between calls (common/kept_memory.h), taken back from the result
// texts when that is full. A chunk over the bounds goes back to the system.
constexpr size_t kMaxSpareChunks = 512;
std::atomic<size_t> g_spare_chunks{0};  // chunks of room reserved, by all threads and the shared spares

// Reserves room for one more spare chunk; false when all threads already hold kMaxSpareChunks,
// or the module keeps all it may and nothing makes room.
bool count_spare() noexcept {
  size_t n = g_spare_chunks.load(std::memory_order_relaxed);
  do {
    if (n >= kMaxSpareChunks) return false;
  } while (!g_spare_chunks.compare_exchange_weak(n, n + 1, std::memory_order_relaxed));
  if (reserve_kept_making_room(kChunkBytes)) return true;
  g_spare_chunks.fetch_sub(1, std::memory_order_relaxed);
  return false;
}
void uncount_spares(size_t n) noexcept {
  g_spare_chunks.fetch_sub(n, std::memory_order_relaxed);
  release_kept(n * kChunkBytes);
}

// Chunks that a thread freeing other threads' trees let go of, for any thread to take before
// it asks the system. Bounded like a thread's own spares: what is over goes back to the system.
struct SharedSpares {
  std::mutex mutex;
  std::vector<void*> chunks;
  std::atomic<size_t> count{0};  // chunks.size(), read without the lock
};
SharedSpares& shared_spares() {
  static auto* spares = new SharedSpares();  // never destroyed: threads may free into it during exit
  return *spares;
}

// Chunks a thread takes from the shared spares at a time.
constexpr size_t kSharedTake = 32;

// Moves up to kSharedTake shared spares to the calling thread's own; false when there are none.
bool take_shared_spares(SpareChunks& t) {
  SharedSpares& s = shared_spares();
  if (s.count.load(std::memory_order_relaxed) == 0) return false;
  std::lock_guard lock(s.mutex);
  const size_t n = std::min(s.chunks.size(), kSharedTake);
  if (n == 0) return false;
  try {
    t.spares.insert(t.spares.end(), s.chunks.end() - static_cast<std::ptrdiff_t>(n), s.chunks.end());
  } catch (const std::bad_alloc&) {
    return false;
  }
  s.chunks.resize(s.chunks.size() - n);
  s.count.store(s.chunks.size(), std::memory_order_relaxed);
  return true;  // their room comes with them
}

// Keeps an emptied chunk in the shared spares (with its room, or room taken for it); false when
// the spares are full.
bool give_to_all(void* chunk, bool has_room) {
  if (!has_room && !count_spare()) return false;
  SharedSpares& s = shared_spares();
  std::lock_guard lock(s.mutex);
  try {
    s.chunks.push_back(chunk);
  } catch (const std::bad_alloc&) {
    if (!has_room) uncount_spares(1);
    return false;
  }
  s.count.store(s.chunks.size(), std::memory_order_relaxed);
  return true;
}

// Gives up the thread's current chunk: from now on its balance counts live nodes.
void retire_current(ThreadState& ts) {
  BumpState& b = ts.bump;
  if (!b.end) return;
  ChunkHeader* h = chunk_of(b.end - 1);
  const int64_t drop = kChunkBias - b.allocs;
  ChunkHeader* const owed_chunk = b.owed_chunk;
  const int64_t owed = b.owed;
  b = BumpState{};
  b.owed_chunk = owed_chunk;
  b.owed = owed;
  if (h->balance.fetch_sub(drop, std::memory_order_acq_rel) == drop) release_chunk(ts, h);
}

// A chunk for the thread's next nodes; `has_room` tells whether it holds room in what the module
// keeps (a spare's).
void* new_chunk(ThreadState& ts, bool& has_room) {
  g_chunks_in_use.fetch_add(1, std::memory_order_relaxed);
  SpareChunks& t = ts.chunks;
  if (++t.in_use > t.peak) t.peak = t.in_use;
  if (!t.spares.empty() || take_shared_spares(t)) {
    void* c = t.spares.back();
    t.spares.pop_back();
    has_room = true;  // its room comes with it
    return c;
  }
  has_room = false;
  void* c = take_system_chunk();
  if (!c) {
    g_chunks_in_use.fetch_sub(1, std::memory_order_relaxed);
    --t.in_use;
    throw std::bad_alloc();
  }
  return c;
}

}  // namespace

ThreadState::~ThreadState() {
  // Everything here goes through this block itself: the thread's slot is already empty.
  settle_recycled(*this);
  settle_owed(*this);
  retire_current(*this);
  for (void* c : chunks.spares) give_system_chunk(c);
  uncount_spares(chunks.spares.size() + chunks.room);
}

void* node_alloc_slow(ThreadState& ts, size_t bytes) {
  retire_current(ts);
  bool has_room = false;
  char* c = static_cast<char*>(new_chunk(ts, has_room));
  auto* h = ::new (c) ChunkHeader{};
  h->balance.store(kChunkBias, std::memory_order_relaxed);
  h->has_room = has_room;
  BumpState& b = ts.bump;
  b.cur = c + kChunkHeaderBytes;
  b.end = c + kChunkBytes;
  b.chunk = h;
  b.allocs = 1;
  void* p = b.cur;
  b.cur += bytes;
  return p;
}

void settle_owed(ThreadState& ts) noexcept {
  BumpState& b = ts.bump;
  ChunkHeader* h = b.owed_chunk;
  if (!h) return;
  const int64_t n = b.owed;
  b.owed_chunk = nullptr;
  b.owed = 0;
  if (h->balance.fetch_sub(n, std::memory_order_acq_rel) == n) release_chunk(ts, h);
}

void owe_slow(ThreadState& ts, ChunkHeader* h) noexcept {
  settle_owed(ts);
  BumpState& b = ts.bump;
  b.owed_chunk = h;
  b.owed = 1;
}

void settle_recycled(ThreadState& ts) noexcept {
  RecycleState& r = ts.recycle;
  if (r.blocks == 0) return;
  BumpState& b = ts.bump;
  for (void*& list : r.lists) {
    for (void* p = std::exchange(list, nullptr); p;) {
      void* next = *static_cast<void**>(p);
      ChunkHeader* h = chunk_of(p);
      if (h == b.owed_chunk) ++b.owed;
      else owe_slow(ts, h);
      p = next;
    }
  }
  r.blocks = 0;
  settle_owed(ts);
}

void release_chunk(ThreadState& ts, ChunkHeader* h) {
  g_chunks_in_use.fetch_sub(1, std::memory_order_relaxed);
  bool has_room = h->has_room;
  h->~ChunkHeader();
  SpareChunks& t = ts.chunks;
  --t.in_use;
  if (t.gives_to_all) {
    if (give_to_all(h, has_room)) return;
    give_system_chunk(h);
    if (has_room) uncount_spares(1);
    return;
  }
  const size_t keep = static_cast<size_t>(std::max<int64_t>(t.peak, 0));
  if (t.spares.size() < keep) {
    if (!has_room && t.room > 0) {
      --t.room;
      has_room = true;
    }
    if (has_room || count_spare()) {
      try {
        t.spares.push_back(h);
        return;
      } catch (const std::bad_alloc&) {
        // No room to list it: the chunk goes back to the system instead (the thread keeps the room).
        ++t.room;
        give_system_chunk(h);
        return;
      }
    }
  }
  give_system_chunk(h);
  if (has_room) uncount_spares(1);
}

}  // namespace detail

size_t node_pool_spare_bytes() { return detail::thread_state().chunks.spares.size() * detail::kChunkBytes; }

void give_back_spare_chunks(size_t bytes) noexcept {
  detail::SpareChunks& t = detail::thread_state().chunks;
  for (size_t given = 0; given < bytes && !t.spares.empty(); given += detail::kChunkBytes) {
    give_system_chunk(t.spares.back());
    t.spares.pop_back();
    ++t.room;  // the thread keeps the room
  }
}

void give_freed_chunks_to_all() { detail::thread_state().chunks.gives_to_all = true; }

FreedChunksToAll::FreedChunksToAll() : saved_(std::exchange(detail::thread_state().chunks.gives_to_all, true)) {}
FreedChunksToAll::~FreedChunksToAll() { detail::thread_state().chunks.gives_to_all = saved_; }

size_t node_pool_shared_spare_bytes() {
  return detail::shared_spares().count.load(std::memory_order_relaxed) * detail::kChunkBytes;
}

size_t node_pool_all_spare_bytes() {
  return detail::g_spare_chunks.load(std::memory_order_relaxed) * detail::kChunkBytes;
}

size_t node_pool_bytes_in_use() {
  detail::settle_owed(detail::thread_state());
  return detail::g_chunks_in_use.load(std::memory_order_relaxed) * detail::kChunkBytes;
}

}  // namespace zek::ast
