/*
 * Frees a thread's kept scratch buffers when its block is destroyed, judges which lexer tables
 * stay between parses, and hands out pool numbers. An ending lexer passes in its tables, and the
 * thread drops its own hold on those that are oversized and not held elsewhere. The pool counter
 * serves all threads, while the pools belong to one.
 */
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

namespace {

// A table starts over at its bound (about 1.5 MB of words), so it is kept unless one text alone
// passes the texts' bound.
constexpr size_t kMaxKeptWords = WordAtoms::kMaxWords;
constexpr size_t kMaxKeptTexts = RawTextInterner::kMaxTexts;
constexpr size_t kMaxKeptTextBytes = RawTextInterner::kMaxTextBytes;

template <class Table>
void let_go_if_outgrown(std::shared_ptr<Table>& kept, const std::shared_ptr<Table>& mine) {
  // A count of 2 means the only owners are this thread's block and the ending lexer; a third
  // holder keeps the table in place.
  if (mine && kept == mine && kept.use_count() == 2 && !thread_keeps(*kept)) kept.reset();
}

}  // namespace

bool thread_keeps(const WordAtoms& words) { return words.size() <= kMaxKeptWords; }
bool thread_keeps(const RawTextInterner& texts) {
  return texts.size() <= kMaxKeptTexts && texts.bytes() <= kMaxKeptTextBytes;
}

void let_go_of_outgrown_tables(const std::shared_ptr<WordAtoms>& words,
                               const std::shared_ptr<RawTextInterner>& texts) {
  if (!words && !texts) return;  // moved from
  ThreadState* ts = thread_block_if_made<ThreadState, &ThreadContext::parser>();
  if (!ts) return;
  let_go_if_outgrown(ts->words, words);
  let_go_if_outgrown(ts->raw_texts, texts);
}

size_t reserve_scratch_kind() {
  static std::atomic<size_t> kinds{0};
  // Relaxed order is enough because only distinct numbers matter: 0 to 11 are valid, and the
  // thirteenth call fails.
  const size_t kind = kinds.fetch_add(1, std::memory_order_relaxed);
  if (kind >= ThreadState::kScratchKinds) internal_error("too many element types of scratch lists");
  return kind;
}

}  // namespace zek::parser
