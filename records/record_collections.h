#pragma once
// The insertion-ordered collections of the option and result records. They keep their entries
// in a vector rather than the default deque: a record is made, moved and copied on every call,
// and a deque allocates on each of those even when it is empty, as most of these are.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

namespace zek::records {

template <class T>
using RecordSet = tsl::ordered_set<T, std::hash<T>, std::equal_to<T>, std::allocator<T>, std::vector<T>>;
template <class K, class V>
using RecordMap = tsl::ordered_map<K, V, std::hash<K>, std::equal_to<K>, std::allocator<std::pair<K, V>>,
                                   std::vector<std::pair<K, V>>>;

}  // namespace zek::records
