#include "ast/node_pool.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "ast/node_pool_spares.h"

namespace zek::ast {
namespace detail {
namespace {

std::atomic<size_t> g_chunks_in_use{0};

// Spare chunks kept per thread, so that compiling file after file does not hand memory back
// to the heap and fault it in again each time. A thread keeps as many as it has had in use at
// once (the largest tree it has held, passes' nodes included: about 20 bytes of chunk per
// byte of source), at least kMinSpareChunks (32 MiB) and at most kMaxSpareChunks (128 MiB).
constexpr size_t kMinSpareChunks = 512;
constexpr size_t kMaxSpareChunks = 2048;

struct ThreadChunks {
  std::vector<void*> spares;
  // Chunks this thread took and has not released (a chunk released by another thread counts
  // against that one), and the most of them at once.
  int64_t in_use = 0;
  int64_t peak = 0;
  // False once the thread's exit has destroyed this list; chunks released after that (by
  // other thread-local objects that own nodes) go straight back to the heap.
  bool alive = true;
  // The thread frees trees that other threads made (see give_freed_chunks_to_all).
  bool gives_to_all = false;
  ~ThreadChunks();
};
thread_local ThreadChunks tl_chunks;

// Chunks that a thread freeing other threads' trees let go of, for any thread to take before
// it asks the heap. Bounded like a thread's own spares: what is over goes back to the heap.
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
bool take_shared_spares(ThreadChunks& t) {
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
  return true;
}

// Keeps an emptied chunk in the shared spares; false when they are full.
bool give_to_all(void* chunk) {
  SharedSpares& s = shared_spares();
  std::lock_guard lock(s.mutex);
  if (s.chunks.size() >= kMaxSpareChunks) return false;
  try {
    s.chunks.push_back(chunk);
  } catch (const std::bad_alloc&) {
    return false;
  }
  s.count.store(s.chunks.size(), std::memory_order_relaxed);
  return true;
}

// Gives up the calling thread's current chunk: from now on its balance counts live nodes.
void retire_current() {
  BumpState& b = tl_bump;
  if (!b.end) return;
  ChunkHeader* h = chunk_of(b.end - 1);
  const int64_t drop = kChunkBias - b.allocs;
  ChunkHeader* const owed_chunk = b.owed_chunk;
  const int64_t owed = b.owed;
  b = BumpState{};
  b.owed_chunk = owed_chunk;
  b.owed = owed;
  if (h->balance.fetch_sub(drop, std::memory_order_acq_rel) == drop) release_chunk(h);
}

void* new_chunk() {
  g_chunks_in_use.fetch_add(1, std::memory_order_relaxed);
  ThreadChunks& t = tl_chunks;
  if (++t.in_use > t.peak) t.peak = t.in_use;
  if (!t.spares.empty() || take_shared_spares(t)) {
    void* c = t.spares.back();
    t.spares.pop_back();
    return c;
  }
  void* c = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (!c) {
    g_chunks_in_use.fetch_sub(1, std::memory_order_relaxed);
    --t.in_use;
    throw std::bad_alloc();
  }
  return c;
}

ThreadChunks::~ThreadChunks() {
  settle_owed();
  retire_current();
  alive = false;
  for (void* c : spares) std::free(c);
  spares.clear();
  spares.shrink_to_fit();
}

}  // namespace

void* node_alloc_slow(size_t bytes) {
  retire_current();
  char* c = static_cast<char*>(new_chunk());
  auto* h = ::new (c) ChunkHeader{};
  h->balance.store(kChunkBias, std::memory_order_relaxed);
  BumpState& b = tl_bump;
  b.cur = c + kChunkHeaderBytes;
  b.end = c + kChunkBytes;
  b.chunk = h;
  b.allocs = 1;
  void* p = b.cur;
  b.cur += bytes;
  return p;
}

void settle_owed() noexcept {
  BumpState& b = tl_bump;
  ChunkHeader* h = b.owed_chunk;
  if (!h) return;
  const int64_t n = b.owed;
  b.owed_chunk = nullptr;
  b.owed = 0;
  if (h->balance.fetch_sub(n, std::memory_order_acq_rel) == n) release_chunk(h);
}

void owe_slow(ChunkHeader* h) noexcept {
  settle_owed();
  // Owing needs the thread-exit hook of the chunk list, which settles what is still owed.
  // Frees that come after the thread's exit has run it are taken off at once.
  if (tl_chunks.alive) {
    BumpState& b = tl_bump;
    b.owed_chunk = h;
    b.owed = 1;
    return;
  }
  if (h->balance.fetch_sub(1, std::memory_order_acq_rel) == 1) release_chunk(h);
}

void release_chunk(ChunkHeader* h) {
  g_chunks_in_use.fetch_sub(1, std::memory_order_relaxed);
  h->~ChunkHeader();
  ThreadChunks& t = tl_chunks;
  if (t.alive) {
    --t.in_use;
    if (t.gives_to_all) {
      if (give_to_all(h)) return;
      std::free(h);
      return;
    }
    const size_t keep = std::clamp(static_cast<size_t>(std::max<int64_t>(t.peak, 0)), kMinSpareChunks, kMaxSpareChunks);
    if (t.spares.size() < keep) {
      try {
        t.spares.push_back(h);
        return;
      } catch (const std::bad_alloc&) {
        // No room to list it: the chunk goes back to the heap instead.
      }
    }
  }
  std::free(h);
}

}  // namespace detail

size_t node_pool_spare_bytes() { return detail::tl_chunks.spares.size() * detail::kChunkBytes; }

void give_freed_chunks_to_all() { detail::tl_chunks.gives_to_all = true; }

size_t node_pool_shared_spare_bytes() {
  return detail::shared_spares().count.load(std::memory_order_relaxed) * detail::kChunkBytes;
}

size_t node_pool_bytes_in_use() {
  detail::settle_owed();
  return detail::g_chunks_in_use.load(std::memory_order_relaxed) * detail::kChunkBytes;
}

}  // namespace zek::ast
