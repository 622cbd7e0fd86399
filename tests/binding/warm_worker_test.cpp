// The warm worker: jobs offered one after another run on its own thread, whether it is still
// waiting, running, for the next one or has gone to sleep; a job offered while it is busy is
// refused and never run.
#include "binding/host/warm_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <semaphore>
#include <thread>
#include <vector>

namespace zek::binding {
namespace {

using std::chrono::microseconds;

// What one job saw; `done` is released by the job's completion.
struct Probe {
  std::thread::id ran_on;
  std::atomic<int> runs{0};
  std::atomic<int> dones{0};
  std::atomic<bool> done_before_run{false};
  std::binary_semaphore done{0};
};

// A job's own objects stay alive after the test is done with them: the worker may still be
// returning from their semaphore when the test has already woken up.
template <class T>
T& keep() {
  static auto* kept = new std::deque<T>();
  return kept->emplace_back();
}

void probe_run(void* data) {
  auto* p = static_cast<Probe*>(data);
  p->ran_on = std::this_thread::get_id();
  p->runs.fetch_add(1);
}
void probe_done(void* data) {
  auto* p = static_cast<Probe*>(data);
  if (p->runs.load() == 0) p->done_before_run = true;
  p->dones.fetch_add(1);
  p->done.release();
}

TEST(WarmWorker, RunsJobsOneAfterAnotherOnItsOwnThread) {
  struct Case {
    const char* name;
    microseconds gap;  // between a job's completion and the next offer
  };
  // At once (the worker is still waiting, running), within its wait, and long past it (asleep).
  const Case cases[] = {
      {"at once", microseconds(0)},
      {"within the wait", microseconds(50)},
      {"after it sleeps", warm_wait() + std::chrono::milliseconds(2)},
  };
  std::thread::id worker;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int jobs = c.gap > warm_wait() ? 20 : 300;
    for (int i = 0; i < jobs; ++i) {
      Probe& p = keep<Probe>();
      ASSERT_TRUE(offer_warm_job(WarmJob{probe_run, probe_done, &p})) << "job " << i;
      p.done.acquire();
      EXPECT_EQ(p.runs.load(), 1);
      EXPECT_EQ(p.dones.load(), 1);
      EXPECT_FALSE(p.done_before_run.load());
      EXPECT_NE(p.ran_on, std::this_thread::get_id());
      if (worker == std::thread::id()) worker = p.ran_on;
      EXPECT_EQ(p.ran_on, worker);
      if (c.gap.count() > 0) std::this_thread::sleep_for(c.gap);
    }
  }
}

struct Blocker {
  std::binary_semaphore started{0};
  std::binary_semaphore go{0};
  std::binary_semaphore done{0};
};

TEST(WarmWorker, RefusesJobsWhileBusy) {
  Blocker& b = keep<Blocker>();
  auto run = [](void* data) {
    auto* x = static_cast<Blocker*>(data);
    x->started.release();
    x->go.acquire();
  };
  auto done = [](void* data) { static_cast<Blocker*>(data)->done.release(); };
  ASSERT_TRUE(offer_warm_job(WarmJob{run, done, &b}));
  b.started.acquire();
  Probe& refused = keep<Probe>();
  EXPECT_FALSE(offer_warm_job(WarmJob{probe_run, probe_done, &refused}));
  b.go.release();
  b.done.acquire();
  // Free again once its job is done; the refused job never ran.
  Probe& next = keep<Probe>();
  ASSERT_TRUE(offer_warm_job(WarmJob{probe_run, probe_done, &next}));
  next.done.acquire();
  EXPECT_EQ(refused.runs.load(), 0);
  EXPECT_EQ(refused.dones.load(), 0);
}

TEST(WarmWorker, TakesOneJobAtATimeFromManyThreads) {
  struct Shared {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> runs{0};
    std::atomic<int> dones{0};
  };
  Shared& shared = keep<Shared>();
  auto run = [](void* data) {
    auto* s = static_cast<Shared*>(data);
    if (s->inside.fetch_add(1) != 0) s->overlaps.fetch_add(1);
    s->runs.fetch_add(1);
    s->inside.fetch_sub(1);
  };
  auto done = [](void* data) { static_cast<Shared*>(data)->dones.fetch_add(1); };
  std::atomic<int> accepted{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        if (offer_warm_job(WarmJob{run, done, &shared})) accepted.fetch_add(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shared.dones.load() < accepted.load() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(microseconds(100));
  }
  EXPECT_GT(accepted.load(), 0);
  EXPECT_EQ(shared.runs.load(), accepted.load());
  EXPECT_EQ(shared.dones.load(), accepted.load());
  EXPECT_EQ(shared.overlaps.load(), 0);
}

}  // namespace
}  // namespace zek::binding
