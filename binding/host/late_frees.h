#pragma once
// What a finished call leaves to free (its syntax tree and the comments read with it), freed
// once the call's result has gone back.
//
// Freeing the tree of a large module takes about a tenth of its call, and nothing of the tree is
// read once the result is made: a task that freed it before handing the result over would make
// its caller wait for the bookkeeping. The task keeps what it leaves in a LateFree instead, and
// its completion, once the promise is settled, queues that as work of its own on the host's
// worker pool (binding/napi_support.h). At most kMaxLateFrees leavings are held at a time, from
// the end of their call's work to the end of their free; a task that finds that many frees its
// own at once, so a flood of calls (aborted or not) holds at most that many trees beyond the
// ones being compiled.
#include <cstddef>
#include <memory>

#include "records/leftovers.h"

namespace zek::binding {

using records::Leftovers;

inline constexpr size_t kMaxLateFrees = 4;

// What is left to do after a call: free its leaving, then hand the C library's free memory back
// to the system when a trim was asked for with it. Freed when run, or else when destroyed.
class LateFree {
 public:
  LateFree() = default;
  // Takes `left` and one of the kMaxLateFrees places; when none is free (or `left` is empty)
  // takes nothing, leaving `left` with the caller. Thread-safe.
  static LateFree take(std::unique_ptr<Leftovers>& left) noexcept;

  LateFree(LateFree&& other) noexcept;
  LateFree& operator=(LateFree&& other) noexcept;
  ~LateFree() { run(); }

  bool holds_leaving() const { return left_ != nullptr; }
  // Nothing to free and no trim asked for.
  bool empty() const { return !left_ && !trim_; }
  // The trim runs after the free (malloc_trim, which changes none of the allocator's settings).
  void ask_trim() { trim_ = true; }

  // Frees the leaving and gives its place back, then trims when asked. Afterwards it is empty.
  void run() noexcept;

 private:
  std::unique_ptr<Leftovers> left_;
  bool trim_ = false;
};

// Hands the C library's free memory back to the system now, on the calling thread (about a
// millisecond; never on the JavaScript thread). Does nothing where the C library has no such call.
void trim_now() noexcept;

// Whether the syntax trees held at once since the last such check took at least
// kTrimAfterTreeBytes of node chunks from the system (common/system_blocks.h), for the work of a
// call that ended: a call with a tree that large freed about half as much again in the C
// library's heap of its thread, which keeps the memory a thread frees for that thread, and a
// host that ran such calls on each of its worker threads held a call's memory per thread. Such a
// call asks for a trim with its late free. Thread-safe.
inline constexpr size_t kTrimAfterTreeBytes = size_t{48} << 20;
bool large_trees_since_last() noexcept;

}  // namespace zek::binding
