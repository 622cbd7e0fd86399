#include "parser/thread_state.h"

#include <atomic>

#include "common/diagnostics.h"
#include "parser/lexer/raw_texts.h"
#include "parser/lexer/word_atoms.h"

namespace zek::parser {

ThreadState::~ThreadState() {
  for (ScratchPool& p : scratch) {
    while (p.count != 0) p.release(p.buffers[--p.count]);
  }
}

size_t reserve_scratch_kind() {
  static std::atomic<size_t> kinds{0};
  const size_t kind = kinds.fetch_add(1, std::memory_order_relaxed);
  if (kind >= ThreadState::kScratchKinds) internal_error("too many element types of scratch lists");
  return kind;
}

}  // namespace zek::parser
