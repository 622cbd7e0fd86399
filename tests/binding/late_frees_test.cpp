// The freeing thread: what is handed to it is freed on its own thread, in the order handed
// over, and waiting returns only once all of it is freed; with kMaxLateFrees held it refuses
// more, leaving them with the caller, and takes them again once it has caught up.
#include "binding/host/late_frees.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

namespace zek::binding {
namespace {

// Records where and in which turn it was freed; a gated one waits for its gate first.
struct Log {
  std::mutex mutex;
  std::vector<int> order;
  std::vector<std::thread::id> threads;
};
class Probe final : public Leftovers {
 public:
  Probe(Log& log, int id, std::counting_semaphore<>* gate = nullptr) : log_(log), id_(id), gate_(gate) {}
  ~Probe() override {
    if (gate_) gate_->acquire();
    std::lock_guard lock(log_.mutex);
    log_.order.push_back(id_);
    log_.threads.push_back(std::this_thread::get_id());
  }

 private:
  Log& log_;
  int id_;
  std::counting_semaphore<>* gate_;
};

TEST(LateFrees, FreesOnItsOwnThreadInTurnAndWaitingSeesThemFreed) {
  for (int count : {1, 2, static_cast<int>(kMaxLateFrees), 40}) {
    Log log;
    int handed = 0;
    for (int i = 0; i < count; ++i) {
      std::unique_ptr<Leftovers> left = std::make_unique<Probe>(log, i);
      if (free_later(left)) {
        EXPECT_EQ(left, nullptr);
        ++handed;
      } else {
        left.reset();  // refused while the thread is behind: freed here, as a task would
      }
    }
    wait_for_late_frees();
    std::lock_guard lock(log.mutex);
    ASSERT_EQ(log.order.size(), static_cast<size_t>(count)) << count;
    EXPECT_GE(handed, 1) << count;
    int late = 0;
    int last = -1;
    for (size_t i = 0; i < log.order.size(); ++i) {
      if (log.threads[i] == std::this_thread::get_id()) continue;
      ++late;
      EXPECT_GT(log.order[i], last) << count;  // the thread frees in the order handed over
      last = log.order[i];
    }
    EXPECT_EQ(late, handed) << count;
  }
}

TEST(LateFrees, RefusesBeyondItsBoundUntilItCatchesUp) {
  Log log;
  std::counting_semaphore<> gate(0);
  // Held: one being freed (waiting at its gate) and the rest queued behind it.
  for (size_t i = 0; i < kMaxLateFrees; ++i) {
    std::unique_ptr<Leftovers> left = std::make_unique<Probe>(log, static_cast<int>(i), &gate);
    ASSERT_TRUE(free_later(left)) << i;
  }
  std::unique_ptr<Leftovers> over = std::make_unique<Probe>(log, 100);
  EXPECT_FALSE(free_later(over));
  EXPECT_NE(over, nullptr);  // still the caller's
  std::unique_ptr<Leftovers> none;
  EXPECT_FALSE(free_later(none));
  gate.release(static_cast<std::ptrdiff_t>(kMaxLateFrees));
  wait_for_late_frees();
  EXPECT_TRUE(free_later(over));
  wait_for_late_frees();
  std::lock_guard lock(log.mutex);
  ASSERT_EQ(log.order.size(), kMaxLateFrees + 1);
  EXPECT_EQ(log.order.back(), 100);
}

}  // namespace
}  // namespace zek::binding
