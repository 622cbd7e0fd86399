#pragma once
// Pass state that lives for a subtree, and explicit deep copies.
#include <utility>

namespace zek::toolkit {

// Sets a pass member for the guard's lifetime and puts the old value back when it ends
// (also when an exception leaves the scope):
//   auto in_loop = toolkit::scoped_set(in_loop_, true);
//   visit_mut_children_with(n, *this);
template <typename T>
class [[nodiscard]] ScopedState {
 public:
  ScopedState(T& slot, T value) : slot_(slot), saved_(std::exchange(slot, std::move(value))) {}
  ~ScopedState() { slot_ = std::move(saved_); }
  ScopedState(const ScopedState&) = delete;
  ScopedState& operator=(const ScopedState&) = delete;
  // The value the slot had before.
  const T& saved() const { return saved_; }

 private:
  T& slot_;
  T saved_;
};

template <typename T, typename U>
[[nodiscard]] ScopedState<T> scoped_set(T& slot, U&& value) {
  return ScopedState<T>(slot, T(std::forward<U>(value)));
}

// A deep copy of a node (boxes, lists and all), made on purpose. Passes move nodes where
// they can; a copy that a pass needs is written as clone(x), so that it stands out.
template <typename T>
[[nodiscard]] T clone(const T& node) {
  return T(node);
}

}  // namespace zek::toolkit
