#include "codegen/stack_guard.h"

#include <cstddef>

#include "common/thread_context.h"

namespace zek::codegen {

namespace {
// Room above the stack's lowest address for the deepest single printing step and for the
// writer and the comment store beneath it.
constexpr size_t kStackReserve = size_t(128) << 10;
}  // namespace

StackGuard::StackGuard() {
  // The thread's bounds are read once per thread (common/thread_context.h).
  const ThreadStack st = thread_stack();
  if (st.low && st.size > kStackReserve) limit_ = st.low + kStackReserve;
}

}  // namespace zek::codegen
