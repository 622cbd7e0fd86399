#pragma once
// A worker thread of the module's own, kept warm for calls made one after another.
//
// A call that goes through the host's worker pool wakes a thread that has been asleep since
// the call before, and a thread that slept runs the next few hundred microseconds of work
// two to three times slower than one that kept running (its caches have gone cold, and on a
// virtual machine its processor may have been handed to someone else). A caller that awaits
// one call before making the next leaves every thread asleep between calls, so mid-size calls
// paid that price on every call. The warm worker runs one job at a time; after each job it
// waits briefly for the next one, running, and only then goes to sleep. A job offered while
// it is busy is refused, and the caller takes its usual route instead, so the warm worker
// never delays a call.
#include <chrono>

namespace zek::binding {

struct WarmJob {
  void (*run)(void* data) = nullptr;   // the work, on the warm thread
  void (*done)(void* data) = nullptr;  // then this, on the warm thread, once the thread is free again
  void* data = nullptr;
};

// Runs `job` on the warm worker when it is free and returns true; returns false, having run
// nothing, when it is busy or cannot be started. The thread is started on first use and never
// stops. Thread-safe.
bool offer_warm_job(const WarmJob& job);

// How long the warm worker waits, running, for its next job before it sleeps. Zero where the
// process may use only one processor: there its waiting would only take the processor from
// the thread that is about to make the next call.
std::chrono::microseconds warm_wait();

}  // namespace zek::binding
