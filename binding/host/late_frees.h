#pragma once
// What a finished call leaves to free (its syntax tree and the comments read with it), freed on
// a thread of the module's own once the call's result is made.
//
// Freeing the tree of a large module takes about a tenth of its call, and nothing of the tree is
// read once the result is made: a task that freed it before handing the result over would make
// its caller wait for the bookkeeping. The task hands what it leaves to this thread instead. At
// most kMaxLateFrees leavings are waiting or being freed at a time; a task that finds that many
// frees its own at once, so a flood of calls (aborted or not) holds at most that many trees
// beyond the ones being compiled.
#include <cstddef>
#include <memory>

#include "records/leftovers.h"

namespace zek::binding {

using records::Leftovers;

inline constexpr size_t kMaxLateFrees = 4;

// Hands `left` to the freeing thread and returns true; returns false, leaving `left` with the
// caller, when kMaxLateFrees leavings are already waiting or the thread cannot be started.
// Thread-safe.
bool free_later(std::unique_ptr<Leftovers>& left);

// Returns once everything handed over before the call has been freed.
void wait_for_late_frees();

// Asks the freeing thread to hand the allocator's free memory back to the system (malloc_trim,
// which changes none of its settings), for memory that callers freed in a burst. Returns at once;
// the trim runs on that thread, never on the caller's. Does nothing where the C library has no
// such call or the thread cannot be started. Thread-safe.
void trim_later();

// Calls trim_later when the syntax trees held at once since the last such check took at least
// kTrimAfterTreeBytes of node chunks from the system (common/system_blocks.h), for the work of a
// call that ended: a call with a tree that large freed about half as much again in the C
// library's heap of its thread, which keeps the memory a thread frees for that thread, and a
// host that ran such calls on each of its worker threads held a call's memory per thread. The
// tree itself is back with the system already. Thread-safe.
inline constexpr size_t kTrimAfterTreeBytes = size_t{48} << 20;
void trim_after_large_trees();

}  // namespace zek::binding
