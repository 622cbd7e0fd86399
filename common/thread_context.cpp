#include "common/thread_context.h"

#include <cxxabi.h>
#include <pthread.h>

#include <atomic>
#include <new>

#include "common/diagnostics.h"
#include "common/scoped.h"

extern "C" void* __dso_handle;

namespace zek {

namespace {
std::atomic<size_t> g_live_blocks{0};
std::atomic<size_t> g_scoped_slots{0};
}  // namespace

namespace thread_detail {

void at_thread_exit(void (*fn)(void*), void* arg) {
  // The same registration a thread-local object with a destructor makes; it also keeps this
  // module loaded until the call has run. Unlike such an object, a block made again after its
  // thread's exit began (by what another thread-local object frees) is registered again.
  if (__cxxabiv1::__cxa_thread_atexit(fn, arg, &__dso_handle) != 0) throw std::bad_alloc();
}

void note_block_made() noexcept { g_live_blocks.fetch_add(1, std::memory_order_relaxed); }
void note_block_released() noexcept { g_live_blocks.fetch_sub(1, std::memory_order_relaxed); }

size_t reserve_scoped_slot() {
  const size_t slot = g_scoped_slots.fetch_add(1, std::memory_order_relaxed);
  if (slot >= CommonThreadState::kScopedSlots) internal_error("too many kinds of scoped per-thread value");
  return slot;
}

}  // namespace thread_detail

size_t live_thread_blocks() noexcept { return g_live_blocks.load(std::memory_order_relaxed); }

ThreadStack thread_stack() {
  CommonThreadState& s = common_thread_state();
  if (!s.stack_read) {
    // A thread's stack stays where it is while the thread runs.
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
      void* addr = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr) s.stack = {reinterpret_cast<uintptr_t>(addr), size};
      pthread_attr_destroy(&attr);
    }
    s.stack_read = true;
  }
  return s.stack;
}

}  // namespace zek
