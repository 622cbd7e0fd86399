#pragma once
// Scoped per-thread values: a guard sets the thread's current value and restores the
// previous one when it leaves scope (also when an exception unwinds through it).
#include <utility>

namespace zek {

template <typename T, typename Tag = T>
class ScopedThreadValue {
 public:
  static T*& current() {
    thread_local T* value = nullptr;
    return value;
  }
  class Guard {
   public:
    explicit Guard(T* value) : saved_(std::exchange(current(), value)) {}
    ~Guard() { current() = saved_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
   private:
    T* saved_;
  };
};

// A per-thread flag with a scoped setter.
template <typename Tag>
class ScopedThreadFlag {
 public:
  static bool& value() {
    thread_local bool v = false;
    return v;
  }
  static bool get() { return value(); }
  class Guard {
   public:
    explicit Guard(bool v) : saved_(std::exchange(value(), v)) {}
    ~Guard() { value() = saved_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
   private:
    bool saved_;
  };
};

}  // namespace zek
