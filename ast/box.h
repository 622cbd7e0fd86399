#pragma once
// Owned children of the syntax tree.
//
// Box<T> owns one heap node. It is never null while it is part of a tree: a default Box holds
// a default node, and taking a node out (take()) leaves a placeholder. A moved-from Box is
// null and may only be destroyed or assigned.
//
// Copying and destroying a Box are deep operations. Both are driven from a per-thread work
// list instead of recursion, so a chain of 10^5 nested boxes copies and drops in constant
// stack: the outermost Box copy (or drop) runs the loop, nested ones only enqueue.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/list_alloc.h"
#include "ast/node_pool.h"

namespace zek::ast {

namespace detail {
template <typename T, typename = void>
struct is_tagged_enum : std::false_type {};
template <typename T>
struct is_tagged_enum<T, std::void_t<typename T::Payloads>> : std::true_type {};
// Runs every item of the list, including the ones that running items add.
void drain(ThreadState& ts, WorkList& w);

// Drops recurse through nested boxes up to kMaxDropDepth and defer deeper ones to a list
// (see ast/thread_state.h).
void defer_drop(ThreadState& ts, void* node, void (*run)(ThreadState&, void*));
// Runs the deferred drops, and those they defer in turn; called at depth zero.
void drain_drops(ThreadState& ts) noexcept;
// Ends one level of dropping; the outermost level runs the deferred drops and settles the
// frees owed to chunks, at most once for a whole drop.
inline void leave_drop_level(ThreadState& ts) {
  if (--ts.drop.depth == 0) {
    if (ts.drop.pending) [[unlikely]] drain_drops(ts);
    if (ts.bump.owed_chunk) settle_owed(ts);
  }
}
}  // namespace detail

// Destroys the node at `p` and frees its memory, the boxes below it included; `ts` is the
// calling thread's state and `depth` the number of boxes nested in the drop under way, this
// one's included. The node types have their own overloads (ast/nodes.h), found by
// argument-dependent lookup, which walk the node with both in hand; anything else a box holds
// is deleted through its destructor.
template <typename T>
void drop_node(T* p, detail::ThreadState& ts, uint32_t /*depth*/) noexcept {
  detail::node_delete(ts, p);
}

namespace detail {
// Runs a drop deferred for depth (see drain_drops).
template <typename T>
void run_deferred_drop(ThreadState& ts, void* p) {
  drop_node(static_cast<T*>(p), ts, ts.drop.depth);
}
}  // namespace detail

// Makes the drops done while it lives one drop: the frees they owe their chunks are settled,
// and the drops they defer for depth are run, once when it ends instead of after each of them.
// For code that drops a tree piece by piece (a writer that frees each node once written).
class DropBatch {
 public:
  DropBatch() : ts_(detail::thread_state()) { ++ts_.drop.depth; }
  ~DropBatch() { detail::leave_drop_level(ts_); }
  DropBatch(const DropBatch&) = delete;
  DropBatch& operator=(const DropBatch&) = delete;

 private:
  detail::ThreadState& ts_;
};

template <typename T>
class Box {
 public:
  using element_type = T;
  Box() : p_(detail::node_new<T>()) {}
  Box(T value) : p_(detail::node_new<T>(std::move(value))) {}  // NOLINT: implicit by design, like the tree's literals
  // Converting construction only for tagged enums (a payload into its enum); node structs
  // are aggregates and would otherwise accept almost anything through aggregate init. The
  // conjunction stops at the first false test, before T needs to be complete.
  template <typename U, typename = std::enable_if_t<std::conjunction_v<
                            std::negation<std::is_same<std::remove_cvref_t<U>, Box>>,
                            std::negation<std::is_same<std::remove_cvref_t<U>, T>>,
                            detail::is_tagged_enum<T>, std::is_constructible<T, U&&>>>>
  Box(U&& value) : p_(detail::node_new<T>(std::forward<U>(value))) {}

  Box(const Box& o) : p_(nullptr) {
    if (!o.p_) return;
    detail::ThreadState& ts = detail::thread_state();
    detail::WorkList& w = ts.copy;
    if (w.active) {
      // An enclosing copy is running: fill this box later from the same loop. The box lives
      // inside a node that has already been placed in its final heap location.
      w.items.push_back({this, o.p_, [](detail::ThreadState& ts, void* self, const void* src) {
                           static_cast<Box*>(self)->p_ = detail::node_new_in<T>(ts, *static_cast<const T*>(src));
                         }});
      return;
    }
    w.active = true;
    try {
      p_ = detail::node_new_in<T>(ts, *o.p_);
      detail::drain(ts, w);
    } catch (...) {
      w.items.clear();
      w.active = false;
      throw;
    }
    w.active = false;
  }
  Box(Box&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}

