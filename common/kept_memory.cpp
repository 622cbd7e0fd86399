/*
 * Keeps one process-wide count of reserved bytes, changed only through atomic operations, and two
 * optional callbacks, one to free room when a reservation fails and one to trim the heap.
 */
#include "common/kept_memory.h"

#include <atomic>

namespace zek {
namespace {

std::atomic<size_t> g_kept_bytes{0};
std::atomic<KeptRoomMaker> g_room_maker{nullptr};
std::atomic<HeapTrimmer> g_heap_trimmer{nullptr};

}  // namespace

bool reserve_kept(size_t bytes) noexcept {
  size_t now = g_kept_bytes.load(std::memory_order_relaxed);
  do {
    // Subtracting keeps a huge request from wrapping the sum; it relies on the count never passing
    // the bound, so releases must match reservations.
    if (bytes > kKeptBytes - now) return false;
  } while (!g_kept_bytes.compare_exchange_weak(now, now + bytes, std::memory_order_relaxed));
  return true;
}

bool reserve_kept_making_room(size_t bytes) noexcept {
  if (reserve_kept(bytes)) return true;
  KeptRoomMaker make_room = g_room_maker.load(std::memory_order_acquire);
  // Freed room is not set aside for this caller: another thread may take it first, and the second
  // try then fails.
  return make_room && make_room(bytes) > 0 && reserve_kept(bytes);
}

void release_kept(size_t bytes) noexcept { g_kept_bytes.fetch_sub(bytes, std::memory_order_relaxed); }

size_t kept_bytes() noexcept { return g_kept_bytes.load(std::memory_order_relaxed); }

void set_kept_room_maker(KeptRoomMaker make_room) noexcept { g_room_maker.store(make_room, std::memory_order_release); }

void set_heap_trimmer(HeapTrimmer trim) noexcept { g_heap_trimmer.store(trim, std::memory_order_release); }

void trim_heap_soon() noexcept {
  if (HeapTrimmer trim = g_heap_trimmer.load(std::memory_order_acquire)) trim();
}

}  // namespace zek
