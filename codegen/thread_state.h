#pragma once
// The printers' per-thread block (common/thread_context.h).
#include <array>
#include <cstddef>
#include <string>

#include "codegen/text_writer.h"
#include "common/thread_context.h"

namespace zek::codegen {

struct ThreadState {
  // The texts of the last kEmitErrorSlots printing errors made on the thread, in turn
  // (EmitError keeps a pointer into its slot).
  std::array<std::string, kEmitErrorSlots> emit_errors;
  size_t next_emit_error = 0;
};

inline ThreadState& thread_state() { return thread_block<ThreadState, &ThreadContext::codegen>(); }

}  // namespace zek::codegen
