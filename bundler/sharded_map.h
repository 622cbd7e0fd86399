// A hash map split into shards, each behind its own reader-writer lock: the loading jobs of the
// pool store and read modules and their flags at the same time, and with one lock for the whole
// store every store of one job held up the lookups of all the others.
#pragma once

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include <array>
#include <atomic>
#include <bit>
#include <climits>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <utility>

namespace zek::bundler {

// Each operation takes one shard's lock, only for the lookup or insertion itself: no callback
// runs under it and a replaced value is released after it is unlocked. The map is never
// iterated, so the order of keys (and the hash, which differs from run to run) never reaches
// output.
template <class K, class V, size_t ShardCount = 16>
class ShardedMap {
  static_assert(ShardCount > 1 && (ShardCount & (ShardCount - 1)) == 0, "a power of two");

 public:
  // A copy of the value stored under `key`, or nothing.
  std::optional<V> get(const K& key) const {
    const Shard& s = shard(key);
    std::shared_lock lock(s.mu);
    auto it = s.map.find(key);
    if (it == s.map.end()) return std::nullopt;
    return it->second;
  }

  bool contains(const K& key) const {
    const Shard& s = shard(key);
    std::shared_lock lock(s.mu);
    return s.map.contains(key);
  }

  // Stores `value` under `key`, in the place of a value stored there before.
  void insert_or_assign(const K& key, V value) {
    Shard& s = shard(key);
    std::unique_lock lock(s.mu);
    auto [it, inserted] = s.map.try_emplace(key, std::move(value));
    if (!inserted) std::swap(it->second, value);
    lock.unlock();
    // `value` holds the replaced one now: its destructor runs here, outside the lock.
  }

 private:
  // Shards on separate cache lines, so that a writer of one does not slow the readers of its
  // neighbour.
  struct alignas(64) Shard {
    mutable std::shared_mutex mu;
    absl::flat_hash_map<K, V> map;
  };

  // The high bits of the hash pick the shard; the table inside it works from the low ones.
  static size_t shard_index(const K& key) {
    constexpr int bits = std::countr_zero(ShardCount);
    return absl::Hash<K>{}(key) >> (sizeof(size_t) * CHAR_BIT - bits);
  }
  Shard& shard(const K& key) { return shards_[shard_index(key)]; }
  const Shard& shard(const K& key) const { return shards_[shard_index(key)]; }

  std::array<Shard, ShardCount> shards_;
};

// Flags per key that only ever go from clear to set. Each flag is a shared atomic byte, so a
// reader takes its own reference under the shard's lock and reads it after unlocking.
template <class K>
class ShardedFlags {
 public:
  bool is_set(const K& key) const {
    auto flag = flags_.get(key);
    return flag && (*flag)->load();
  }

  void set(const K& key) {
    if (auto flag = flags_.get(key)) {
      (*flag)->exchange(true);
      return;
    }
    // Another thread may insert the flag in between: this one replaces it and holds true too.
    flags_.insert_or_assign(key, std::make_shared<std::atomic<bool>>(true));
  }

 private:
  ShardedMap<K, std::shared_ptr<std::atomic<bool>>> flags_;
};

}  // namespace zek::bundler
