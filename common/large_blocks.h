#pragma once
// Memory for large buffers that live for part of one call: a merged module's list of items, a
// graph's hash sets, a literal's list of entries. Taken from the C library's heap, a buffer of
// megabytes freed in the middle of a call stays resident in the heap of the thread that freed
// it (the heap raises its own limit for mapping a buffer apart each time such a buffer is
// freed), and the next large call on that thread starts from what the last one left. Buffers of
// kLargeBlockBytes or more are mapped from the system on their own instead and unmapped as soon
// as they are freed; smaller ones use the ordinary heap.
#include <cstddef>
#include <memory>
#include <type_traits>

namespace zek {

inline constexpr size_t kLargeBlockBytes = size_t{256} << 10;

// `bytes` (at least kLargeBlockBytes) of memory aligned to a page; throws std::bad_alloc
// when the system gives none. Thread-safe.
void* take_large_block(size_t bytes);
// Gives back a block take_large_block returned for the same `bytes`, from any thread.
void give_large_block(void* p, size_t bytes) noexcept;

// The allocator of the standard containers that may grow to such sizes.
template <typename T>
struct LargeBlockAlloc {
  using value_type = T;
  using is_always_equal = std::true_type;

  LargeBlockAlloc() noexcept = default;
  template <typename U>
  constexpr LargeBlockAlloc(const LargeBlockAlloc<U>&) noexcept {}  // NOLINT: rebinding is implicit

  T* allocate(size_t n) {
    if (n * sizeof(T) >= kLargeBlockBytes) return static_cast<T*>(take_large_block(n * sizeof(T)));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, size_t n) noexcept {
    if (n * sizeof(T) >= kLargeBlockBytes) give_large_block(p, n * sizeof(T));
    else std::allocator<T>().deallocate(p, n);
  }

  template <typename U>
  friend constexpr bool operator==(const LargeBlockAlloc&, const LargeBlockAlloc<U>&) noexcept {
    return true;
  }
};

}  // namespace zek
