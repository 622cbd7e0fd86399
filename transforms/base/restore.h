#pragma once
// A scoped setting of one field of a pass: the field takes a value for the guard's lifetime
// and gets its old value back when the guard ends (also when an exception passes).
#include <utility>

namespace zek::transforms {

template <typename T>
class Restore {
 public:
  Restore(T& slot, T value) : slot_(slot), saved_(std::exchange(slot, std::move(value))) {}
  ~Restore() { slot_ = std::move(saved_); }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& slot_;
  T saved_;
};

}  // namespace zek::transforms
