#pragma once
// Scoped per-thread values: a guard sets the thread's current value and restores the
// previous one when it leaves scope (also when an exception unwinds through it).
//
// The values live in the calling thread's block (common/thread_context.h), one slot for each
// kind of value, numbered the first time the kind is used.
#include <cstddef>
#include <utility>

#include "common/thread_context.h"

namespace zek {

namespace thread_detail {
size_t reserve_scoped_slot();

template <typename Kind>
void*& scoped_slot() {
  static const size_t slot = reserve_scoped_slot();
  return common_thread_state().scoped[slot];
}
}  // namespace thread_detail

template <typename T, typename Tag = T>
class ScopedThreadValue {
 public:
  static T* current() { return static_cast<T*>(thread_detail::scoped_slot<ScopedThreadValue>()); }
  class Guard {
   public:
    explicit Guard(T* value)
        : saved_(std::exchange(thread_detail::scoped_slot<ScopedThreadValue>(), const_cast<void*>(static_cast<const void*>(value)))) {}
    ~Guard() { thread_detail::scoped_slot<ScopedThreadValue>() = saved_; }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
   private:
    void* saved_;
  };
};

// A per-thread flag with a scoped setter.
template <typename Tag>
class ScopedThreadFlag {
  using Slot = ScopedThreadValue<ScopedThreadFlag, Tag>;
  // Any address other than null stands for true.
  static ScopedThreadFlag* as_value(bool v) {
    static ScopedThreadFlag set;
    return v ? &set : nullptr;
  }

 public:
  static bool get() { return Slot::current() != nullptr; }
  class Guard {
   public:
    explicit Guard(bool v) : guard_(as_value(v)) {}
   private:
    typename Slot::Guard guard_;
  };
};

// Sets a local flag (a walk's state) for a scope and puts the old value back on every exit.
class FlagScope {
 public:
  FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag_ = value; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace zek
