#pragma once
// The highest address a node holds directly, for walks that fetch ahead (ast/fetch_ahead.h).
// Include this only from the walks that use it: it is built on ast/reflect.h.
#include <cstddef>
#include <cstdint>

#include "ast/fetch_ahead.h"
#include "ast/reflect.h"

namespace zek::ast {

// The highest address among the nodes and list buffers that `n` holds directly (through its
// boxes and lists, not below them), or 0 if it holds none.
template <typename T>
std::uintptr_t held_top(const T& n) {
  if constexpr (is_box<T>::value) {
    return reinterpret_cast<std::uintptr_t>(n.get());
  } else if constexpr (is_vector<T>::value) {
    return reinterpret_cast<std::uintptr_t>(n.data());
  } else if constexpr (is_optional<T>::value) {
    return n ? held_top(*n) : 0;
  } else if constexpr (NodeTraits<T>::is_enum) {
    return n.visit([](const auto& payload) { return held_top(payload); });
  } else if constexpr (NodeTraits<T>::is_struct) {
    std::uintptr_t top = 0;
    NodeTraits<T>::for_each_field(n, [&](auto, const auto& field) {
      const std::uintptr_t t = held_top(field);
      if (t > top) top = t;
    });
    return top;
  } else {
    return 0;
  }
}

// A walk of a list that fetches ahead keeps one ListFetch and calls it before it walks
// element i: the subtree of element i + 1 is fetched while element i is walked, unless the
// trees of the thread stay in its core's cache (thread_trees_cached), where it fetches nothing.
template <typename List>
class ListFetch {
 public:
  ListFetch(FetchedRange& fetched, const List& list)
      : fetched_(fetched), list_(list), on_(!thread_trees_cached()), top_(!on_ || list.empty() ? 0 : held_top(list[0])) {}
  [[gnu::always_inline]] void before(std::size_t i) {
    if (!on_ || i + 1 >= list_.size()) return;
    if (const std::uintptr_t next = held_top(list_[i + 1])) {
      fetch_between(fetched_, top_, next);
      top_ = next;
    }
  }

 private:
  FetchedRange& fetched_;
  const List& list_;
  const bool on_;
  // The highest address the element last fetched for holds directly.
  std::uintptr_t top_;
};

}  // namespace zek::ast
