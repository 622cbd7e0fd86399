// Both equalities, generated from the node description. Boxed children are compared from a
// per-thread work list rather than by recursion, so long chains compare in constant stack.
#include "ast/equality.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ast/reflect.h"

namespace zek::ast {
namespace {

using detail::EqWork;
using detail::PendingEq;
using detail::ThreadState;
using detail::thread_state;

// Chosen at compile time: it selects both the branches of eq and the work list its boxes use.
enum class Mode { Full, IgnoreSpans };

// Each mode has its own list and active flag, so a comparison in one mode never queues its pairs
// on a loop running in the other.
EqWork& eq_work(ThreadState& ts, Mode m) { return m == Mode::Full ? ts.eq_full : ts.eq_ignoring; }

template <Mode M, typename T>
bool eq(ThreadState& ts, const T& a, const T& b);

// The outermost call runs the loop; a call made while it runs only queues its pair. For a boxed
// node with two boxed children, comparing the node queues both pairs and returns, then the loop
// pops the second child's pair first.
template <Mode M, typename T>
bool eq_box(ThreadState& ts, const Box<T>& a, const Box<T>& b) {
  const T* pa = a.get();
  const T* pb = b.get();
  // Also covers two hollow boxes; a hollow box never equals a filled one.
  if (pa == pb) return true;
  if (!pa || !pb) return false;
  EqWork& w = eq_work(ts, M);
  auto cmp = [](ThreadState& ts, const void* x, const void* y) {
    return eq<M>(ts, *static_cast<const T*>(x), *static_cast<const T*>(y));
  };
  if (w.active) {
    w.items.push_back({pa, pb, cmp});
    // Provisional: the real answer comes when the outermost loop reaches the pair.
    return true;
  }
  w.active = true;
  bool ok = cmp(ts, pa, pb);
  while (ok && !w.items.empty()) {
    PendingEq p = w.items.back();
    w.items.pop_back();
    ok = p.cmp(ts, p.a, p.b);
  }
  // A mismatch leaves pairs queued; kept, their pointers would be compared by a later, unrelated
  // call.
  w.items.clear();
  w.active = false;
  return ok;
}

bool same_sign(double a, double b) { return std::signbit(a) == std::signbit(b); }

template <Mode M, typename T>
bool eq(ThreadState& ts, const T& a, const T& b) {
  if constexpr (std::is_same_v<T, SourceSpan>) {
    return M == Mode::IgnoreSpans || a == b;
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, Ident>) {
    return a.sym == b.sym && (ts.contexts_ignored || a.span.ctxt == b.span.ctxt);
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, Str>) {
    return a.value == b.value;
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, Number>) {
    // Plain == takes 0.0 and -0.0 as equal, so the sign test is what tells them apart.
    return !std::isnan(a.value) && !std::isnan(b.value) && a.value == b.value &&
           same_sign(a.value, b.value);
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, BigInt>) {
    return *a.value == *b.value;
  } else if constexpr (is_vector<T>::value) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!eq<M>(ts, a[i], b[i])) return false;
    return true;
  } else if constexpr (is_optional<T>::value) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || eq<M>(ts, *a, *b);
  } else if constexpr (is_box<T>::value) {
    return eq_box<M>(ts, a, b);
  } else if constexpr (NodeTraits<T>::is_struct) {
    bool ok = true;
    // ok is overwritten at each field, so the walk has to end at the first false returned here.
    for_each_field2(a, b, [&](auto, const auto& x, const auto& y) {
      ok = eq<M>(ts, x, y);
      return ok;
    });
    return ok;
  } else if constexpr (NodeTraits<T>::is_enum) {
    // Must come before the visit, which reads b as the payload type that a holds.
    if (a.kind() != b.kind()) return false;
    return a.visit([&](const auto& pa) {
      using P = std::remove_cvref_t<decltype(pa)>;
      return eq<M>(ts, pa, b.template as<P>());
    });
  } else {
    return a == b;  // leaves: flags, numbers (NaN never equal), atoms, texts, operators
  }
}

}  // namespace

bool contexts_ignored() { return thread_state().contexts_ignored; }
// Keeps the previous value, so leaving a nested scope restores true and only the outermost one
// restores false.
ContextsIgnoredScope::ContextsIgnoredScope() : saved_(std::exchange(thread_state().contexts_ignored, true)) {}
ContextsIgnoredScope::~ContextsIgnoredScope() { thread_state().contexts_ignored = saved_; }

template <typename T>
  requires is_node_v<T>
bool equals_ignoring_spans(const T& a, const T& b) {
  // The root is not boxed, so each boxed field directly in it runs a loop of its own, one after
  // another.
  return eq<Mode::IgnoreSpans>(thread_state(), a, b);
}

#define ZEK_EACH_NODE(Name)                                                                       \
  bool operator==(const Name& a, const Name& b) { return eq<Mode::Full>(thread_state(), a, b); }              \
  template bool equals_ignoring_spans<Name>(const Name& a, const Name& b);
#include "ast/each_node.inc"

}  // namespace zek::ast
