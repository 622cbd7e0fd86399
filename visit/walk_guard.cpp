// The depth guard of the walks: the slow paths that the inline check in walk_impl.h calls.
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "ast/fetch_ahead.h"
#include "common/deep_work.h"
#include "common/error_chain.h"
#include "common/source_files.h"
#include "common/thread_context.h"
#include "visit/visitors.h"

namespace zek::visit {

// The walks' per-thread block (common/thread_context.h).
struct ThreadState {
  // Set when a walk on this thread stops at the guard; read and cleared by take_walk_too_deep.
  bool too_deep = false;
  // Where that walk stopped (walk_stop_place); reset when a stop sets too_deep afresh.
  SourcePos stop_place{};
  // The tree memory the list walks fetched ahead and have not walked past (ast/fetch_ahead.h).
  ast::FetchedRange fetched;
};

namespace {

ThreadState& thread_state() { return thread_block<ThreadState, &ThreadContext::visit>(); }

// Room left below the guard's floor for whatever a visitor method does at the deepest level
// the guard allows (its own locals, the node builders, the allocator).
constexpr uintptr_t kStackReserve = 256 * 1024;

bool stack_running_low() {
  // The thread's bounds are read once per thread (common/thread_context.h). Where they are
  // unknown, only the depth count guards.
  const ThreadStack st = thread_stack();
  if (!st.low || st.size <= 2 * kStackReserve) return false;
  char here;
  return reinterpret_cast<uintptr_t>(&here) < st.low + kStackReserve;
}

void note_too_deep(WalkState& s) {
  s.too_deep = true;
  s.depth_limit = 0;
  s.check_at = 0;  // every later call takes the slow path, which refuses it
  ThreadState& ts = thread_state();
  if (!ts.too_deep) ts.stop_place = SourcePos();
  ts.too_deep = true;
}

// The first depth at or above `d` where a call must take the slow path, the limit at most.
std::uint32_t check_from(std::uint32_t d, std::uint32_t limit) {
  const std::uint32_t every = kStackCheckEvery;
  const std::uint32_t next = (d + every - 1) / every * every;
  return next < limit ? next : limit;
}

}  // namespace

std::uint32_t walk_depth_limit() { return in_deep_work() ? kDeepWalkDepth : kMaxWalkDepth; }

bool enter_level_slow(WalkState& s) {
  const std::uint32_t d = s.depth;
  if (s.too_deep || d >= s.depth_limit || (d % kStackCheckEvery == 0 && stack_running_low())) {
    --s.depth;
    if (!s.too_deep) note_too_deep(s);
    return false;
  }
  // The calls nested in this one check again at the next multiple above it.
  s.check_at = check_from(d + 1, s.depth_limit);
  return true;
}

namespace walk_detail {
ast::FetchedRange& fetched_range() { return thread_state().fetched; }

void note_refused_at(SourcePos at) {
  ThreadState& ts = thread_state();
  if (ts.stop_place.value == 0 && at.value != 0 && !at.is_reserved()) ts.stop_place = at;
}
}  // namespace walk_detail

SourcePos walk_stop_place() {
  const ThreadState* ts = thread_block_if_made<ThreadState, &ThreadContext::visit>();
  return ts ? ts->stop_place : SourcePos();
}

std::string too_deeply_nested_at(SourcePos at, const SourceFileMap* files) {
  std::string message(kTooDeeplyNested);
  if (!files || at.value == 0) return message;
  auto loc = files->lookup_char_pos(at);
  if (!loc || !loc->file) return message;
  return fmt::format("{} (at {}:{}:{})", message, loc->file->name().display(), loc->line, loc->col + 1);
}

void name_walk_stop(ErrorChain& e, const SourceFileMap* files) {
  for (std::string& text : e.chain)
    if (text == kTooDeeplyNested) text = too_deeply_nested_at(walk_stop_place(), files);
}

bool take_walk_too_deep() {
  ThreadState* ts = thread_block_if_made<ThreadState, &ThreadContext::visit>();
  if (!ts) return false;
  bool was = ts->too_deep;
  ts->too_deep = false;
  return was;
}

}  // namespace zek::visit
