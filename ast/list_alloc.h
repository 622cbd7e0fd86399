#pragma once
// The allocator of the tree's lists: buffers up to kMaxPooledNode bytes come from the node
// pool, larger ones from the ordinary heap, and the largest (a merged module's items, a huge
// literal's entries) from blocks of their own that go back to the system when freed
// (common/large_blocks.h). A parse builds thousands of short lists and a
// dropped tree frees them all; from the pool each costs a bump and a counter instead of a
// heap allocation and free, and a buffer freed while its chunk is still the current one
// (a list outgrowing its capacity) is handed out again to the next list of that size.
// Stateless: every instance can free what any other allocated, on any thread.
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>

#include "ast/node_pool.h"
#include "common/large_blocks.h"

namespace zek::ast {

template <typename T>
struct ListAlloc {
  using value_type = T;
  using propagate_on_container_copy_assignment = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::true_type;

  ListAlloc() noexcept = default;
  template <typename U>
  constexpr ListAlloc(const ListAlloc<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(size_t n) {
    if constexpr (alignof(T) > detail::kNodeAlign) {
      return std::allocator<T>().allocate(n);
    } else {
      const size_t bytes = n * sizeof(T);
      if (detail::pooled_bytes(bytes)) return static_cast<T*>(detail::pool_alloc(bytes));
      if (bytes >= kLargeBlockBytes) return static_cast<T*>(take_large_block(bytes));
      return static_cast<T*>(::operator new(bytes));
    }
  }
  void deallocate(T* p, size_t n) noexcept {
    if constexpr (alignof(T) > detail::kNodeAlign) {
      std::allocator<T>().deallocate(p, n);
    } else {
      const size_t bytes = n * sizeof(T);
      if (detail::pooled_bytes(bytes)) detail::pool_free(p, bytes);
      else if (bytes >= kLargeBlockBytes) give_large_block(p, bytes);
      else ::operator delete(p);
    }
  }
  // The same, for code that holds the calling thread's state (ast/thread_state.h).
  static void deallocate_in(detail::ThreadState& ts, T* p, size_t n) noexcept {
    if constexpr (alignof(T) > detail::kNodeAlign) {
      std::allocator<T>().deallocate(p, n);
    } else {
      const size_t bytes = n * sizeof(T);
      if (detail::pooled_bytes(bytes)) detail::pool_free(ts, p, bytes);
      else if (bytes >= kLargeBlockBytes) give_large_block(p, bytes);
      else ::operator delete(p);
    }
  }

  template <typename U>
  friend constexpr bool operator==(const ListAlloc&, const ListAlloc<U>&) noexcept {
    return true;
  }
};

}  // namespace zek::ast
