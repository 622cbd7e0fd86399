#include "ast/node_pool.h"

#include <cstdlib>
#include <vector>

namespace zek::ast {
namespace detail {
namespace {

std::atomic<size_t> g_chunks_in_use{0};

// Spare chunks kept per thread, so that parsing file after file does not hand memory back to
// the heap and fault it in again each time.
constexpr size_t kMaxSpareChunks = 64;

struct ThreadChunks {
  std::vector<void*> spares;
  // False once the thread's exit has destroyed this list; chunks released after that (by
  // other thread-local objects that own nodes) go straight back to the heap.
  bool alive = true;
  ~ThreadChunks();
};
thread_local ThreadChunks tl_chunks;

// Gives up the calling thread's current chunk: from now on its balance counts live nodes.
void retire_current() {
  BumpState& b = tl_bump;
  if (!b.end) return;
  ChunkHeader* h = chunk_of(b.end - 1);
  const int64_t drop = kChunkBias - b.allocs;
  b = BumpState{};
  if (h->balance.fetch_sub(drop, std::memory_order_acq_rel) == drop) release_chunk(h);
}

void* new_chunk() {
  g_chunks_in_use.fetch_add(1, std::memory_order_relaxed);
  if (!tl_chunks.spares.empty()) {
    void* c = tl_chunks.spares.back();
    tl_chunks.spares.pop_back();
    return c;
  }
  void* c = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (!c) {
    g_chunks_in_use.fetch_sub(1, std::memory_order_relaxed);
    throw std::bad_alloc();
  }
  return c;
}

ThreadChunks::~ThreadChunks() {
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
  b.allocs = 1;
  void* p = b.cur;
  b.cur += bytes;
  return p;
}

void release_chunk(ChunkHeader* h) {
  g_chunks_in_use.fetch_sub(1, std::memory_order_relaxed);
  h->~ChunkHeader();
  ThreadChunks& t = tl_chunks;
  if (t.alive && t.spares.size() < kMaxSpareChunks) {
    t.spares.push_back(h);
    return;
  }
  std::free(h);
}

}  // namespace detail

size_t node_pool_bytes_in_use() {
  return detail::g_chunks_in_use.load(std::memory_order_relaxed) * detail::kChunkBytes;
}

}  // namespace zek::ast
