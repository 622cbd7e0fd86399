#pragma once
// The default walks of all three visitor interfaces, generated from the node description.
// A struct's children are walked in field order (spans included) unless visit/walk_order.h
// gives the node its own order; an enum walks its live variant; lists walk their elements
// in order; optional children walk when present. Leaves (names, texts, numbers, flags,
// operators) are never handed to a visitor. Chains of expressions and statements are walked
// in one activation where that changes nothing a visitor can see (see "operator chains" and
// "single-child chains" below), so deep chains that the parser builds without a depth limit
// do not overflow a worker's stack.
// Included only by walk_mut.cpp, walk_read.cpp and walk_fold.cpp, each of which
// instantiates the walks of one interface, so the three compile in parallel. Everything here
// is in namespace walk_detail, which nothing else uses.
#include <array>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "ast/fetch_ahead.h"
#include "ast/held_top.h"
#include "ast/reflect.h"
#include "ast/span.h"
#include "visit/visitors.h"
#include "visit/walk_order.h"

namespace zek::visit {

// The depth guard's slow path (visit/walk_guard.cpp): runs when a call reaches the state's
// check_at (the depth limit or a multiple of kStackCheckEvery levels); says whether the call
// may go on (undoing its level when not), and if so sets the threshold of the calls nested
// in it.
bool enter_level_slow(WalkState& s);

namespace walk_detail {

// Whether a field type holds anything a visitor can see.
template <typename T>
constexpr bool walkable() {
  if constexpr (std::is_same_v<T, SourceSpan>) return true;
  else if constexpr (is_box<T>::value) return walkable<typename T::element_type>();
  else if constexpr (is_vector<T>::value || is_optional<T>::value) return walkable<typename T::value_type>();
  else return NodeTraits<T>::is_struct || NodeTraits<T>::is_enum;
}

// ---- what each default method reaches
// The method bit (visit/visitors.h) of each node and container type.
template <typename T>
inline constexpr int kMethodBit = -1;
#define ZEK_EACH_METHOD(Name, snake) template <> inline constexpr int kMethodBit<Name> = method_bits::snake##_bit;
#include "visit/each_method.inc"

// For every method, from the node description: the methods its default reaches when every
// method it calls is a default too (itself, the span method and the hooks included), whether
// that walk can meet a box (which may be a moved-from one), and the deepest nesting of
// guarded calls it makes, when that is bounded (no node kind in it can hold itself).
struct WalkGraph {
  static constexpr int N = method_bits::count;
  static constexpr int kMaxEdges = 2048;
  static constexpr std::uint32_t kUnbounded = ~0u;
  KeptMethods reach[N];
  bool boxes[N] = {};
  std::uint32_t depth[N] = {};
  int edge_begin[N] = {};
  int edge_end[N] = {};
  int edges[kMaxEdges] = {};
  int edge_count = 0;
};

template <typename F>
constexpr void graph_field(WalkGraph& g, int self) {
  if constexpr (!walkable<F>()) {
    return;
  } else if constexpr (std::is_same_v<F, SourceSpan> || std::is_same_v<F, std::optional<SourceSpan>>) {
    g.reach[self].set(method_bits::span_bit);
  } else if constexpr (is_box<F>::value) {
    g.boxes[self] = true;
    graph_field<typename F::element_type>(g, self);
  } else {
    static_assert(kMethodBit<F> >= 0, "a walked field type has no visitor method");
    g.edges[g.edge_count++] = kMethodBit<F>;
  }
}
template <auto First, auto... M>
constexpr void graph_members(WalkGraph& g, int self, MemberList<First, M...>) {
  (graph_field<MemberValue<M>>(g, self), ...);
}
template <typename... P>
constexpr void graph_payloads(WalkGraph& g, int self, TypeList<void, P...>) {
  (graph_field<P>(g, self), ...);
}
template <typename T>
constexpr void graph_node(WalkGraph& g) {
  const int self = kMethodBit<T>;
  g.reach[self].set(self);
  if constexpr (std::is_same_v<T, Expr>) {
    g.reach[self].set(method_bits::enter_expr_bit);
    g.reach[self].set(method_bits::leave_expr_bit);
  } else if constexpr (std::is_same_v<T, Stmt>) {
    g.reach[self].set(method_bits::enter_stmt_bit);
    g.reach[self].set(method_bits::leave_stmt_bit);
  }
  g.edge_begin[self] = g.edge_count;
  if constexpr (is_vector<T>::value) {
    using E = typename T::value_type;
    if constexpr (is_optional<E>::value) graph_field<typename E::value_type>(g, self);
    else graph_field<E>(g, self);
  } else if constexpr (is_optional<T>::value) {
    graph_field<typename T::value_type>(g, self);
  } else if constexpr (NodeTraits<T>::is_enum) {
    graph_payloads(g, self, typename T::Payloads{});
  } else {
    graph_members(g, self, typename MembersOf<T>::list{});
  }
  g.edge_end[self] = g.edge_count;
}

constexpr WalkGraph build_walk_graph() {
  WalkGraph g;
#define ZEK_EACH_METHOD(Name, snake) graph_node<Name>(g);
#include "visit/each_method.inc"
  // Reach and boxes: closed over the edges until nothing changes.
  for (bool changed = true; changed;) {
    changed = false;
    for (int a = 0; a < WalkGraph::N; ++a) {
      for (int e = g.edge_begin[a]; e < g.edge_end[a]; ++e) {
        const int b = g.edges[e];
        for (int w = 0; w < KeptMethods::kWords; ++w) {
          const std::uint64_t merged = g.reach[a].words[w] | g.reach[b].words[w];
          if (merged != g.reach[a].words[w]) {
            g.reach[a].words[w] = merged;
            changed = true;
          }
        }
        if (g.boxes[b] && !g.boxes[a]) {
          g.boxes[a] = true;
          changed = true;
        }
      }
    }
  }
  // Depths: a method is bounded once every method it calls is; those on a cycle never are.
  for (int a = 0; a < WalkGraph::N; ++a) g.depth[a] = WalkGraph::kUnbounded;
  for (bool changed = true; changed;) {
    changed = false;
    for (int a = 0; a < WalkGraph::N; ++a) {
      if (g.depth[a] != WalkGraph::kUnbounded) continue;
      std::uint32_t deepest = 0;
      bool bounded = true;
      for (int e = g.edge_begin[a]; e < g.edge_end[a] && bounded; ++e) {
        if (g.depth[g.edges[e]] == WalkGraph::kUnbounded) bounded = false;
        else if (g.depth[g.edges[e]] > deepest) deepest = g.depth[g.edges[e]];
      }
      if (bounded) {
        g.depth[a] = deepest + 1;
        changed = true;
      }
    }
  }
  return g;
}
inline constexpr WalkGraph kWalkGraph = build_walk_graph();

// Whether a call of T's method can be left out when the visitor keeps every method T's walk
// reaches: such a walk calls nothing the visitor wrote and changes nothing. It must also
// meet no box (a moved-from box is reported by the walk) and nest boundedly, so that the
// depth guard can tell beforehand that it would not have stopped inside it.
template <typename T>
constexpr bool kSkippable = kMethodBit<T> >= 0 && !kWalkGraph.boxes[kMethodBit<T>] &&
                            kWalkGraph.depth[kMethodBit<T>] != WalkGraph::kUnbounded;

// Whether every method in `want` is kept; the words tested are settled at compile time.
template <const KeptMethods& want>
[[gnu::always_inline]] inline bool keeps_all(const KeptMethods& kept) {
  bool all = true;
  [&]<int... W>(std::integer_sequence<int, W...>) {
    ((want.words[W] == 0 || (all = all && (kept.words[W] & want.words[W]) == want.words[W])), ...);
  }(std::make_integer_sequence<int, KeptMethods::kWords>{});
  return all;
}

template <typename T>
inline constexpr KeptMethods kReach = kWalkGraph.reach[kMethodBit<T>];

// ---- node enums by kind
// An enum whose walk can hold itself (Expr, Stmt, Pat...) is never skippable as a whole, but
// many of its variants are leaves: an identifier, a literal, `this`. The call of the enum's
// method on such a variant is left out where the visitor keeps the enum's method and all
// its payload's walk reaches, and no hook it overrides wants the kind (visitors.h: KindSkips).
template <typename T>
inline constexpr int kEnumSlot = -1;
#define ZEK_STRUCT(Name, snake)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) template <> inline constexpr int kEnumSlot<Name> = enum_slots::snake##_slot;
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// The nesting of guarded calls that a left-out call of enum E would have made: its own and
// its payload's, the deepest over the variants that can be left out; 0 when none can.
template <typename... P>
constexpr std::uint32_t leaf_variant_depth(TypeList<void, P...>) {
  std::uint32_t deepest = 0;
  ((kSkippable<P> && kWalkGraph.depth[kMethodBit<P>] + 1 > deepest ? deepest = kWalkGraph.depth[kMethodBit<P>] + 1 : 0), ...);
  return deepest;
}
template <typename E>
constexpr std::uint32_t enum_leaf_depth() {
  if constexpr (NodeTraits<E>::is_enum) return leaf_variant_depth(typename E::Payloads{});
  else return 0;
}
template <typename E>
inline constexpr std::uint32_t kEnumLeafDepth = enum_leaf_depth<E>();

// ---- methods overridden as empty
// The node types whose method a visitor may override with one that does nothing
// (SkipTypes): the walks leave out such a call (KindSkips::empty), and the call of a kept
// optional or list that holds only such nodes, where the guard could not have stopped in it.
template <typename T>
constexpr bool empty_capable() {
  bool any = false;
#define ZEK_EMPTY_CAPABLE(Name, snake) any = any || std::is_same_v<T, Name>;
  ZEK_SKIPPED_TYPE_NODES(ZEK_EMPTY_CAPABLE)
#undef ZEK_EMPTY_CAPABLE
  return any;
}
template <typename T>
inline constexpr bool kEmptyCapable = empty_capable<T>();

// The node an element of a container holds, its box taken off.
template <typename E, bool = is_box<E>::value>
struct Unboxed {
  using type = E;
};
template <typename E>
struct Unboxed<E, true> {
  using type = typename E::element_type;
};
// Whether the elements of container C are nodes whose method may be empty.
template <typename C>
constexpr bool holds_empty_capable() {
  if constexpr (is_vector<C>::value || is_optional<C>::value) return kEmptyCapable<typename Unboxed<typename C::value_type>::type>;
  else return false;
}
template <typename C>
inline constexpr bool kHoldsEmptyCapable = holds_empty_capable<C>();

// Whether the elements of container `n` (one at least) are all nodes whose method `s` overrides
// as empty, none of them in a moved-from box (which the walk would note).
template <typename C>
[[gnu::always_inline]] inline bool holds_only_empty(const WalkState& s, const C& n) {
  using E = typename C::value_type;
  if (!s.kind_skips->empty.has(kMethodBit<typename Unboxed<E>::type>)) return false;
  if constexpr (!is_box<E>::value) {
    return true;
  } else if constexpr (is_optional<C>::value) {
    return static_cast<bool>(*n);
  } else {
    for (const E& e : n)
      if (!e) return false;
    return true;
  }
}

// ---- node enums by kind, with empty lists
// A variant whose payload holds only leaves and lists or optionals (a binding name and its
// type annotation) walks to nothing when those are empty: its call is left out, at run time,
// where the visitor keeps the enum's method, the payload's and everything its leaves reach,
// and the container methods (whose empty calls the walk leaves out anyway). Not for Expr and
// Stmt, whose variants are seldom empty and whose calls every walk makes most often.
struct ShallowShape {
  bool ok = true;       // the payload is only leaves, spans and containers
  bool any_container = false;
  KeptMethods reach;    // the methods its walk reaches when its containers are empty
  std::uint32_t depth = 1;  // the deepest nesting of guarded calls it makes then, its own included
};
template <typename F>
constexpr void shallow_field(ShallowShape& sh) {
  if constexpr (!walkable<F>()) {
    return;
  } else if constexpr (std::is_same_v<F, SourceSpan> || std::is_same_v<F, std::optional<SourceSpan>>) {
    sh.reach.set(method_bits::span_bit);
  } else if constexpr (is_vector<F>::value || is_optional<F>::value) {
    sh.any_container = true;
    sh.reach.set(kMethodBit<F>);
    if (sh.depth < 2) sh.depth = 2;
  } else if constexpr (kSkippable<F>) {
    for (int w = 0; w < KeptMethods::kWords; ++w) sh.reach.words[w] |= kReach<F>.words[w];
    if (sh.depth < kWalkGraph.depth[kMethodBit<F>] + 1) sh.depth = kWalkGraph.depth[kMethodBit<F>] + 1;
  } else {
    sh.ok = false;
  }
}
template <typename P, auto First, auto... M>
constexpr ShallowShape shallow_members(MemberList<First, M...>) {
  ShallowShape sh;
  sh.reach.set(kMethodBit<P>);
  (shallow_field<MemberValue<M>>(sh), ...);
  return sh;
}
template <typename P>
constexpr ShallowShape shallow_shape() {
  if constexpr (NodeTraits<P>::is_struct && !HasWalkOrder<P>) {
    if constexpr (!kSkippable<P>) {
      ShallowShape sh = shallow_members<P>(typename MembersOf<P>::list{});
      if (sh.ok && sh.any_container) return sh;
    }
  }
  return ShallowShape{false};
}
template <typename P>
inline constexpr ShallowShape kShallow = shallow_shape<P>();

// Whether every container of payload `p` is empty.
template <typename P>
[[gnu::always_inline]] inline bool containers_empty(const P& p) {
  bool empty = true;
  NodeTraits<P>::for_each_field(p, [&](auto, const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<F, std::optional<SourceSpan>>) {
    } else if constexpr (is_vector<F>::value) {
      empty = empty && field.empty();
    } else if constexpr (is_optional<F>::value) {
      empty = empty && !field.has_value();
    }
  });
  return empty;
}

// Whether every container of payload `p` is empty or holds only nodes whose method `s`
// overrides as empty (holds_only_empty).
template <typename P>
bool containers_idle(const WalkState& s, const P& p) {
  bool idle = true;
  NodeTraits<P>::for_each_field(p, [&](auto, const auto& field) {
    using F = std::remove_cvref_t<decltype(field)>;
    if constexpr (std::is_same_v<F, std::optional<SourceSpan>>) {
    } else if constexpr (is_vector<F>::value || is_optional<F>::value) {
      bool empty;
      if constexpr (is_vector<F>::value) empty = field.empty();
      else empty = !field.has_value();
      if constexpr (kHoldsEmptyCapable<F>) idle = idle && (empty || holds_only_empty(s, field));
      else idle = idle && empty;
    }
  });
  return idle;
}
// Whether a container of payload P may hold nodes whose method may be empty.
template <typename P, auto First, auto... M>
constexpr bool any_holds_empty_capable(MemberList<First, M...>) {
  return (kHoldsEmptyCapable<MemberValue<M>> || ...);
}
template <typename P>
constexpr bool payload_holds_empty_capable() {
  if constexpr (NodeTraits<P>::is_struct) return any_holds_empty_capable<P>(typename MembersOf<P>::list{});
  else return false;
}

// Whether the call of enum E's method on `n`, whose payload is P, can be left out.
template <typename E, typename P>
constexpr KeptMethods shallow_want() {
  KeptMethods want = kShallow<P>.reach;
  want.set(kMethodBit<E>);
  return want;
}
template <typename E, typename P>
inline constexpr KeptMethods kShallowWant = shallow_want<E, P>();
template <typename E, typename P, typename I>
bool shallow_skip(I& v, const E& n) {
  const WalkState& s = v.walk_state;
  if (!keeps_all<kShallowWant<E, P>>(*s.methods)) return false;
  const P& p = n.template as<P>();
  if (containers_empty(p)) return s.depth + kShallow<P>.depth + 1 < s.depth_limit;
  // A container holding nodes whose method is empty: one more level (the element's call).
  if constexpr (payload_holds_empty_capable<P>()) {
    return s.kind_skips->any_empty && containers_idle(s, p) && s.depth + kShallow<P>.depth + 2 < s.depth_limit;
  }
  return false;
}
template <typename E, typename P, typename I>
constexpr bool (*shallow_step())(I&, const E&) {
  if constexpr (kShallow<P>.ok) return &shallow_skip<E, P, I>;
  else return nullptr;
}
template <typename E, typename I, typename... P>
constexpr auto shallow_steps(TypeList<void, P...>) {
  return std::array<bool (*)(I&, const E&), sizeof...(P)>{shallow_step<E, P, I>()...};
}
template <typename E, typename I>
inline constexpr auto kShallowSteps = shallow_steps<E, I>(typename E::Payloads{});
template <typename... P>
constexpr std::uint64_t shallow_kinds(TypeList<void, P...>) {
  std::uint64_t kinds = 0;
  unsigned i = 0;
  ((kinds |= kShallow<P>.ok ? std::uint64_t(1) << i : 0, ++i), ...);
  return kinds;
}
template <typename E>
constexpr std::uint64_t enum_shallow_kinds() {
  if constexpr (NodeTraits<E>::is_enum && !std::is_same_v<E, Expr> && !std::is_same_v<E, Stmt>) return shallow_kinds(typename E::Payloads{});
  else return 0;
}
template <typename E>
inline constexpr std::uint64_t kShallowKinds = enum_shallow_kinds<E>();

// Whether the walk may leave out the call of T's method on a node, with the visitor's state.
template <typename T, typename I>
[[gnu::always_inline]] inline bool skip_call(I& v, const T& n) {
  const WalkState& s = v.walk_state;
  if constexpr (kEmptyCapable<T>) {
    if (s.kind_skips->empty.has(kMethodBit<T>) && s.depth + 1 < s.depth_limit) return true;
  }
  if constexpr (kSkippable<T>) {
    return keeps_all<kReach<T>>(*s.methods) && s.depth + kWalkGraph.depth[kMethodBit<T>] < s.depth_limit;
  } else if constexpr (is_vector<T>::value || is_optional<T>::value) {
    // An empty container: its default method only enters and leaves a level.
    bool empty;
    if constexpr (is_vector<T>::value) empty = n.empty();
    else empty = !n.has_value();
    if (empty) return s.methods->has(kMethodBit<T>) && s.depth + 1 < s.depth_limit;
    // One holding only nodes whose method is empty: two levels, the container's and theirs.
    if constexpr (kHoldsEmptyCapable<T>) {
      return holds_only_empty(s, n) && s.methods->has(kMethodBit<T>) && s.depth + 2 < s.depth_limit;
    }
    return false;
  } else if constexpr (kEnumLeafDepth<T> > 0 || kShallowKinds<T> != 0) {
    const unsigned kind = static_cast<unsigned>(n.kind());
    if constexpr (kEnumLeafDepth<T> > 0) {
      if (s.kind_skips->kinds[kEnumSlot<T>] >> kind & 1u) return s.depth + kEnumLeafDepth<T> < s.depth_limit;
    }
    if constexpr (kShallowKinds<T> != 0) {
      if ((kShallowKinds<T> >> kind & 1u) && s.methods->has(kMethodBit<T>)) return kShallowSteps<T, I>[kind](v, n);
    }
    return false;
  } else {
    return false;
  }
}

// ---- method dispatch: the visitor method of a node or container type, behind the depth
// guard. A call that would nest deeper than the guard allows (or past the stack reserve of
// the thread) is not made: the walk records the failure and skips the subtree, and every
// later call of the same visitor is skipped too, so the walk ends soon.
// The visitor's method itself. The methods of each node and container type are found through
// one table per type (a class template specialisation), not through overload sets of several
// hundred functions: every call site in the walks would otherwise weigh them all, and the
// walks have thousands of call sites.
template <typename T>
struct Methods;  // no visitor method
#define ZEK_EACH_METHOD(Name, snake)                                                                 \
  template <>                                                                                        \
  struct Methods<Name> {                                                                             \
    [[gnu::always_inline]] static void mut(VisitMut& v, Name& n) { v.visit_mut_##snake(n); }         \
    [[gnu::always_inline]] static void read(Visit& v, const Name& n) { v.visit_##snake(n); }         \
    [[gnu::always_inline]] static Name fold(Fold& v, Name&& n) { return v.fold_##snake(std::move(n)); } \
  };
#include "visit/each_method.inc"
// Whether T is a node or container type with a visitor method.
template <typename T>
concept HasMethods = requires { &Methods<T>::mut; };

template <typename N>
  requires HasMethods<N>
[[gnu::always_inline]] inline void invoke(VisitMut& v, N& n) {
  Methods<N>::mut(v, n);
}
template <typename N>
  requires HasMethods<N>
[[gnu::always_inline]] inline void invoke(Visit& v, const N& n) {
  Methods<N>::read(v, n);
}
template <typename N>
  requires HasMethods<N>
[[gnu::always_inline]] inline N invoke(Fold& v, N&& n) {
  return Methods<N>::fold(v, std::move(n));
}

// ---- leaf payloads handed to their method
// A payload whose walk calls nothing but the span method (an identifier, `this`) nests no
// call. Where a visitor overrides its method, keeps the enum's and no hook wants the kind
// (KindSkips::leaf_calls), the walk calls the override at the enum's call site, with the two
// levels its calls would have entered (the enum's and the payload's) counted, when neither
// would have reached the guard's threshold; otherwise it makes the calls.
template <typename P>
constexpr bool leaf_payload() {
  if constexpr (kSkippable<P>) return kWalkGraph.depth[kMethodBit<P>] == 1;
  else return false;
}
// Whether the walk of enum E enters its payload P (a decorator statement is not entered).
template <typename E, typename P>
constexpr bool enum_enters() {
  if constexpr (requires { WalkOrder<E>::template kEnters<P>; }) return WalkOrder<E>::template kEnters<P>;
  else return true;
}
template <typename E, typename... P>
constexpr std::uint64_t leaf_payload_kinds(TypeList<void, P...>) {
  std::uint64_t kinds = 0;
  unsigned i = 0;
  ((kinds |= leaf_payload<P>() && enum_enters<E, P>() ? std::uint64_t(1) << i : 0, ++i), ...);
  return kinds;
}
template <typename E>
constexpr std::uint64_t enum_leaf_payload_kinds() {
  if constexpr (NodeTraits<E>::is_enum) return leaf_payload_kinds<E>(typename E::Payloads{});
  else return 0;
}
template <typename E>
inline constexpr std::uint64_t kLeafPayloadKinds = enum_leaf_payload_kinds<E>();

template <typename I, typename E, typename P>
void leaf_call(I& v, E& n) {
  if constexpr (leaf_payload<P>()) invoke(v, n.template as<P>());
}
template <typename I, typename E, typename... P>
constexpr auto leaf_calls(TypeList<void, P...>) {
  return std::array<void (*)(I&, E&), sizeof...(P)>{(leaf_payload<P>() ? &leaf_call<I, E, P> : nullptr)...};
}
template <typename I, typename E>
inline constexpr auto kLeafCalls = leaf_calls<I, E>(typename std::remove_const_t<E>::Payloads{});

// Notes `at` as where the walk stopped, unless a place is noted already (visit/walk_guard.cpp).
void note_refused_at(SourcePos at);
// The start of node or container `n` in the source: its own span's, or that of the first
// element that has one; none where nothing in it has a span.
template <typename N>
SourcePos place_of(const N& n) {
  using T = std::remove_cvref_t<N>;
  if constexpr (is_vector<T>::value) {
    for (const auto& e : n)
      if (const SourcePos at = place_of(e); at.value != 0) return at;
    return SourcePos();
  } else if constexpr (is_optional<T>::value || is_box<T>::value) {
    return n ? place_of(*n) : SourcePos();
  } else if constexpr (requires { span_of(n); }) {
    return span_of(n).lo;
  } else {
    return SourcePos();
  }
}
static_assert(requires(const Expr& e, const Stmt& s) { span_of(e); span_of(s); }, "the walks name places by span_of");

// A call that reached the guard's threshold (WalkState::check_at), which it has counted: the
// guard's slow path decides whether it is made, and where the calls nested in it check next.
// A call it refuses names the walk's stop place, if none is named yet.
// When it ends the threshold is put back as it found it, so that the next call at its depth
// checks again (also where a caller set the depth itself and later sets it back lower).
template <typename I, typename N>
[[gnu::noinline]] void call_checked(I& v, N& n) {
  WalkState& s = v.walk_state;
  const std::uint32_t threshold = s.check_at;
  if (!enter_level_slow(s)) return note_refused_at(place_of(n));
  invoke(v, n);
  if (!s.too_deep) s.check_at = threshold;
  --s.depth;
}
template <typename N>
[[gnu::noinline]] N fold_checked(Fold& v, N&& n) {
  WalkState& s = v.walk_state;
  const std::uint32_t threshold = s.check_at;
  if (!enter_level_slow(s)) {
    note_refused_at(place_of(n));
    return std::move(n);
  }
  N out = invoke(v, std::move(n));
  if (!s.too_deep) s.check_at = threshold;
  --s.depth;
  return out;
}

// Whether `v` keeps the default method of node type T (defined with the operator chains).
template <typename T, typename I>
bool keeps(I& v);
// The walk of an expression (statement) with its hooks (defined with the single-child chains).
template <typename I, typename E>
[[gnu::noinline]] void iterate_tails_hooked(I& v, E& start, bool hooks_on_start);

// The call of the method of an expression or a statement that a VisitMut or Visit visitor
// keeps: it would walk the node with its hooks, so the walk does that here, without the call. A
// call that is not left out or walked directly at its call site (call_node) is of a kind a
// hook wants when the visitor keeps the method. Says whether it walked the node.
template <typename I, typename N>
[[gnu::always_inline]] inline bool walk_kept_hooked(I& v, N& n) {
  using T = std::remove_const_t<N>;
  if constexpr (std::is_same_v<T, Expr> || std::is_same_v<T, Stmt>) {
    if (keeps<T>(v)) {
      iterate_tails_hooked(v, n, true);
      return true;
    }
  } else if constexpr ((is_vector<T>::value || is_optional<T>::value) && !std::is_const_v<N>) {
    // A list or optional whose VisitMut method the visitor keeps (no hook of it overridden)
    // would only test for hooks and walk its elements: the walk does that here, without the
    // virtual call. (Most visitors keep these methods; of a node's, they override many, where
    // the test would only cost; a Visit's kept method is the walk of the elements already.)
    if (v.walk_state.methods->has(kMethodBit<T>)) {
      WalkEntry<T>::visit_mut_children_with(n, v);
      return true;
    }
  }
  return false;
}

// The test whether a call is left out sits at the call site (call); the call itself, with
// its guard, is a function of its own (call_method), so that a left-out call costs a few
// instructions in the walk that meets it. The guard's inline part counts the level and
// compares it with one threshold.
template <typename N>
  requires HasMethods<N>
inline void call_method(VisitMut& v, N& n) {
  WalkState& s = v.walk_state;
  if (++s.depth >= s.check_at) [[unlikely]] return call_checked(v, n);
  if (!walk_kept_hooked(v, n)) invoke(v, n);
  --s.depth;
}
template <typename N>
  requires HasMethods<N>
inline void call_method(Visit& v, const N& n) {
  WalkState& s = v.walk_state;
  if (++s.depth >= s.check_at) [[unlikely]] return call_checked(v, n);
  if (!walk_kept_hooked(v, n)) invoke(v, n);
  --s.depth;
}
template <typename N>
  requires HasMethods<N>
inline N call(Fold& v, N&& n) {
  if (skip_call(v, n)) return std::move(n);
  WalkState& s = v.walk_state;
  if (++s.depth >= s.check_at) [[unlikely]] return fold_checked(v, std::move(n));
  N out = invoke(v, std::move(n));
  --s.depth;
  return out;
}

// The default method of a node (defined at the end).
template <typename V, typename N>
[[gnu::always_inline]] inline void walk_method(V& v, N& n);
// The walk of an enum node's live payload (defined below).
template <typename V, typename N>
[[gnu::always_inline]] inline void walk_payload(V& v, N& n);
// The default method of an expression (statement) of a kind no hook wants (defined below).
template <typename I, typename E>
[[gnu::always_inline]] inline void walk_unwanted_kind(I& v, E& n);

// The walk of one node through the visitor at a call site: left out where skip_call allows;
// a node enum whose method the visitor keeps, of a kind no hook wants (KindSkips::direct), is
// walked here as that method would walk it, its level counted and guarded as the call's would
// be; a leaf payload whose method the visitor overrides goes to that method here (leaf_calls);
// anything else is a call of the method.
template <typename I, typename N>
[[gnu::always_inline]] inline void call_node(I& v, N& n) {
  using T = std::remove_const_t<N>;
  if (skip_call(v, n)) return;
  if constexpr (NodeTraits<T>::is_enum) {
    WalkState& s = v.walk_state;
    if (s.kind_skips->direct[kEnumSlot<T>] >> static_cast<unsigned>(n.kind()) & 1u) {
      if (++s.depth >= s.check_at) [[unlikely]] return call_checked(v, n);
      if constexpr (std::is_same_v<T, Expr> || std::is_same_v<T, Stmt>) walk_unwanted_kind(v, n);
      else walk_payload(v, n);
      --s.depth;
      return;
    }
    if constexpr (kLeafPayloadKinds<T> != 0) {
      const unsigned kind = static_cast<unsigned>(n.kind());
      if ((s.kind_skips->leaf_calls[kEnumSlot<T>] >> kind & 1u) && s.depth + 2 < s.check_at) {
        s.depth += 2;
        kLeafCalls<I, N>[kind](v, n);
        s.depth -= 2;
        return;
      }
    }
  }
  call_method(v, n);
}
template <typename N>
  requires HasMethods<N>
[[gnu::always_inline]] inline void call(VisitMut& v, N& n) {
  call_node(v, n);
}
template <typename N>
  requires HasMethods<N>
[[gnu::always_inline]] inline void call(Visit& v, const N& n) {
  call_node(v, n);
}
// A kept span method does nothing: its calls are left out.
[[gnu::always_inline]] inline void call(VisitMut& v, SourceSpan& n) {
  if (!v.walk_state.methods->has(method_bits::span_bit)) v.visit_mut_span(n);
}
[[gnu::always_inline]] inline void call(Visit& v, const SourceSpan& n) {
  if (!v.walk_state.methods->has(method_bits::span_bit)) v.visit_span(n);
}
inline SourceSpan call(Fold& v, SourceSpan&& n) {
  if (v.walk_state.methods->has(method_bits::span_bit)) return n;
  return v.fold_span(n);
}

template <typename V, typename T>
concept Callable = requires(V& v, T& n) { call(v, n); };
template <typename T>
concept Folds = requires(Fold& v, T&& n) { call(v, std::move(n)); };

// ---- one field, through the method of its type
template <typename V, typename T>
[[gnu::always_inline]] inline void walk_field(V& v, T& f) {
  using U = std::remove_const_t<T>;
  if constexpr (!walkable<U>()) {
    return;
  } else if constexpr (std::is_same_v<U, std::optional<SourceSpan>>) {
    if (f) call(v, *f);  // a secondary span that may be absent (a spread marker)
  } else if constexpr (is_box<U>::value) {
    if (!f) [[unlikely]] {
      v.walk_state.null_box = true;  // a moved-from box: nothing to walk, and the tree is broken
      return;
    }
    walk_field(v, *f);
  } else {
    static_assert(Callable<V, T>, "a container field of the node description has no entry in visit/containers.def");
    call(v, f);
  }
}

template <typename T>
void fold_field(Fold& v, T& f) {
  if constexpr (!walkable<T>()) {
    return;
  } else if constexpr (std::is_same_v<T, std::optional<SourceSpan>>) {
    if (f) f = call(v, std::move(*f));
  } else if constexpr (is_box<T>::value) {
    if (!f) [[unlikely]] {
      v.walk_state.null_box = true;
      return;
    }
    fold_field(v, *f);
  } else {
    static_assert(Folds<T>, "a container field of the node description has no entry in visit/containers.def");
    f = call(v, std::move(f));
  }
}

// ---- access and operator chains
// The parser builds a+b+c+..., a.b.c..., f()()(), a?.b?.c and a!.b! as chains nested to the
// left without a depth limit, and a recursive walk needs two or more activations per link:
// 10^5 links overflow a worker's stack. Each such link has a head, the child expression its
// walk goes into first: a BinExpr's left operand, the object of a member access, what a call
// or `new` calls, a tagged template's tag, the operand of `as`, `satisfies`, `!` or a type
// assertion, the expression in parentheses, and through the nodes on the way, the object or
// callee of an optional access or call. When the visitor keeps the default method of Expr, a
// chain is walked in one activation: down the spine (each link's fields before its head), the
// innermost operand, then back up (each link's fields after its head). A link goes on in place
// where the visitor keeps the default method of its kind and of the nodes on the way to its
// head; one whose method it overrides is walked by a call of that method as usual, and ends
// the spine there. The right operand of a BinExpr at the top is the last thing its walk
// visits, so a BinExpr there continues the same loop: right-nested chains (a ** b ** c) take
// no stack per link either. So does a call's first argument when it is a call of its own
// (f(g(h(x), 2), 1), what a runtime helper applied to its own result makes): the rest of the
// outer call's arguments waits until the inner call's walk is done. The visitor sees exactly the
// calls of the recursive walk, in the same order.

// The node types whose default methods the chain walks look up, in the order of their bits
// (ZEK_WALK_TRACKED in visit/visitors.h).
#define ZEK_TRACKED_TYPE(Name, snake) , Name
using Tracked = TypeList<void ZEK_WALK_TRACKED(ZEK_TRACKED_TYPE)>;
#undef ZEK_TRACKED_TYPE

template <typename T, typename... Ts>
constexpr int bit_of(TypeList<Ts...>) {
  int i = 0, found = -1;
  ((std::is_same_v<T, Ts> && found < 0 ? found = i - 1 : 0, ++i), ...);
  return found;
}

// Whether `v` keeps the default method of node type T; false while its defaults are unknown.
template <typename T, typename I>
bool keeps(I& v) {
  constexpr int bit = bit_of<T>(Tracked{});
  static_assert(bit >= 0 && bit < kHookBit, "node type missing from ZEK_WALK_TRACKED");
  return v.walk_state.kept >> bit & 1u;
}
// The same for any node type with a method, from the visitor's kept-methods table.
template <typename T, typename I>
[[gnu::always_inline]] inline bool keeps_method(const I& v) {
  return v.walk_state.methods->has(kMethodBit<T>);
}

// The hooks around expressions and statements (VisitMut and Visit). A hook counts as
// overridden while the visitor's defaults are unknown; its default does nothing, so calling
// it is safe.
enum class Hook { EnterExpr, LeaveExpr, EnterStmt, LeaveStmt };
template <Hook H, typename I>
[[gnu::always_inline]] inline bool hooked(I& v) {
  if constexpr (std::is_same_v<I, Fold>) {
    return false;
  } else {
    return !(v.walk_state.kept >> (kHookBit + static_cast<int>(H)) & 1u);
  }
}
template <typename I, typename E>
[[gnu::always_inline]] inline void hook_enter(I& v, E& n) {
  if constexpr (!std::is_same_v<I, Fold>) {
    using T = std::remove_const_t<E>;
    const HookKinds& want = v.walk_state.hook_kinds;
    const unsigned kind = static_cast<unsigned>(n.kind());
    if constexpr (std::is_same_v<T, Expr>) {
      if (hooked<Hook::EnterExpr>(v) && (want.enter_expr >> kind & 1u)) v.enter_expr(n);
    } else if constexpr (std::is_same_v<T, Stmt>) {
      if (hooked<Hook::EnterStmt>(v) && (want.enter_stmt >> kind & 1u)) v.enter_stmt(n);
    }
  }
}
template <typename I, typename E>
[[gnu::always_inline]] inline void hook_leave(I& v, E& n) {
  if constexpr (!std::is_same_v<I, Fold>) {
    using T = std::remove_const_t<E>;
    const HookKinds& want = v.walk_state.hook_kinds;
    const unsigned kind = static_cast<unsigned>(n.kind());
    if constexpr (std::is_same_v<T, Expr>) {
      if (hooked<Hook::LeaveExpr>(v) && (want.leave_expr >> kind & 1u)) v.leave_expr(n);
    } else if constexpr (std::is_same_v<T, Stmt>) {
      if (hooked<Hook::LeaveStmt>(v) && (want.leave_stmt >> kind & 1u)) v.leave_stmt(n);
    }
  }
}
template <typename I, typename E>
bool leaves_hooked(I& v) {
  if constexpr (std::is_same_v<std::remove_const_t<E>, Expr>) return hooked<Hook::LeaveExpr>(v);
  else return hooked<Hook::LeaveStmt>(v);
}

// The nodes whose leave hook waits for the rest of a chain walk, innermost last. A chain
// holds few such nodes (only links of a kind the hook wants are held): they stay in the
// inline slots, so a walk with a leave hook allocates nothing per chain.
template <typename E>
class PendingLeaves {
 public:
  void push(E* n) {
    if (size_ < kInline) inline_[size_] = n;
    else more_.push_back(n);
    ++size_;
  }
  template <typename I>
  void run(I& v) {
    for (size_t i = size_; i-- > 0;) hook_leave(v, *(i < kInline ? inline_[i] : more_[i - kInline]));
  }

 private:
  static constexpr size_t kInline = 4;
  E* inline_[kInline];
  size_t size_ = 0;
  std::vector<E*> more_;
};

// Whether the leave hook of `v` is due for `n` now: the hook is overridden and wants n's kind.
template <typename I, typename E>
[[gnu::always_inline]] inline bool leave_wanted(I& v, const E& n) {
  if constexpr (!std::is_same_v<I, Fold>) {
    const HookKinds& want = v.walk_state.hook_kinds;
    const unsigned kind = static_cast<unsigned>(n.kind());
    if constexpr (std::is_same_v<std::remove_const_t<E>, Expr>) return hooked<Hook::LeaveExpr>(v) && (want.leave_expr >> kind & 1u);
    else return hooked<Hook::LeaveStmt>(v) && (want.leave_stmt >> kind & 1u);
  } else {
    return false;
  }
}

// The field that holds a kind's head.
template <typename T>
constexpr auto kHead = nullptr;
template <> constexpr auto kHead<BinExpr> = &BinExpr::left;
template <> constexpr auto kHead<MemberExpr> = &MemberExpr::obj;
template <> constexpr auto kHead<CallExpr> = &CallExpr::callee;
template <> constexpr auto kHead<NewExpr> = &NewExpr::callee;
template <> constexpr auto kHead<TaggedTpl> = &TaggedTpl::tag;
template <> constexpr auto kHead<OptChainExpr> = &OptChainExpr::base;
template <> constexpr auto kHead<OptCall> = &OptCall::callee;
template <> constexpr auto kHead<TsAsExpr> = &TsAsExpr::expr;
template <> constexpr auto kHead<TsSatisfiesExpr> = &TsSatisfiesExpr::expr;
template <> constexpr auto kHead<TsInstantiation> = &TsInstantiation::expr;
template <> constexpr auto kHead<TsTypeAssertion> = &TsTypeAssertion::expr;
template <> constexpr auto kHead<TsNonNullExpr> = &TsNonNullExpr::expr;
template <> constexpr auto kHead<ParenExpr> = &ParenExpr::expr;
template <typename T>
inline constexpr bool kHasHead = !std::is_same_v<decltype(kHead<T>), const std::nullptr_t>;

// Calls f on the fields of a link before (Before = true) or after its head.
template <bool Before, typename N, typename F>
[[gnu::always_inline]] inline void head_fields(N& n, F&& f) {
  using T = std::remove_const_t<N>;
  bool before = true;
  NodeTraits<T>::for_each_field(n, [&](auto tag, auto& field) {
    if constexpr (std::is_same_v<decltype(tag), Field<kHead<T>>>) {
      before = false;
    } else {
      if (before == Before) f(field);
    }
  });
}

// One field through the visitor, for the walks of all three interfaces.
template <typename I, typename T>
[[gnu::always_inline]] inline void step_field(I& v, T& f) {
  if constexpr (std::is_same_v<I, Fold>) fold_field(v, f);
  else walk_field(v, f);
}

// The walk of link payload `p` down to its head: its fields before the head (and those of the
// nodes on the way), and the head expression to be walked in place. Where the chain cannot
// go on through it (a node on the way whose method the visitor overrides, a callee that is no
// expression, a moved-from box), all of `p` is walked and the result is null.
template <typename I, typename P>
auto* head_down(I& v, P& p) {
  using T = std::remove_const_t<P>;
  using E = std::conditional_t<std::is_const_v<P>, const Expr, Expr>;
  auto visit = [&](auto& field) { step_field(v, field); };
  head_fields<true>(p, visit);
  auto& head = p.*kHead<T>;
  E* next = nullptr;
  if constexpr (std::is_same_v<T, CallExpr>) {
    auto* callee = head.template get_if<Box<Expr>>();
    if (callee && *callee && keeps_method<CallTarget>(v)) next = &**callee;
  } else if constexpr (std::is_same_v<T, OptChainExpr>) {
    if (head && keeps_method<OptChainTarget>(v)) {
      auto& target = *head;
      if (auto* m = target.template get_if<MemberExpr>(); m && keeps_method<MemberExpr>(v)) next = head_down(v, *m);
      else if (auto* c = target.template get_if<OptCall>(); c && keeps_method<OptCall>(v)) next = head_down(v, *c);
      else visit(head);
      if (!next) head_fields<false>(p, visit);
      return next;
    }
  } else {
    if (head) next = &*head;
  }
  if (!next) {
    visit(head);
    head_fields<false>(p, visit);
  }
  return next;
}

// The walk of link payload `p` after its head (head_down left a head to walk in place): the
// fields after it, those of the nodes on the way first.
template <typename I, typename P>
void head_up(I& v, P& p) {
  using T = std::remove_const_t<P>;
  if constexpr (std::is_same_v<T, OptChainExpr>) {
    auto& target = *(p.*kHead<T>);
    if (auto* m = target.template get_if<MemberExpr>()) head_up(v, *m);
    else head_up(v, target.template as<OptCall>());
  }
  head_fields<false>(p, [&](auto& field) { step_field(v, field); });
}

// The same for a link found by its kind: one function per payload in a table, null for the
// kinds that have no head.
template <typename I, typename E, typename P>
E* link_down(I& v, E& e) {
  if constexpr (kHasHead<P>) return head_down(v, e.template as<P>());
  else return nullptr;
}
template <typename I, typename E, typename P>
void link_up(I& v, E& e) {
  if constexpr (kHasHead<P>) head_up(v, e.template as<P>());
}
template <typename I, typename E, typename... P>
constexpr auto link_downs(TypeList<void, P...>) {
  return std::array<E* (*)(I&, E&), sizeof...(P)>{&link_down<I, E, P>...};
}
template <typename I, typename E, typename... P>
constexpr auto link_ups(TypeList<void, P...>) {
  return std::array<void (*)(I&, E&), sizeof...(P)>{&link_up<I, E, P>...};
}
template <typename I, typename E>
inline constexpr auto kLinkDowns = link_downs<I, E>(Expr::Payloads{});
template <typename I, typename E>
inline constexpr auto kLinkUps = link_ups<I, E>(Expr::Payloads{});

// The kinds of Expr that have a head, and the method bit of each kind's payload.
template <typename... P>
constexpr std::uint64_t head_kinds(TypeList<void, P...>) {
  std::uint64_t kinds = 0;
  unsigned i = 0;
  ((kinds |= kHasHead<P> ? std::uint64_t(1) << i : 0, ++i), ...);
  return kinds;
}
inline constexpr std::uint64_t kHeadKinds = head_kinds(Expr::Payloads{});
template <typename... P>
constexpr auto payload_bits(TypeList<void, P...>) {
  return std::array<std::int16_t, sizeof...(P)>{static_cast<std::int16_t>(kMethodBit<P>)...};
}
inline constexpr auto kExprPayloadBits = payload_bits(Expr::Payloads{});

// Whether expression `e` goes on as a link of a chain walk of `v`: its kind has a head and `v`
// keeps the default method of the kind.
template <typename I, typename E>
[[gnu::always_inline]] inline bool continues(const I& v, const E& e) {
  const unsigned kind = static_cast<unsigned>(e.kind());
  return (kHeadKinds >> kind & 1u) && v.walk_state.methods->has(kExprPayloadBits[kind]);
}

// The first argument of call `c` when the chain walk goes on into it in place: it is a call
// itself, spread-free, and `v` keeps the default methods of an argument list, an argument and a
// call, whose calls would only walk on.
template <typename I, typename C>
[[gnu::always_inline]] inline auto* first_arg_call(I& v, C& c) {
  using E = std::conditional_t<std::is_const_v<C>, const Expr, Expr>;
  E* none = nullptr;
  if (c.args.empty()) return none;
  auto& first = c.args.front();
  if (first.spread || !first.expr || !first.expr->template is<CallExpr>()) return none;
  if (!keeps_method<List<ExprOrSpread>>(v) || !keeps_method<ExprOrSpread>(v) || !keeps_method<CallExpr>(v)) return none;
  return &*first.expr;
}
// The calls whose first argument went on in place, outermost first, each with that argument's
// expression (the next call, held as the Expr its leave hook is for). Few walks meet more
// than one (f(g(x))): two stay inline, so the loop's frame stays small.
template <typename C, typename E>
class ArgCalls {
 public:
  void push(C* call, E* arg) {
    if (size_ < kInline) inline_[size_] = {call, arg};
    else more_.push_back({call, arg});
    ++size_;
  }
  std::size_t size() const { return size_; }
  std::pair<C*, E*> at(std::size_t i) const { return i < kInline ? inline_[i] : more_[i - kInline]; }

 private:
  static constexpr std::size_t kInline = 2;
  std::pair<C*, E*> inline_[kInline];
  std::vector<std::pair<C*, E*>> more_;
  std::size_t size_ = 0;
};

// The walk of call `c` after its first argument: the other arguments, then the type arguments.
template <typename I, typename C>
void args_after_first(I& v, C& c) {
  for (std::size_t i = 1; i < c.args.size(); ++i) step_field(v, c.args[i]);
  step_field(v, c.type_args);
}

// The first argument of call link `link` when the chain walk goes on into it in place: an
// expression that goes on as a link itself (a comparison whose left operand is a call of its
// own, as a runtime type test makes of a < b instanceof C < d ...), spread-free, where `v`
// keeps the default methods of an argument list and an argument, whose calls would only walk on.
template <typename I, typename E>
[[gnu::always_inline]] inline E* first_arg_link(I& v, E& link) {
  auto* c = link.template get_if<CallExpr>();
  if (!c || c->args.empty()) return nullptr;
  auto& first = c->args.front();
  if (first.spread || !first.expr || !continues(v, *first.expr)) return nullptr;
  if (!keeps_method<List<ExprOrSpread>>(v) || !keeps_method<ExprOrSpread>(v)) return nullptr;
  return &*first.expr;
}

// The links of the spines being walked, from the top down, each marked once the walk went on
// into its first argument in place (its other arguments then wait for that argument's spine);
// short spines stay in the inline slots.
template <typename N>
class Spine {
 public:
  struct Link {
    N* node;
    bool in_first_arg;
  };
  void push(N* n) {
    if (size_ < kInline) inline_[size_] = {n, false};
    else more_.push_back({n, false});
    ++size_;
  }
  void pop() {
    --size_;
    if (size_ >= kInline) more_.pop_back();
  }
  void clear() {
    size_ = 0;
    more_.clear();
  }
  size_t size() const { return size_; }
  Link& back() { return size_ <= kInline ? inline_[size_ - 1] : more_.back(); }

 private:
  static constexpr size_t kInline = 16;
  Link inline_[kInline];
  std::vector<Link> more_;
  size_t size_ = 0;
};

// The walk of an expression (statement) whose enter hook has run: its children, then its
// leave hook. Defined with the single-child chains below.
template <typename I, typename E>
inline void iterate_tails(I& v, E& start, bool hooks_on_start);

// One loop for the chain walk of all three interfaces, from the children walk of `start`.
// Each link below the top is an Expr of its own, whose default method the loop stands in for:
// the enter hook before the link's fields, the leave hook after them. The right operand of a
// BinExpr at the top, when it is a BinExpr, becomes the next top instead; its leave hook waits
// until the whole walk is done, as its call would have. So does the first argument of a call at
// the top, when it is a call, with the rest of the outer call's walk after it.
template <typename I, typename N>
void iterate_head_chain(I& v, N& start) {
  using E = std::conditional_t<std::is_const_v<N>, const Expr, Expr>;
  using B = std::conditional_t<std::is_const_v<N>, const BinExpr, BinExpr>;
  using C = std::conditional_t<std::is_const_v<N>, const CallExpr, CallExpr>;
  // Tops go on through right operands from a BinExpr, through first arguments from a call.
  constexpr bool kRightTops = std::is_same_v<std::remove_const_t<N>, BinExpr>;
  constexpr bool kArgTops = std::is_same_v<std::remove_const_t<N>, CallExpr>;
  const bool enters = hooked<Hook::EnterExpr>(v);
  const bool leaves = hooked<Hook::LeaveExpr>(v);
  Spine<E> links;
  PendingLeaves<E> right_tops;
  struct NoArgCalls {};
  std::conditional_t<kArgTops, ArgCalls<C, E>, NoArgCalls> arg_calls;
  // What goes on from a top: the BinExpr of its right operand, or the call of its first
  // argument.
  using Next = std::conditional_t<kArgTops, C*, B*>;
  // One spine, from its top down to the innermost operand and back up; returns what goes on
  // from the top, if anything does.
  auto spine = [&](auto& top) -> Next {
    using T = std::remove_const_t<std::remove_reference_t<decltype(top)>>;
    E* head = head_down(v, top);
    if (!head) return nullptr;
    links.clear();
    // Down a spine from `cur`, as the call of its method would walk it up to its innermost
    // operand: the links' enter hooks and fields before their heads.
    auto descend = [&](E* cur) {
      while (cur) {
        if (enters) hook_enter(v, *cur);
        if (!continues(v, *cur)) {
          // The innermost operand, walked as the call of its method would walk it.
          if (enters) {
            iterate_tails(v, *cur, false);
            hook_leave(v, *cur);
          } else {
            step_field(v, *cur);
          }
          break;
        }
        E* next = kLinkDowns<I, E>[static_cast<unsigned>(cur->kind())](v, *cur);
        if (!next) {
          // Walked whole: the spine ends at it.
          if (leaves) hook_leave(v, *cur);
          break;
        }
        links.push(cur);
        cur = next;
      }
    };
    descend(head);
    // Back up, innermost link first. A call whose first argument goes on as a spine of its
    // own walks that spine here, its other arguments once the spine is done.
    while (links.size() > 0) {
      auto& entry = links.back();
      E& link = *entry.node;
      if (entry.in_first_arg) {
        links.pop();
        args_after_first(v, link.template as<CallExpr>());
      } else if (E* first = first_arg_link(v, link)) {
        entry.in_first_arg = true;
        descend(first);
        continue;
      } else {
        links.pop();
        kLinkUps<I, E>[static_cast<unsigned>(link.kind())](v, link);
      }
      if (leaves) hook_leave(v, link);
    }
    if constexpr (std::is_same_v<T, CallExpr>) {
      if (E* first = first_arg_call(v, top)) {
        if (enters) {
          hook_enter(v, *first);
          if (!first->template is<CallExpr>()) {
            iterate_tails(v, *first, false);
            hook_leave(v, *first);
            args_after_first(v, top);
            return nullptr;
          }
        }
        arg_calls.push(&top, first);
        return &first->template as<CallExpr>();
      }
    }
    if constexpr (!std::is_same_v<T, BinExpr>) {
      head_up(v, top);
      return nullptr;
    } else {
      auto& right = top.right;
      if (!right || !keeps_method<BinExpr>(v) || (!enters && !right->template is<BinExpr>())) {
        step_field(v, right);
        return nullptr;
      }
      if (enters) {
        hook_enter(v, *right);
        if (!right->template is<BinExpr>()) {
          iterate_tails(v, *right, false);
          hook_leave(v, *right);
          return nullptr;
        }
      }
      if (leaves && leave_wanted(v, *right)) right_tops.push(&*right);
      return &right->template as<BinExpr>();
    }
  };
  if constexpr (kRightTops) {
    for (B* top = spine(start); top;) top = spine(*top);
    right_tops.run(v);
  } else if constexpr (kArgTops) {
    for (C* top = spine(start); top;) top = spine(*top);
    // The calls end their walks, innermost first.
    for (std::size_t i = arg_calls.size(); i-- > 0;) {
      const auto [call, arg] = arg_calls.at(i);
      if (leaves) hook_leave(v, *arg);
      args_after_first(v, *call);
    }
  } else {
    spine(start);
  }
}

// Whether the chain loop is worth its setup for `top`: a link whose head is no link of its own
// (most are: a < b, x.y, f(x)) gets from the loop, when no enter hook on expressions runs,
// exactly the field-by-field walk below, which costs less.
template <typename I, typename N>
[[gnu::always_inline]] inline bool needs_chain_loop(I& v, N& top) {
  using T = std::remove_const_t<N>;
  if (!keeps<Expr>(v)) return false;
  if constexpr (std::is_same_v<T, BinExpr>) {
    if (hooked<Hook::EnterExpr>(v)) return true;
    return (top.left && continues(v, *top.left)) || (top.right && top.right->template is<BinExpr>());
  } else if constexpr (std::is_same_v<T, CallExpr>) {
    const auto* callee = top.callee.template get_if<Box<Expr>>();
    return (callee && *callee && continues(v, **callee)) || first_arg_call(v, top);
  } else if constexpr (std::is_same_v<T, OptChainExpr>) {
    if (!top.base) return false;
    if (const auto* m = top.base->template get_if<MemberExpr>()) return m->obj && continues(v, *m->obj);
    const auto& c = top.base->template as<OptCall>();
    return c.callee && continues(v, *c.callee);
  } else {
    const auto& head = top.*kHead<T>;
    return head && continues(v, *head);
  }
}

template <typename V, typename N>
void walk_head_chain(V& v, N& top) {
  if (needs_chain_loop(v, top)) iterate_head_chain(v, top);
  else NodeTraits<std::remove_const_t<N>>::for_each_field(top, [&](auto, auto& field) { walk_field(v, field); });
}

// The default fold of an Expr and of a link moves the node out and back unchanged apart from
// its folded fields, so the chain is folded in place.
template <typename N>
void fold_head_chain(Fold& v, N& top) {
  if (needs_chain_loop(v, top)) iterate_head_chain(v, top);
  else NodeTraits<N>::for_each_field(top, [&](auto, auto& field) { fold_field(v, field); });
}

// ---- single-child chains
// Where the last child a node's walk visits is an expression (or a statement) of its own, a
// visitor that keeps the default methods of Expr (Stmt) and of the node's kind loses nothing
// when the walk goes on with that child in the same activation instead of a nested call: the
// calls it sees are the same, in the same order. So !!!!x, (((x))), a = b = c, a ? b : c ? d
// : e, else-if chains and nested loop bodies take no stack per link.

// The field that a kind's walk visits last, when it holds one child of the kind's own family.
// It must be the last walked field of the kind (the chain walk tests compare both walks).
template <typename T>
constexpr auto kTail = nullptr;
template <> constexpr auto kTail<UnaryExpr> = &UnaryExpr::arg;
template <> constexpr auto kTail<UpdateExpr> = &UpdateExpr::arg;
template <> constexpr auto kTail<AssignExpr> = &AssignExpr::right;
template <> constexpr auto kTail<CondExpr> = &CondExpr::alt;
template <> constexpr auto kTail<AwaitExpr> = &AwaitExpr::arg;
template <> constexpr auto kTail<ParenExpr> = &ParenExpr::expr;
template <> constexpr auto kTail<TsConstAssertion> = &TsConstAssertion::expr;
template <> constexpr auto kTail<TsNonNullExpr> = &TsNonNullExpr::expr;
template <> constexpr auto kTail<YieldExpr> = &YieldExpr::arg;
template <> constexpr auto kTail<IfStmt> = &IfStmt::alt;
template <> constexpr auto kTail<LabeledStmt> = &LabeledStmt::body;
template <> constexpr auto kTail<WithStmt> = &WithStmt::body;
template <> constexpr auto kTail<WhileStmt> = &WhileStmt::body;
template <> constexpr auto kTail<DoWhileStmt> = &DoWhileStmt::body;
template <> constexpr auto kTail<ForStmt> = &ForStmt::body;
template <> constexpr auto kTail<ForInStmt> = &ForInStmt::body;
template <> constexpr auto kTail<ForOfStmt> = &ForOfStmt::body;

// The child in a tail field (a box, or an optional box), or null when it is absent (or the
// box is a moved-from one).
template <typename B>
auto* tail_child(B& box) {
  if constexpr (is_optional<std::remove_const_t<B>>::value) {
    return box && *box ? &**box : nullptr;
  } else {
    return box ? &*box : nullptr;
  }
}
template <typename B>
bool null_box(B& box) {
  if constexpr (is_optional<std::remove_const_t<B>>::value) return box && !*box;
  else return !box;
}

// Whether kind P continues in place inside a walk of family T: an if expression (an IfStmt
// inside an Expr) ends in a statement, and is walked by a nested call.
template <typename P, typename T>
concept TailIn = !std::is_same_v<decltype(kTail<P>), const std::nullptr_t> &&
                 std::is_same_v<std::remove_cvref_t<decltype(*tail_child(std::declval<P&>().*kTail<P>))>, T>;

// Calls f on every walked field of `n` but its tail, in walk order, and returns the tail child.
template <typename P, typename F>
auto* walk_all_but_tail(P& n, F&& f) {
  using T = std::remove_const_t<P>;
  NodeTraits<T>::for_each_field(n, [&](auto tag, auto& field) {
    if constexpr (!std::is_same_v<decltype(tag), Field<kTail<T>>>) f(field);
  });
  auto& tail = n.*kTail<T>;
  auto* child = tail_child(tail);
  if (!child && null_box(tail)) [[unlikely]] f(tail);  // the field walk notes the broken tree
  return child;
}

template <typename V, typename N>
void walk_children(V& v, N& n);

// The walk of an enum node's payload (VisitMut, Visit): as walk_field walks it, but a node
// whose method the visitor keeps is walked here, its level counted and guarded as the call's
// would be, without the call. Every node's walk passes here once for each enum it is the
// payload of, so this saves a call and a frame per node, in one function per payload type.
template <typename I, typename P>
[[gnu::always_inline]] inline void walk_payload_node(I& v, P& p) {
  using U = std::remove_const_t<P>;
  if constexpr (is_box<U>::value) {
    if (!p) [[unlikely]] {
      v.walk_state.null_box = true;
      return;
    }
    walk_payload_node(v, *p);
  } else if constexpr (NodeTraits<U>::is_struct && kMethodBit<U> >= 0) {
    if (skip_call(v, p)) return;
    WalkState& s = v.walk_state;
    if (!s.methods->has(kMethodBit<U>)) return call_method(v, p);
    if (++s.depth >= s.check_at) [[unlikely]] return call_checked(v, p);
    walk_children(v, p);
    --s.depth;
  } else {
    walk_field(v, p);
  }
}

// The walk of one link of a tail chain whose live payload is P: all of the payload, or all
// but a tail child that the visitor keeps the default walk of, which it returns to be walked
// in place of a nested call. One function per payload, found by the link's kind in a table
// (kTailSteps), so a link costs one indirect call and no switch over the variants.
template <typename I, typename E, typename P>
E* tail_step(I& v, E& cur) {
  using T = std::remove_const_t<E>;
  auto& payload = cur.template as<P>();
  auto visit = [&](auto& field) { step_field(v, field); };
  if constexpr (HasWalkOrder<T>) {
    if constexpr (!WalkOrder<T>::template kEnters<P>) return nullptr;
  }
  if constexpr (TailIn<P, T>) {
    if (keeps<T>(v) && keeps<P>(v)) return walk_all_but_tail(payload, visit);
  } else if constexpr (is_box<P>::value) {
    // A payload held through a box (a counted for loop) continues the chain as held inline.
    using Q = typename P::element_type;
    if constexpr (TailIn<Q, T>) {
      if (payload && keeps<T>(v) && keeps<Q>(v)) return walk_all_but_tail(*payload, visit);
    }
  }
  if constexpr (std::is_same_v<I, Fold>) fold_field(v, payload);
  else walk_payload_node(v, payload);
  return nullptr;
}
template <typename I, typename E, typename... P>
constexpr auto tail_steps(TypeList<void, P...>) {
  return std::array<E* (*)(I&, E&), sizeof...(P)>{&tail_step<I, E, P>...};
}
template <typename I, typename E>
inline constexpr auto kTailSteps = tail_steps<I, E>(typename std::remove_const_t<E>::Payloads{});

template <typename I, typename E>
[[gnu::always_inline]] inline E* walk_tail_link(I& v, E& cur) {
  return kTailSteps<I, E>[static_cast<unsigned>(cur.kind())](v, cur);
}

// The walk of iterate_tails for a visitor with no hook on the family: the same calls, with no
// leave hooks to hold back. Inline in a default method's call (the walk of every expression
// and statement) and in a statement's children walk; out of line in an expression's children
// walk, which a pass overriding the expression method calls for every expression, and whose
// entry it would make heavier.
template <typename I, typename E>
[[gnu::always_inline]] inline void iterate_tails_plain_inline(I& v, E& start) {
  for (E* cur = &start; cur;) cur = walk_tail_link(v, *cur);
}
template <typename I, typename E>
[[gnu::noinline]] void iterate_tails_plain(I& v, E& start) {
  iterate_tails_plain_inline(v, start);
}

// The walk of iterate_tails for a visitor with a hook on the family, from the second link of
// a chain on, out of line so that the walk of a single link keeps a small frame: `start` is
// the first link, walked already but for its leave hook (with hooks_on_start), and `next` the
// tail child its walk left to be walked in place.
template <typename I, typename E>
[[gnu::noinline]] void iterate_tail_chain_hooked(I& v, E& start, E& next, bool hooks_on_start) {
  using T = std::remove_const_t<E>;
  const bool leaves = leaves_hooked<I, T>(v);
  PendingLeaves<E> pending;
  // A link's kind cannot change while its own tail is walked (the tail lives in it), so a
  // link whose kind the hook does not want now is not held for later.
  if (leaves && hooks_on_start && leave_wanted(v, start)) pending.push(&start);
  hook_enter(v, next);
  for (E* cur = &next; cur;) {
    E* after = walk_tail_link(v, *cur);
    if (leaves) {
      if (!after) hook_leave(v, *cur);
      else if (leave_wanted(v, *cur)) pending.push(cur);
    }
    if (after) hook_enter(v, *after);
    cur = after;
  }
  pending.run(v);
}

// The walk of iterate_tails for a visitor with a hook on the family. Most nodes are one link
// (their enter hook, their walk, their leave hook): a kind without a tail child, or one whose
// tail the visitor walks by a nested call. Only a walk that leaves a tail child to be walked
// in place goes on as a chain, with the chain's bookkeeping. The kind of `start` is read after
// its enter hook, which may have replaced it.
template <typename I, typename E>
[[gnu::noinline]] void iterate_tails_hooked(I& v, E& start, bool hooks_on_start) {
  if (hooks_on_start) hook_enter(v, start);
  if (E* next = walk_tail_link(v, start)) return iterate_tail_chain_hooked(v, start, *next, hooks_on_start);
  if (hooks_on_start) hook_leave(v, start);
}

// Walks an Expr or a Stmt, each field through the visitor (a nested call). With
// hooks_on_start the walk is the default method of `start` (its enter and leave hooks run
// around it); without, it is the walk of its children only. A tail child taken over in place
// has its hooks run here, the leave hooks innermost first once the chain is done.
template <typename I, typename E>
[[gnu::always_inline]] inline void iterate_tails(I& v, E& start, bool hooks_on_start) {
  using T = std::remove_const_t<E>;
  bool hooks;
  if constexpr (std::is_same_v<T, Expr>) hooks = hooked<Hook::EnterExpr>(v) || hooked<Hook::LeaveExpr>(v);
  else hooks = hooked<Hook::EnterStmt>(v) || hooked<Hook::LeaveStmt>(v);
  if (hooks) iterate_tails_hooked(v, start, hooks_on_start);
  else if (hooks_on_start || std::is_same_v<T, Stmt>) iterate_tails_plain_inline(v, start);
  else iterate_tails_plain(v, start);
}

// The default method of an expression (statement) whose kind no hook wants, as iterate_tails
// walks it with its hooks: nothing to call around it, so it is walked here as one link, and a
// tail child it leaves to be walked in place goes on as the start of a chain of its own (its
// enter hook first): the chain's leave hooks run when that chain ends, as they would have at
// the end of the whole chain, which holds no hook of this node.
template <typename I, typename E>
[[gnu::always_inline]] inline void walk_unwanted_kind(I& v, E& n) {
  using T = std::remove_const_t<E>;
  bool hooks;
  if constexpr (std::is_same_v<T, Expr>) hooks = hooked<Hook::EnterExpr>(v) || hooked<Hook::LeaveExpr>(v);
  else hooks = hooked<Hook::EnterStmt>(v) || hooked<Hook::LeaveStmt>(v);
  if (!hooks) return iterate_tails_plain_inline(v, n);
  if (E* next = walk_tail_link(v, n)) iterate_tails_hooked(v, *next, true);
}

// Whether the children walk of enum node `n` would call nothing: its payload's walk reaches
// only kept defaults, and no guard could stop inside it (the bound of the enum's leaf variants).
// Tested by the children-walk entries, which passes call for every node of a kind they
// override (an identifier or a literal, mostly); a default method's call of such a node is
// left out at its call site already.
template <typename V, typename T>
[[gnu::always_inline]] inline bool leaf_children(V& v, const T& n) {
  if constexpr (NodeTraits<T>::is_enum && kEnumLeafDepth<T> > 0) {
    const WalkState& s = v.walk_state;
    return (s.kind_skips->leaves[kEnumSlot<T>] >> static_cast<unsigned>(n.kind()) & 1u) &&
           s.depth + kEnumLeafDepth<T> < s.depth_limit;
  } else {
    return false;
  }
}

// The walk of an enum node's live payload, one function per payload found by the node's kind.
template <typename V, typename N, typename P>
void payload_step(V& v, N& n) {
  walk_payload_node(v, n.template as<P>());
}
template <typename V, typename N, typename... P>
constexpr auto payload_steps(TypeList<void, P...>) {
  return std::array<void (*)(V&, N&), sizeof...(P)>{&payload_step<V, N, P>...};
}
template <typename V, typename N>
inline constexpr auto kPayloadSteps = payload_steps<V, N>(typename std::remove_const_t<N>::Payloads{});
template <typename V, typename N>
[[gnu::always_inline]] inline void walk_payload(V& v, N& n) {
  kPayloadSteps<V, N>[static_cast<unsigned>(n.kind())](v, n);
}

// ---- default walk of a node or container
// The lists whose elements are large enough, and met often enough, for the walk to fetch the
// memory of the next element's subtree while it walks the current one (ast/fetch_ahead.h):
// a tree larger than the caches is then walked at close to the speed of one that fits.
// This thread's fetched range, kept in the walks' per-thread block: a walk takes it once per
// list.
FetchedRange& fetched_range();
template <typename T>
inline constexpr bool kFetchesAhead = std::is_same_v<T, List<Stmt>> || std::is_same_v<T, List<ModuleItem>> ||
                                      std::is_same_v<T, List<ClassMember>>;

template <typename V, typename N>
void walk_children(V& v, N& n) {
  using T = std::remove_const_t<N>;
  if constexpr (kFetchesAhead<T>) {
    const std::size_t count = n.size();
    if (count == 0) return;
    ListFetch<T> fetch(fetched_range(), n);
    for (std::size_t i = 0; i < count; ++i) {
      fetch.before(i);
      walk_field(v, n[i]);
    }
  } else if constexpr (is_vector<T>::value) {
    for (auto& e : n) {
      if constexpr (is_optional<typename T::value_type>::value) {
        if (e) walk_field(v, *e);  // holes are skipped
      } else {
        walk_field(v, e);
      }
    }
  } else if constexpr (is_optional<T>::value) {
    if (n) walk_field(v, *n);
  } else if constexpr (std::is_same_v<T, Expr> || std::is_same_v<T, Stmt>) {
    iterate_tails(v, n, false);
  } else if constexpr (HasWalkOrder<T>) {
    WalkOrder<T>::walk(n, [&](auto& field) { walk_field(v, field); });
  } else if constexpr (NodeTraits<T>::is_enum) {
    walk_payload(v, n);
  } else if constexpr (kHasHead<T>) {
    walk_head_chain(v, n);
  } else {
    NodeTraits<T>::for_each_field(n, [&](auto, auto& field) { walk_field(v, field); });
  }
}

template <typename N>
N fold_children(Fold& v, N n) {
  if constexpr (is_vector<N>::value) {
    for (auto& e : n) {
      if constexpr (is_optional<typename N::value_type>::value) {
        if (e) fold_field(v, *e);
      } else {
        fold_field(v, e);
      }
    }
  } else if constexpr (is_optional<N>::value) {
    if (n) fold_field(v, *n);
  } else if constexpr (std::is_same_v<N, Expr> || std::is_same_v<N, Stmt>) {
    // The default folds move each node out and back: the chain is folded in place.
    iterate_tails(v, n, false);
  } else if constexpr (HasWalkOrder<N>) {
    WalkOrder<N>::walk(n, [&](auto& field) { fold_field(v, field); });
  } else if constexpr (NodeTraits<N>::is_enum) {
    n.visit([&](auto& payload) { fold_field(v, payload); });
  } else if constexpr (kHasHead<N>) {
    fold_head_chain(v, n);
  } else {
    NodeTraits<N>::for_each_field(n, [&](auto, auto& field) { fold_field(v, field); });
  }
  return n;
}

}  // namespace walk_detail
}  // namespace zek::visit

namespace zek::visit {
namespace walk_detail {

// The default method of a node: its children; for an expression or a statement, with its
// enter and leave hooks around them.
template <typename V, typename N>
[[gnu::always_inline]] inline void walk_method(V& v, N& n) {
  using T = std::remove_const_t<N>;
  if constexpr (std::is_same_v<T, Expr> || std::is_same_v<T, Stmt>) {
    iterate_tails(v, n, true);
  } else {
    walk_children(v, n);
  }
}

}  // namespace walk_detail
}  // namespace zek::visit
