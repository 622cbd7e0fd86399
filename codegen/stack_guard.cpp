#include "codegen/stack_guard.h"

#include <pthread.h>

#include <cstddef>

namespace zek::codegen {

namespace {
constexpr size_t kStackReserve = size_t(128) << 10;
}  // namespace

StackGuard::StackGuard() {
  // The stack's lowest address, plus room for the deepest single printing step and for the
  // writer and the comment store beneath it.
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) == 0) {
    void* addr = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &addr, &size) == 0 && addr && size > kStackReserve) {
      limit_ = reinterpret_cast<uintptr_t>(addr) + kStackReserve;
    }
    pthread_attr_destroy(&attr);
  }
}

}  // namespace zek::codegen
