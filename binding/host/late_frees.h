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

}  // namespace zek::binding
