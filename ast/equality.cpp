// Both equalities, generated from the node description. Boxed children are compared from a
// per-thread work list rather than by recursion, so long chains compare in constant stack.
#include "ast/equality.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "ast/reflect.h"

namespace zek::ast {
namespace {

thread_local bool t_contexts_ignored = false;

enum class Mode { Full, IgnoreSpans };

struct PendingEq {
  const void* a;
  const void* b;
  bool (*cmp)(const void*, const void*);
};
struct EqWork {
  std::vector<PendingEq> items;
  bool active = false;
};
EqWork& eq_work(Mode m) {
  thread_local EqWork full, ignoring;
  return m == Mode::Full ? full : ignoring;
}

template <Mode M, typename T>
bool eq(const T& a, const T& b);

template <Mode M, typename T>
bool eq_box(const Box<T>& a, const Box<T>& b) {
  const T* pa = a.get();
  const T* pb = b.get();
  if (pa == pb) return true;
  if (!pa || !pb) return false;
  EqWork& w = eq_work(M);
  auto cmp = [](const void* x, const void* y) {
    return eq<M>(*static_cast<const T*>(x), *static_cast<const T*>(y));
  };
  if (w.active) {
    w.items.push_back({pa, pb, cmp});
    return true;
  }
  w.active = true;
  bool ok = cmp(pa, pb);
  while (ok && !w.items.empty()) {
    PendingEq p = w.items.back();
    w.items.pop_back();
    ok = p.cmp(p.a, p.b);
  }
  w.items.clear();
  w.active = false;
  return ok;
}

bool same_sign(double a, double b) { return std::signbit(a) == std::signbit(b); }

template <Mode M, typename T>
bool eq(const T& a, const T& b) {
  if constexpr (std::is_same_v<T, SourceSpan>) {
    return M == Mode::IgnoreSpans || a == b;
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, Ident>) {
    return a.sym == b.sym && (t_contexts_ignored || a.span.ctxt == b.span.ctxt);
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, Str>) {
    return a.value == b.value;
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, Number>) {
    return !std::isnan(a.value) && !std::isnan(b.value) && a.value == b.value &&
           same_sign(a.value, b.value);
  } else if constexpr (M == Mode::IgnoreSpans && std::is_same_v<T, BigInt>) {
    return *a.value == *b.value;
  } else if constexpr (is_vector<T>::value) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!eq<M>(a[i], b[i])) return false;
    return true;
  } else if constexpr (is_optional<T>::value) {
    if (a.has_value() != b.has_value()) return false;
    return !a.has_value() || eq<M>(*a, *b);
  } else if constexpr (is_box<T>::value) {
    return eq_box<M>(a, b);
  } else if constexpr (NodeTraits<T>::is_struct) {
    bool ok = true;
    for_each_field2(a, b, [&](auto, const auto& x, const auto& y) {
      ok = eq<M>(x, y);
      return ok;
    });
    return ok;
  } else if constexpr (NodeTraits<T>::is_enum) {
    if (a.kind() != b.kind()) return false;
    return a.visit([&](const auto& pa) {
      using P = std::remove_cvref_t<decltype(pa)>;
      return eq<M>(pa, b.template as<P>());
    });
  } else {
    return a == b;  // leaves: flags, numbers (NaN never equal), atoms, texts, operators
  }
}

}  // namespace

bool contexts_ignored() { return t_contexts_ignored; }
ContextsIgnoredScope::ContextsIgnoredScope() : saved_(std::exchange(t_contexts_ignored, true)) {}
ContextsIgnoredScope::~ContextsIgnoredScope() { t_contexts_ignored = saved_; }

#define ZEK_EACH_NODE(Name)                                                                       \
  bool operator==(const Name& a, const Name& b) { return eq<Mode::Full>(a, b); }              \
  bool equals_ignoring_spans(const Name& a, const Name& b) { return eq<Mode::IgnoreSpans>(a, b); }
#include "ast/each_node.inc"

}  // namespace zek::ast
