#pragma once
// Hash tables that may grow to megabytes within one call (a large module's scopes and renames):
// their slot arrays come from blocks that go back to the system when freed
// (common/large_blocks.h). Hashing and equality stay those of the plain tables.
#include <functional>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/hash/hash.h>

#include "common/large_blocks.h"

namespace zek {

template <typename K>
using LargeHashSet = absl::flat_hash_set<K, absl::Hash<K>, std::equal_to<K>, LargeBlockAlloc<K>>;
template <typename K, typename V>
using LargeHashMap = absl::flat_hash_map<K, V, absl::Hash<K>, std::equal_to<K>, LargeBlockAlloc<std::pair<const K, V>>>;

}  // namespace zek
