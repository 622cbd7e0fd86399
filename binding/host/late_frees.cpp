#include "binding/host/late_frees.h"
#include "binding/host/background_thread.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <utility>

#include "ast/node_pool.h"
#include "ast/node_pool_spares.h"
#include "common/system_blocks.h"

namespace zek::binding {
namespace {

class LateFrees {
 public:
  bool offer(std::unique_ptr<Leftovers>& left) {
    {
      std::lock_guard lock(mutex_);
      if (held_ >= kMaxLateFrees) return false;
      if (!started_) {
        started_ = true;
        running_ = start();
      }
      if (!running_) return false;
      try {
        queue_.push_back(std::move(left));  // leaves `left` as it was if it throws
      } catch (const std::bad_alloc&) {
        // No room to queue it: the caller frees it, and the call's result stands.
        return false;
      }
      ++held_;
    }
    wake_.notify_one();
    return true;
  }

  void trim() {
#if defined(__GLIBC__)
    {
      std::lock_guard lock(mutex_);
      if (!started_) {
        started_ = true;
        running_ = start();
      }
      if (!running_) return;
      trim_ = true;
    }
    wake_.notify_one();
#endif
  }

  void wait() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return held_ == 0; });
  }

 private:
  bool start() { return start_background_thread(&LateFrees::main, this); }

  static void* main(void* self) {
    static_cast<LateFrees*>(self)->loop();
    return nullptr;
  }

  [[noreturn]] void loop() {
    // The trees freed here were built on the compiling threads: their chunks go back where
    // those threads take their next ones from.
    ast::give_freed_chunks_to_all();
    for (;;) {
      std::unique_ptr<Leftovers> next;
      bool trim = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !queue_.empty() || trim_; });
        trim = std::exchange(trim_, false);
        if (queue_.empty()) {
          lock.unlock();
          trim_now();
          continue;
        }
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next.reset();
      // The frees still owed to the last chunk are taken off it now, so that it comes back
      // with the others rather than at the next free.
      ast::detail::settle_owed(ast::detail::thread_state());
      if (trim) trim_now();
      std::lock_guard lock(mutex_);
      if (--held_ == 0) idle_.notify_all();
    }
  }

  static void trim_now() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // a leaving is queued, or a trim asked for
  std::condition_variable idle_;  // everything handed over is freed
  std::deque<std::unique_ptr<Leftovers>> queue_;
  size_t held_ = 0;  // queued or being freed
  bool trim_ = false;  // a trim is asked for
  bool started_ = false;
  bool running_ = false;
};

LateFrees& late_frees() {
  static auto* frees = new LateFrees();  // never destroyed: its thread runs until exit
  return *frees;
}

}  // namespace

bool free_later(std::unique_ptr<Leftovers>& left) { return left && late_frees().offer(left); }

void wait_for_late_frees() { late_frees().wait(); }

void trim_later() { late_frees().trim(); }

void trim_after_large_trees() {
  if (system_chunk_peak_since_last() >= kTrimAfterTreeBytes) trim_later();
}

}  // namespace zek::binding