  // Builds the node straight in its memory from the fields of `P` (aggregate initialisation,
  // as P{fields...}): P is T itself, or for a tagged enum one of its payloads, whose variant
  // the node then holds. Spares building the node elsewhere and moving it in, which for the
  // tree's larger nodes is most of the cost of making them.
  template <typename P, typename... A>
  [[gnu::always_inline]] static Box make(A&&... fields) {
    if constexpr (std::is_same_v<P, T>) {
      return Box(Adopt{}, detail::node_new<T>(std::forward<A>(fields)...));  // T(fields...) of an aggregate
    } else {
      static_assert(detail::is_tagged_enum<T>::value, "P must be T or one of its payloads");
      return Box(Adopt{}, detail::node_new<T>(std::in_place_type<P>, std::forward<A>(fields)...));
    }
  }
  // The same from the calling thread's node state `ts` (ast/thread_state.h), for code that
  // makes many nodes and takes the state once (the parser).
  template <typename P, typename... A>
  [[gnu::always_inline]] static Box make_in(detail::ThreadState& ts, A&&... fields) {
    if constexpr (std::is_same_v<P, T>) {
      return Box(Adopt{}, detail::node_new_in<T>(ts, std::forward<A>(fields)...));
    } else {
      static_assert(detail::is_tagged_enum<T>::value, "P must be T or one of its payloads");
      return Box(Adopt{}, detail::node_new_in<T>(ts, std::in_place_type<P>, std::forward<A>(fields)...));
    }
  }
  // A box holding `value`, from the state `ts` as make_in.
  template <typename U>
  [[gnu::always_inline]] static Box of_in(detail::ThreadState& ts, U&& value) {
    return Box(Adopt{}, detail::node_new_in<T>(ts, std::forward<U>(value)));
  }
  Box& operator=(const Box& o) {
    if (this != &o) {
      Box tmp(o);
      std::swap(p_, tmp.p_);
    }
    return *this;
  }
  Box& operator=(Box&& o) noexcept {
    if (this != &o) {
      Box old(std::move(*this));
      p_ = std::exchange(o.p_, nullptr);
    }
    return *this;
  }
  Box& operator=(T value) {
    if (p_) *p_ = std::move(value);
    else p_ = detail::node_new<T>(std::move(value));
    return *this;
  }
  ~Box() { reset(); }

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_; }
  const T* operator->() const { return p_; }
  T* get() { return p_; }
  const T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

  // Moves the node out and leaves `placeholder` (by default a default node) in its place.
  T take() { return std::exchange(*p_, T()); }
  T take(T placeholder) { return std::exchange(*p_, std::move(placeholder)); }

  void reset() {
    if (T* p = std::exchange(p_, nullptr)) drop(p);
  }
  // Gives up the node without dropping it: the caller owns it (and leaves this box hollow,
  // like a moved-from one).
  [[nodiscard]] T* release() noexcept { return std::exchange(p_, nullptr); }

 private:
  // Out of line: the tree's code resets boxes in many places, and the drop itself is long.
  // The node and everything below it go in one walk (drop_node), which carries the depth
  // itself; only this entry into it touches the thread's drop state.
  [[gnu::noinline]] static void drop(T* p) {
    detail::ThreadState& ts = detail::thread_state();
    if (ts.drop.depth >= detail::kMaxDropDepth) [[unlikely]] {
      detail::defer_drop(ts, p, &detail::run_deferred_drop<T>);
      return;
    }
    drop_node(p, ts, ++ts.drop.depth);
    detail::leave_drop_level(ts);
  }
  struct Adopt {};
  Box(Adopt, T* p) noexcept : p_(p) {}
  T* p_;
};

template <typename T>
Box<T> make_box(T value) {
  return Box<T>(std::move(value));
}

// The tree's lists keep their buffers in the node pool.
template <typename T>
using List = std::vector<T, ListAlloc<T>>;
template <typename T>
using Opt = std::optional<T>;
template <typename T>
using OptList = std::optional<List<T>>;

template <typename T>
struct is_vector : std::false_type {};
template <typename T, typename A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <typename T>
struct is_optional : std::false_type {};
template <typename T>
struct is_optional<std::optional<T>> : std::true_type {};
template <typename T>
struct is_box : std::false_type {};
template <typename T>
struct is_box<Box<T>> : std::true_type {};

}  // namespace zek::ast
