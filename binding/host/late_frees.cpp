#include "binding/host/late_frees.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <utility>

#include "ast/node_pool.h"
#include "ast/node_pool_spares.h"
#include "common/system_blocks.h"

namespace zek::binding {
namespace {

std::atomic<size_t> g_held{0};  // leavings taken and not yet freed

}  // namespace

LateFree LateFree::take(std::unique_ptr<Leftovers>& left) noexcept {
  LateFree late;
  if (!left) return late;
  size_t held = g_held.load(std::memory_order_relaxed);
  do {
    if (held >= kMaxLateFrees) return late;
  } while (!g_held.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
  late.left_ = std::move(left);
  return late;
}

LateFree::LateFree(LateFree&& other) noexcept
    : left_(std::move(other.left_)), trim_(std::exchange(other.trim_, false)) {}

LateFree& LateFree::operator=(LateFree&& other) noexcept {
  if (this != &other) {
    run();
    left_ = std::move(other.left_);
    trim_ = std::exchange(other.trim_, false);
  }
  return *this;
}

void LateFree::run() noexcept {
  if (left_) {
    {
      // The tree was built on another thread, which takes its next chunks from the shared
      // spares: this thread's own would keep chunks it may never carve from.
      ast::FreedChunksToAll to_all;
      left_.reset();
      // The frees still owed to the last chunk are taken off it now, so that it comes back
      // with the others rather than at this thread's next free.
      ast::detail::settle_owed(ast::detail::thread_state());
    }
    g_held.fetch_sub(1, std::memory_order_relaxed);
  }
  if (std::exchange(trim_, false)) trim_now();
}

void trim_now() noexcept {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

bool large_trees_since_last() noexcept { return system_chunk_peak_since_last() >= kTrimAfterTreeBytes; }

}  // namespace zek::binding
