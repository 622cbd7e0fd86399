#pragma once
// The printers recurse with the tree. A StackGuard, made on the thread that prints, knows
// where that thread's stack is nearly used up; a printer checks it on each step that may
// nest and stops with an error there instead of overflowing the stack.
#include <cstdint>

#include "codegen/text_writer.h"

namespace zek::codegen {

class StackGuard {
 public:
  // Measures the calling thread's stack. Where it cannot be measured the guard never fires.
  StackGuard();

  bool exhausted() const { return reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < limit_; }
  static EmitResult too_deep() { return std::unexpected(EmitError{"too deeply nested to print"}); }

 private:
  uintptr_t limit_ = 0;
};

}  // namespace zek::codegen
