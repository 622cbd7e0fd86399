// The module store and its flags used from several threads at once, as the loading jobs use
// them: nothing stored or set is lost, a reader never sees a flag go back, and every record a
// store replaced is released.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bundler/bundler.h"
#include "bundler/sharded_map.h"

namespace bundler_store_threads_test {

using zek::bundler::BundlerScope;
using zek::bundler::ModuleId;
using zek::bundler::ShardedFlags;
using zek::bundler::ShardedMap;
using zek::bundler::TransformedModule;

constexpr int kThreads = 6;
constexpr ModuleId kModules = 600;

// Runs `job(t)` on kThreads threads at once and waits for all of them.
template <class Job>
void on_threads(Job job) {
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) threads.emplace_back(job, t);
  for (auto& th : threads) th.join();
}

// Every thread stores its share of the modules and sets both flags of every module (so each
// flag is raced for by all threads), reading the store between its writes.
TEST(StoreThreads, NoRecordOrFlagLost) {
  BundlerScope scope;
  std::atomic<int> flag_went_back{0};
  std::atomic<int> wrong_record{0};
  on_threads([&](int t) {
    for (ModuleId id = 0; id < kModules; ++id) {
      if (static_cast<int>(id % kThreads) == t) {
        auto m = std::make_shared<TransformedModule>();
        m->id = id;
        scope.store_module(std::move(m));
      }
      const ModuleId other = (id * 7 + t) % kModules;
      const bool was_commonjs = scope.is_commonjs(other);
      if (t % 2 == 0) scope.set_commonjs(id);
      else scope.set_wrapped(id);
      if (was_commonjs && !scope.is_commonjs(other)) flag_went_back++;
      if (auto seen = scope.get_module(other); seen && seen->id != other) wrong_record++;
    }
  });
  EXPECT_EQ(flag_went_back.load(), 0);
  EXPECT_EQ(wrong_record.load(), 0);
  for (ModuleId id = 0; id < kModules; ++id) {
    auto m = scope.get_module(id);
    ASSERT_NE(m, nullptr) << id;
    EXPECT_EQ(m->id, id);
    EXPECT_TRUE(scope.is_commonjs(id)) << id;
    EXPECT_TRUE(scope.is_wrapped(id)) << id;
  }
  EXPECT_EQ(scope.get_module(kModules), nullptr);
  EXPECT_FALSE(scope.is_commonjs(kModules));
  EXPECT_FALSE(scope.is_wrapped(kModules));
}

// All threads store records under the same few ids: one of them stays, every other is released
// (the store holds no reference to a replaced record, and none is released twice).
TEST(StoreThreads, ReplacedRecordsAreReleased) {
  constexpr ModuleId kIds = 4;
  constexpr int kRounds = 200;
  BundlerScope scope;
  std::vector<std::vector<std::shared_ptr<TransformedModule>>> made(kThreads);
  on_threads([&](int t) {
    for (int r = 0; r < kRounds; ++r) {
      auto m = std::make_shared<TransformedModule>();
      m->id = static_cast<ModuleId>(r) % kIds;
      made[t].push_back(m);
      scope.store_module(std::move(m));
      if (auto seen = scope.get_module(static_cast<ModuleId>(r + t) % kIds)) {
        EXPECT_GE(seen.use_count(), 2);
      }
    }
  });
  std::vector<int> held(kIds, 0);
  for (const auto& records : made)
    for (const auto& m : records) {
      const bool stored = scope.get_module(m->id) == m;
      EXPECT_EQ(m.use_count(), stored ? 2 : 1);
      held[m->id] += stored;
    }
  for (ModuleId id = 0; id < kIds; ++id) EXPECT_EQ(held[id], 1) << id;
}

// The map and the flags alone: keys that fall into every shard, written and read at once.
TEST(StoreThreads, ShardedMapAndFlags) {
  ShardedMap<int, int> map;
  ShardedFlags<int> flags;
  constexpr int kKeys = 2000;
  on_threads([&](int t) {
    for (int k = t; k < kKeys; k += kThreads) {
      map.insert_or_assign(k, -1);
      map.insert_or_assign(k, k * 3);
    }
    for (int k = 0; k < kKeys; ++k) {
      if (k % 3 == t % 3) flags.set(k);
      if (auto v = map.get(k)) {
        EXPECT_TRUE(*v == -1 || *v == k * 3) << k;
      }
    }
  });
  for (int k = 0; k < kKeys; ++k) {
    EXPECT_EQ(map.get(k), k * 3) << k;
    EXPECT_TRUE(map.contains(k));
    EXPECT_TRUE(flags.is_set(k)) << k;
  }
  EXPECT_FALSE(map.contains(kKeys));
  EXPECT_EQ(map.get(kKeys), std::nullopt);
  EXPECT_FALSE(flags.is_set(kKeys));
}

}  // namespace bundler_store_threads_test
