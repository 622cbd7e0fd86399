#pragma once
// The parser's per-thread block: the buffers kept by the scratch lists (parser/scratch_list.h)
// and the word and raw-text tables the lexers keep from parse to parse. One block per thread
// (common/thread_context.h).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "common/thread_context.h"

namespace zek::parser {

class RawTextInterner;
class WordAtoms;

// The buffers kept for the scratch lists of one element type, with the step that frees one.
struct ScratchPool {
  struct Buffer {
    void* data = nullptr;
    size_t cap = 0;  // in elements
  };
  static constexpr uint32_t kPooled = 32;
  Buffer buffers[kPooled];
  uint32_t count = 0;
  void (*release)(Buffer) = nullptr;
};

struct ThreadState {
  // One pool per element type, numbered the first time the type is used.
  static constexpr size_t kScratchKinds = 12;
  ScratchPool scratch[kScratchKinds];
  std::shared_ptr<WordAtoms> words;
  std::shared_ptr<RawTextInterner> raw_texts;

  ThreadState() = default;
  ThreadState(const ThreadState&) = delete;
  ThreadState& operator=(const ThreadState&) = delete;
  ~ThreadState();
};

[[gnu::always_inline]] inline ThreadState& thread_state() {
  return thread_block<ThreadState, &ThreadContext::parser>();
}

// The number of a new kind of scratch list's pool.
size_t reserve_scratch_kind();

// Whether a thread keeps the table for its next parse: not once it holds many words or texts
// (every worker of a host's pool keeps its own).
bool thread_keeps(const WordAtoms& words);
bool thread_keeps(const RawTextInterner& texts);
// For a lexer that ends, with its tables: the calling thread lets go of those it keeps when no
// other lexer holds them and they have grown past what it keeps, rather than holding them until
// its next parse.
void let_go_of_outgrown_tables(const std::shared_ptr<WordAtoms>& words,
                               const std::shared_ptr<RawTextInterner>& texts);

}  // namespace zek::parser
