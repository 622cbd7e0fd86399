#include "codegen/read_ahead.h"

#include <algorithm>

#include "ast/thread_state.h"

namespace zek::codegen {

namespace {
constexpr uintptr_t kLine = 64;
}  // namespace

void ReadAhead::advance(const void* node) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(node);
  // The walk went on inside the stretch: the part past it. Anything else: a new stretch here.
  const uintptr_t from = (a < end_ && end_ - a < kDistance) ? end_ : a;
  end_ = a + kDistance;
  if (!asking_) return;
  // Nothing is asked for past the chunk the walk is in: what follows it is not the tree's next
  // nodes.
  const uintptr_t chunk_end = (a | (ast::detail::kChunkBytes - 1)) + 1;
  const uintptr_t to = std::min(end_, chunk_end);
  // Four lines a round (the last round may ask for up to three lines past the end: a hint more).
  for (uintptr_t p = from & ~(kLine - 1); p < to; p += 4 * kLine) {
    __builtin_prefetch(reinterpret_cast<const void*>(p));
    __builtin_prefetch(reinterpret_cast<const void*>(p + kLine));
    __builtin_prefetch(reinterpret_cast<const void*>(p + 2 * kLine));
    __builtin_prefetch(reinterpret_cast<const void*>(p + 3 * kLine));
  }
}

}  // namespace zek::codegen
