#pragma once
// Collects the elements of a list whose length is not known until its end (statements,
// class members, arguments) in a reusable per-thread buffer, then moves them into a list of
// exactly their number: one allocation per list, and no element is moved by regrowth.
// Nested lists of one element type each get their own buffer from the pool.
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "ast/box.h"

namespace zek::parser {

template <typename T>
class ScratchList {
 public:
  ScratchList() {
    auto& p = pool();
    if (!p.empty()) {
      buf_ = std::move(p.back());
      p.pop_back();
    }
  }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;
  ~ScratchList() {
    buf_.clear();
    // Very long lists (a whole large module) do not keep their buffer alive.
    if (buf_.capacity() <= kKeptCapacity) pool().push_back(std::move(buf_));
  }

  void push_back(T&& item) { buf_.push_back(std::move(item)); }
  template <typename... A>
  T& emplace_back(A&&... args) {
    return buf_.emplace_back(std::forward<A>(args)...);
  }
  size_t size() const { return buf_.size(); }
  bool empty() const { return buf_.empty(); }
  T& back() { return buf_.back(); }
  T& operator[](size_t i) { return buf_[i]; }

  // The elements collected so far, in order; the scratch buffer is left empty.
  ast::List<T> take() {
    if (buf_.empty()) return {};
    ast::List<T> out(std::make_move_iterator(buf_.begin()), std::make_move_iterator(buf_.end()));
    buf_.clear();
    return out;
  }

 private:
  static constexpr size_t kKeptCapacity = 1024;
  static std::vector<std::vector<T>>& pool() {
    thread_local std::vector<std::vector<T>> p;
    return p;
  }
  std::vector<T> buf_;
};

}  // namespace zek::parser
