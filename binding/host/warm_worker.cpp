#include "binding/host/warm_worker.h"
#include "binding/host/background_thread.h"

#include <sched.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace zek::binding {
namespace {

// Long enough to cover the JavaScript thread's turn between two calls (its wake-up, settling
// the promise, the caller's code and the next call): tens of microseconds on a quiet machine,
// a few hundred on a busy one.
constexpr auto kWarmWait = std::chrono::microseconds(300);
// The stack the host gives its pool threads: a call must reach the same nesting on either.
constexpr size_t kStackBytes = size_t{8} << 20;

inline void pause() {
#if defined(__x86_64__) || defined(__i386__)
  _mm_pause();
#endif
}

class WarmWorker {
 public:
  bool offer(const WarmJob& job) {
    bool expected = false;
    if (!busy_.compare_exchange_strong(expected, true, std::memory_order_acquire)) return false;
    std::call_once(started_, [this] { running_ = start(); });
    if (!running_) {
      busy_.store(false, std::memory_order_release);
      return false;
    }
    job_ = job;
    has_job_.store(true, std::memory_order_release);
    std::lock_guard lock(mutex_);
    if (sleeping_) wake_.notify_one();
    return true;
  }

 private:
  bool start() { return start_background_thread(&WarmWorker::main, this, kStackBytes); }

  static void* main(void* self) {
    static_cast<WarmWorker*>(self)->loop();
    return nullptr;
  }

  [[noreturn]] void loop() {
    const auto wait = warm_wait();
    for (;;) {
      await_job(wait);
      const WarmJob job = job_;
      has_job_.store(false, std::memory_order_relaxed);
      job.run(job.data);
      // Free before `done`, which hands the result over: the next call may come as soon as the
      // caller has it.
      busy_.store(false, std::memory_order_release);
      job.done(job.data);
    }
  }

  void await_job(std::chrono::microseconds wait) {
    if (has_job_.load(std::memory_order_acquire)) return;
    const auto until = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < until) {
      for (int i = 0; i < 32; ++i) {
        if (has_job_.load(std::memory_order_acquire)) return;
        pause();
      }
      // A thread that shares this processor (the JavaScript thread waiting for a call's
      // result on a busy machine, say) runs first; on a quiet one this returns at once.
      sched_yield();
    }
    std::unique_lock lock(mutex_);
    sleeping_ = true;
    wake_.wait(lock, [this] { return has_job_.load(std::memory_order_acquire); });
    sleeping_ = false;
  }

  std::atomic<bool> busy_{false};     // a job is offered and not yet run
  std::atomic<bool> has_job_{false};  // `job_` holds it and the thread has not taken it yet
  WarmJob job_;
  std::once_flag started_;
  bool running_ = false;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool sleeping_ = false;  // under `mutex_`
};

}  // namespace

bool offer_warm_job(const WarmJob& job) {
  static WarmWorker* worker = new WarmWorker();  // never destroyed: its thread runs until exit
  return worker->offer(job);
}

std::chrono::microseconds warm_wait() {
  static const std::chrono::microseconds wait = [] {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return std::chrono::microseconds(0);
    return CPU_COUNT(&set) > 1 ? kWarmWait : std::chrono::microseconds(0);
  }();
  return wait;
}

}  // namespace zek::binding
