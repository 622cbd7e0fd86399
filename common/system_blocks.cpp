#include "common/system_blocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

#include <absl/container/flat_hash_map.h>

#include "common/fresh_pages.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zek {
namespace {

constexpr size_t kChunksPerBlock = kSystemBlockBytes / kSystemChunkBytes;
static_assert(kChunksPerBlock == 32, "a block's chunks are the bits of a 32-bit mask");
constexpr uint32_t kAllChunks = ~uint32_t{0};

std::atomic<size_t> g_block_bytes{0};
std::atomic<size_t> g_taken_bytes{0};
std::atomic<size_t> g_taken_peak{0};  // the most of g_taken_bytes since the last reading

void note_taken() noexcept {
  const size_t now = g_taken_bytes.fetch_add(kSystemChunkBytes, std::memory_order_relaxed) + kSystemChunkBytes;
  size_t peak = g_taken_peak.load(std::memory_order_relaxed);
  while (peak < now && !g_taken_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}

#if defined(__linux__)

struct Block {
  uintptr_t base = 0;
  uint32_t free = kAllChunks;  // chunks not handed out
  uint32_t touched = 0;        // chunks handed out: their pages were brought in
  // The list of blocks with some chunks handed out and some free.
  Block* prev = nullptr;
  Block* next = nullptr;
  bool listed = false;
};

class Blocks {
 public:
  void* take() noexcept {
    std::unique_lock lock(mu_);
    if (!partial_) {
      lock.unlock();
      void* mapped = map_block();
      if (!mapped) return nullptr;
      lock.lock();
      if (!add_block(reinterpret_cast<uintptr_t>(mapped))) {
        lock.unlock();
        unmap(mapped);
        return nullptr;
      }
    }
    Block* b = partial_;
    const int index = __builtin_ctz(b->free);
    const uint32_t bit = uint32_t{1} << index;
    b->free &= ~bit;
    const bool fresh = (b->touched & bit) == 0;
    b->touched |= bit;
    if (b->free == 0) unlist(b);
    void* chunk = reinterpret_cast<void*>(b->base + index * kSystemChunkBytes);
    lock.unlock();
    note_taken();
    if (fresh) populate_for_writing(chunk, kSystemChunkBytes);
    return chunk;
  }

  void give(void* chunk) noexcept {
    const uintptr_t p = reinterpret_cast<uintptr_t>(chunk);
    const uintptr_t base = p & ~(kSystemBlockBytes - 1);
    g_taken_bytes.fetch_sub(kSystemChunkBytes, std::memory_order_relaxed);
    // Its pages go back now, while no one else can take the chunk: its block may stay mapped
    // for a chunk still in use (a thread's current one) long after.
    madvise(chunk, kSystemChunkBytes, MADV_DONTNEED);
    const uint32_t bit = uint32_t{1} << ((p - base) / kSystemChunkBytes);
    std::unique_lock lock(mu_);
    auto it = blocks_.find(base);
    if (it == blocks_.end()) return;  // not ours: cannot happen
    Block* b = it->second.get();
    const bool was_full = b->free == 0;
    b->free |= bit;
    b->touched &= ~bit;
    if (b->free == kAllChunks) {
      unlist(b);
      blocks_.erase(it);
      lock.unlock();
      unmap(reinterpret_cast<void*>(base));
      return;
    }
    if (was_full) list(b);
  }

 private:
  // A block aligned to its size: a mapping of twice the size, less what lies outside the block.
  static void* map_block() noexcept {
    const size_t span = 2 * kSystemBlockBytes;
    void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t aligned = (start + kSystemBlockBytes - 1) & ~(kSystemBlockBytes - 1);
    if (aligned > start) munmap(raw, aligned - start);
    const uintptr_t end = aligned + kSystemBlockBytes;
    if (start + span > end) munmap(reinterpret_cast<void*>(end), start + span - end);
    g_block_bytes.fetch_add(kSystemBlockBytes, std::memory_order_relaxed);
    return reinterpret_cast<void*>(aligned);
  }
  static void unmap(void* block) noexcept {
    munmap(block, kSystemBlockBytes);
    g_block_bytes.fetch_sub(kSystemBlockBytes, std::memory_order_relaxed);
  }

  // Registers a mapped block as free and partly used; false when there is no memory to note it.
  bool add_block(uintptr_t base) noexcept {
    try {
      auto b = std::make_unique<Block>();
      b->base = base;
      Block* raw = b.get();
      blocks_.emplace(base, std::move(b));
      list(raw);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    }
  }

  void list(Block* b) noexcept {
    if (b->listed) return;
    b->prev = nullptr;
    b->next = partial_;
    if (partial_) partial_->prev = b;
    partial_ = b;
    b->listed = true;
  }
  void unlist(Block* b) noexcept {
    if (!b->listed) return;
    if (b->prev) b->prev->next = b->next;
    else partial_ = b->next;
    if (b->next) b->next->prev = b->prev;
    b->prev = b->next = nullptr;
    b->listed = false;
  }

  std::mutex mu_;
  absl::flat_hash_map<uintptr_t, std::unique_ptr<Block>> blocks_;
  Block* partial_ = nullptr;  // most recently listed first
};

Blocks& blocks() {
  static auto* b = new Blocks();  // never destroyed: threads may give chunks back during exit
  return *b;
}

#endif

}  // namespace

#if defined(__linux__)

void* take_system_chunk() noexcept { return blocks().take(); }
void give_system_chunk(void* chunk) noexcept { blocks().give(chunk); }

#else

void* take_system_chunk() noexcept {
  void* c = std::aligned_alloc(kSystemChunkBytes, kSystemChunkBytes);
  if (c) note_taken();
  return c;
}
void give_system_chunk(void* chunk) noexcept {
  g_taken_bytes.fetch_sub(kSystemChunkBytes, std::memory_order_relaxed);
  std::free(chunk);
}

#endif

size_t system_block_bytes() noexcept { return g_block_bytes.load(std::memory_order_relaxed); }
size_t system_chunk_bytes_taken() noexcept { return g_taken_bytes.load(std::memory_order_relaxed); }

size_t system_chunk_peak_since_last() noexcept {
  return g_taken_peak.exchange(g_taken_bytes.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

}  // namespace zek
