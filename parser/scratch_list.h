#pragma once
// Collects the elements of a list whose length is not known until its end (statements,
// class members, arguments) in a reusable per-thread buffer, then moves them into a list of
// exactly their number: one allocation per list, and no element is moved by regrowth.
// Nested lists of one element type each get their own buffer from the pool. The pools are in
// the thread's parser block (parser/thread_state.h); a list takes its pool once, when it is made.
//
// The tree's nodes can be relocated (their bytes copied to a new address, the original then
// forgotten), and their default values own nothing. For such elements the buffer is raw
// storage: growing it and taking the list out copy bytes in bulk, and the taken elements
// are never destroyed in the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/box.h"
#include "ast/nodes.h"
#include "parser/thread_state.h"

namespace zek::parser {

template <typename T>
class ScratchList {
  // Bulk byte copies stand in for moves only where the tree says a copy is a move, and a
  // default value that is overwritten without its destructor owns nothing.
  static constexpr bool kRelocates = ast::detail::relocatable_v<T> && ast::detail::cheap_default_v<T>;
  struct Buffer {
    T* data = nullptr;
    size_t cap = 0;
  };

 public:
  ScratchList() : ScratchList(thread_state()) {}
  // For code that holds the calling thread's parser block.
  explicit ScratchList(ThreadState& ts) : pool_(ts.scratch[kind()]) {
    if (pool_.count != 0) [[likely]] {
      const ScratchPool::Buffer b = pool_.buffers[--pool_.count];
      buf_ = {static_cast<T*>(b.data), b.cap};
    }
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  ~ScratchList() {
    std::destroy_n(buf_.data, size_);
    // Very long lists (a whole large module) do not keep their buffer alive, nor do lists
    // nested deeper than the pool holds.
    if (buf_.data && buf_.cap <= kKeptCapacity && pool_.count < ScratchPool::kPooled) [[likely]] {
      if (!pool_.release) [[unlikely]] pool_.release = &release_kept;
      pool_.buffers[pool_.count++] = {buf_.data, buf_.cap};
    } else {
      release(buf_);
    }
  }

  void push_back(T&& item) { emplace_back(std::move(item)); }
  template <typename... A>
  T& emplace_back(A&&... args) {
    if (size_ == buf_.cap) [[unlikely]] grow();
    T* slot = ::new (static_cast<void*>(buf_.data + size_)) T(std::forward<A>(args)...);
    ++size_;
    return *slot;
  }
  // Room for `n` elements in all, for a list whose length can be guessed ahead: a long list
  // then grows in one step instead of through every doubling.
  void reserve(size_t n) {
    if (n > buf_.cap) grow_to(n);
  }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& back() { return buf_.data[size_ - 1]; }
  T& operator[](size_t i) { return buf_.data[i]; }

  // The elements collected so far, in order; the scratch buffer is left empty.
  ast::List<T> take() {
    if (size_ == 0) return {};
    const size_t n = std::exchange(size_, 0);
    if constexpr (kRelocates) {
      // Default elements own nothing, so overwriting their bytes leaks nothing; the
      // buffer's elements now live in the list and are forgotten here.
      ast::List<T> out(n);
      std::memcpy(static_cast<void*>(out.data()), static_cast<const void*>(buf_.data), n * sizeof(T));
      return out;
    } else {
      ast::List<T> out(std::make_move_iterator(buf_.data), std::make_move_iterator(buf_.data + n));
      std::destroy_n(buf_.data, n);
      return out;
    }
  }

 private:
  static constexpr size_t kKeptCapacity = 1024;
  static constexpr size_t kFirstCapacity = 16;

  [[gnu::noinline]] void grow() { grow_to(buf_.cap ? buf_.cap * 2 : kFirstCapacity); }
  void grow_to(size_t cap) {
    Buffer bigger{std::allocator<T>().allocate(cap), cap};
    if constexpr (kRelocates) {
      if (size_) std::memcpy(static_cast<void*>(bigger.data), static_cast<const void*>(buf_.data), size_ * sizeof(T));
    } else {
      std::uninitialized_move_n(buf_.data, size_, bigger.data);
      std::destroy_n(buf_.data, size_);
    }
    release(buf_);
    buf_ = bigger;
  }
  static void release(Buffer b) {
    if (b.data) std::allocator<T>().deallocate(b.data, b.cap);
  }

  static void release_kept(ScratchPool::Buffer b) { release({static_cast<T*>(b.data), b.cap}); }
  static size_t kind() {
    static const size_t k = reserve_scratch_kind();
    return k;
  }

  // Buffers outlive the lists that use them: they go back to the pool, which frees the ones it
  // keeps when the thread ends.
  ScratchPool& pool_;
  Buffer buf_;
  size_t size_ = 0;
};

static_assert(ast::detail::relocatable_v<ast::Stmt> && ast::detail::cheap_default_v<ast::Stmt>,
              "statements are collected by byte copies");

}  // namespace zek::parser
