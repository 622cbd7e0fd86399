#include "codegen/stack_guard.h"

#include <pthread.h>

#include <cstddef>

namespace zek::codegen {

namespace {

constexpr size_t kStackReserve = size_t(128) << 10;

// The stack's lowest address, plus room for the deepest single printing step and for the
// writer and the comment store beneath it; 0 when the stack cannot be measured.
uintptr_t stack_limit() {
  uintptr_t limit = 0;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size > kStackReserve) {
      limit = reinterpret_cast<uintptr_t>(addr) + kStackReserve;
    }
    pthread_attr_destroy(&attr);
  }
  return limit;
}

}  // namespace

StackGuard::StackGuard() {
  // A thread's stack stays where it is while the thread runs, and reading its bounds is slow
  // (on the main thread the C library reads /proc/self/maps), so each thread reads them once.
  thread_local const uintptr_t limit = stack_limit();
  limit_ = limit;
}

}  // namespace zek::codegen
