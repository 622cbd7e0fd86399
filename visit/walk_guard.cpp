// The depth guard of the walks: the slow paths that the inline check in walk_impl.h calls.
#include <pthread.h>

#include <cstdint>

#include "visit/visitors.h"

namespace zek::visit {

namespace {

// Room left below the guard's floor for whatever a visitor method does at the deepest level
// the guard allows (its own locals, the node builders, the allocator).
constexpr uintptr_t kStackReserve = 256 * 1024;

// The lowest stack address a walk may reach on the calling thread, or 0 when the thread's
// bounds are unknown (then only the depth count guards).
uintptr_t thread_stack_floor() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  uintptr_t floor = 0;
  void* addr = nullptr;
  size_t size = 0;
  if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size > 2 * kStackReserve) {
    floor = reinterpret_cast<uintptr_t>(addr) + kStackReserve;
  }
  pthread_attr_destroy(&attr);
  return floor;
}

// Set when a walk on this thread stops at the guard; read and cleared by take_walk_too_deep.
thread_local bool tl_too_deep = false;

bool stack_running_low() {
  // A thread's stack does not move while it runs, and reading its bounds is slow, so each
  // thread reads them once.
  thread_local const uintptr_t floor = thread_stack_floor();
  char here;
  return floor != 0 && reinterpret_cast<uintptr_t>(&here) < floor;
}

void note_too_deep(WalkState& s) {
  s.too_deep = true;
  s.depth_limit = 0;
  s.check_at = 0;  // every later call takes the slow path, which refuses it
  tl_too_deep = true;
}

// The first depth at or above `d` where a call must take the slow path.
std::uint32_t check_from(std::uint32_t d) {
  const std::uint32_t every = kStackCheckEvery;
  const std::uint32_t next = (d + every - 1) / every * every;
  return next < kMaxWalkDepth ? next : kMaxWalkDepth;
}

}  // namespace

bool enter_level_slow(WalkState& s) {
  const std::uint32_t d = s.depth;
  if (s.too_deep || d >= kMaxWalkDepth || (d % kStackCheckEvery == 0 && stack_running_low())) {
    --s.depth;
    if (!s.too_deep) note_too_deep(s);
    return false;
  }
  // The calls nested in this one check again at the next multiple above it.
  s.check_at = check_from(d + 1);
  return true;
}

bool take_walk_too_deep() {
  bool was = tl_too_deep;
  tl_too_deep = false;
  return was;
}

}  // namespace zek::visit
