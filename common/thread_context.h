#pragma once
// The library's per-thread state, reached through one thread-local record.
//
// In the Node module, which the host loads at run time, every access to a thread-local variable
// is a call into the C library's lookup, and the room the loader keeps for such modules' blocks
// of thread-local values is small. So the library has a single thread-local variable: a record
// of pointers to per-thread blocks, one for each layer that keeps state per thread. A layer's
// block is allocated on the thread's first need of it and freed when the thread ends. Code that
// uses its block many times in one operation (a parse, a deep copy, a drop, a walk) takes it once
// and hands it down, so that the work per node does no lookup at all.
//
// Each slot names the block of a layer by a declaration only: the blocks themselves, and the
// code that makes and frees them, belong to their layers.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace zek {

class SourceFile;
namespace ast::detail {
struct ThreadState;
}
namespace parser {
struct ThreadState;
}
namespace codegen {
struct ThreadState;
}
namespace visit {
struct ThreadState;
}

struct CommonThreadState;

struct ThreadContext {
  CommonThreadState* common = nullptr;
  ast::detail::ThreadState* ast = nullptr;
  parser::ThreadState* parser = nullptr;
  codegen::ThreadState* codegen = nullptr;
  visit::ThreadState* visit = nullptr;
};

namespace thread_detail {
// Plain data with a constant initial value: reaching it needs no initialisation check and no
// thread-exit registration.
inline constinit thread_local ThreadContext tl_context{};

// Arranges for fn(arg) to run when the calling thread ends: after the thread-local objects made
// later than this call are destroyed, before those made earlier. Throws std::bad_alloc when it
// cannot.
void at_thread_exit(void (*fn)(void*), void* arg);
void note_block_made() noexcept;
void note_block_released() noexcept;

template <typename T, T* ThreadContext::*Slot>
void release_block(void* p) {
  T* block = static_cast<T*>(p);
  // The slot is emptied first: what the block's destructor frees may need the layer's block
  // again, and then gets a fresh one, which is freed in its turn.
  if (tl_context.*Slot == block) tl_context.*Slot = nullptr;
  delete block;
  note_block_released();
}

template <typename T, T* ThreadContext::*Slot>
[[gnu::noinline, gnu::cold]] T& make_block() {
  auto block = std::make_unique<T>();
  at_thread_exit(&release_block<T, Slot>, block.get());
  note_block_made();
  tl_context.*Slot = block.get();
  return *block.release();
}
}  // namespace thread_detail

// The calling thread's block of a layer (the layer's type T in the context's member Slot),
// made on first use. T must be complete where this is called.
template <typename T, T* ThreadContext::*Slot>
[[gnu::always_inline]] inline T& thread_block() {
  T* b = thread_detail::tl_context.*Slot;
  if (!b) [[unlikely]] return thread_detail::make_block<T, Slot>();
  return *b;
}

// The calling thread's block of a layer, or null when the thread has not made it.
template <typename T, T* ThreadContext::*Slot>
inline T* thread_block_if_made() {
  return thread_detail::tl_context.*Slot;
}

// The number of per-thread blocks that exist, over all threads. For tests and measurements.
size_t live_thread_blocks() noexcept;

// The calling thread's stack: its lowest address and its size, both 0 when they cannot be
// read. Read once per thread (for the main thread the C library scans /proc/self/maps).
struct ThreadStack {
  uintptr_t low = 0;
  size_t size = 0;
};
ThreadStack thread_stack();

// Where the column count of the last lookup on this thread stopped: a character boundary of
// one line of one file, with the columns counted up to it. A printer asks for positions in
// increasing order, so carrying on from here makes a whole print linear instead of quadratic
// on long lines. The file is held weakly, which pins its control block: a later file cannot
// take the same identity while the cursor exists.
struct ColumnCursor {
  std::weak_ptr<const SourceFile> file;
  size_t line = 0;
  size_t offset = 0;  // byte offset in the file text of the boundary
  uint32_t col = 0;
  uint32_t col_display = 0;
  uint32_t excess = 0;  // UTF-8 bytes beyond UTF-16 units so far on the line
};

// The source-text layer's block.
struct CommonThreadState {
  // The current values of the scoped per-thread values (common/scoped.h), one slot each.
  static constexpr size_t kScopedSlots = 16;
  void* scoped[kScopedSlots] = {};
  ColumnCursor cursor;
  ThreadStack stack;
  bool stack_read = false;
  // The thread does deep work (common/deep_work.h).
  bool deep_work = false;
};

inline CommonThreadState& common_thread_state() {
  return thread_block<CommonThreadState, &ThreadContext::common>();
}

}  // namespace zek
