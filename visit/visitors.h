#pragma once
// The visitor interfaces. VisitMut rewrites in place, Visit reads, Fold returns replacements.
// Each has one virtual method per node kind of the description (ast/nodes.def), one per
// container shape (visit/containers.def) and one for spans. A method's default body walks
// the node's children (visit_mut_children_with and its twins); a pass overrides only the
// methods it cares about and calls the children walk itself where it wants to continue.
#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "ast/nodes.h"

namespace zek {
class SourceFileMap;
struct ErrorChain;
}  // namespace zek

namespace zek::visit {

using namespace zek::ast;

// Nested visitor calls a walk makes before it stops descending and reports "too deeply
// nested": a worker thread's stack holds this many with room to spare (long chains are walked
// without nesting). Deep work (common/deep_work.h), on a stack that holds the deepest tree the
// parser accepts, takes kDeepWalkDepth: more than twice the deepest walk of such a tree (4000
// nested classes with a method each take between 40,000 and 60,000 levels), and far less than
// a chain of a million links walked with a level per link, which stops there as anywhere.
inline constexpr std::uint32_t kMaxWalkDepth = 20000;
inline constexpr std::uint32_t kDeepWalkDepth = std::uint32_t(1) << 17;
// The depth limit of a walk made on the calling thread: kMaxWalkDepth, or kDeepWalkDepth in
// deep work.
std::uint32_t walk_depth_limit();
// Every this many levels of nesting the guard also measures the thread's stack.
inline constexpr std::uint32_t kStackCheckEvery = 64;
// The message of a walk stopped by the depth guard.
inline constexpr const char* kTooDeeplyNested = "too deeply nested";

// The place of every visitor method in a visitor's kept-methods table: the span method, the
// four hooks (VisitMut and Visit), then one per node kind and one per container shape.
namespace method_bits {
enum : std::uint16_t {
  span_bit,
  enter_expr_bit,
  leave_expr_bit,
  enter_stmt_bit,
  leave_stmt_bit,
#define ZEK_STRUCT(Name, snake) snake##_bit,
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) snake##_bit,
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#define ZEK_CONTAINER(Type, name) name##_bit,
#include "ast/nodes.def"
#include "visit/containers.def"
#include "ast/nodes_undef.inc"
#undef ZEK_CONTAINER
  count
};
}  // namespace method_bits

// One bit per visitor method (method_bits), set where the visitor keeps the interface's
// default. A table is made once per visitor type, at compile time.
struct KeptMethods {
  static constexpr int kWords = (method_bits::count + 63) / 64;
  std::uint64_t words[kWords] = {};
  constexpr void set(int bit) { words[bit >> 6] |= std::uint64_t(1) << (bit & 63); }
  constexpr bool has(int bit) const { return words[bit >> 6] >> (bit & 63) & 1u; }
};
// The table of a visitor whose type is unknown: every method counts as overridden.
inline constexpr KeptMethods kNoMethodsKept{};

// The place of each node enum in a KindSkips table, in the order of the node description.
namespace enum_slots {
enum : std::uint16_t {
#define ZEK_STRUCT(Name, snake)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) snake##_slot,
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"
  count
};
}  // namespace enum_slots

// Per node enum, one bit per variant (bit i for variant i): the variants whose call the walks
// may leave out for a visitor, because the enum's method, the hooks and everything the
// payload's walk reaches are kept defaults that could only walk on. Made once per visitor type.
struct KindSkips {
  std::uint64_t kinds[enum_slots::count] = {};
  // Per node enum, the variants whose payload's walk reaches only kept defaults, whatever the
  // enum's own method and the hooks: the children walk of such a node calls nothing.
  std::uint64_t leaves[enum_slots::count] = {};
  // Per node enum, the variants whose nodes the walks may walk without the call of the enum's
  // method: it is a kept default and no hook the visitor overrides wants the kind, so the
  // call would only walk the payload.
  std::uint64_t direct[enum_slots::count] = {};
  // Per node enum, the variants whose payload is a leaf (its walk calls only the span method)
  // with a method the visitor overrides, while it keeps the enum's and no hook it overrides
  // wants the kind: the walks call that override at the enum's call site, counting the levels
  // of both calls. Not in `direct`.
  std::uint64_t leaf_calls[enum_slots::count] = {};
  // The methods the visitor overrides with one that does nothing (the type-level methods of
  // SkipTypes, below): the walks leave out their calls, and the call of a kept optional or
  // list holding only such nodes, where the guard could not have stopped inside them.
  KeptMethods empty;
  bool any_empty = false;
};
// The table of a visitor whose type is unknown: no call is left out.
inline constexpr KindSkips kNoKindSkips{};

// The kinds of Expr (Stmt) whose nodes each hook is called for, one bit per variant.
struct HookKinds {
  std::uint64_t enter_expr = ~std::uint64_t(0);
  std::uint64_t leave_expr = ~std::uint64_t(0);
  std::uint64_t enter_stmt = ~std::uint64_t(0);
  std::uint64_t leave_stmt = ~std::uint64_t(0);
};

// What an enter hook of a node kind tells the walk (see VisitMut): walk the node's children,
// or leave them to be (the visitor's hooks are not called below the node; its leave hook for
// the node still is).
enum class Flow : std::uint8_t { Descend, Skip };

// The node and container types whose enter (leave) hook a VisitMut visitor overrides, one bit
// each in the place of the type's method (method_bits). Made once per visitor type.
struct NodeHooks {
  KeptMethods enters;
  KeptMethods leaves;
};
// The table of a visitor whose type is unknown: every hook counts as overridden (a hook that
// is not does nothing, so calling it is safe).
constexpr NodeHooks every_node_hook() {
  NodeHooks h;
  for (int bit = 0; bit < method_bits::count; ++bit) {
    h.enters.set(bit);
    h.leaves.set(bit);
  }
  return h;
}
inline constexpr NodeHooks kEveryNodeHook = every_node_hook();

// What the walks keep per visitor: which default methods it keeps (found from its type by
// the typed entry operations below, so that chains are walked in one activation), and the
// depth guard. A copy starts afresh and finds the defaults of its own type again.
class WalkState {
 public:
  WalkState() = default;
  WalkState(const WalkState&) {}
  WalkState& operator=(const WalkState&) { return *this; }
  // One bit per tracked method (visit/walk_impl.h) and kFound once known; 0 while unknown,
  // which the walks take as "every method overridden": always correct, never iterative.
  std::uint32_t kept = 0;
  // Every method the visitor keeps (set with `kept`): the walks skip the calls of a kept
  // method that would do nothing but walk on, as far as nothing it reaches is overridden.
  const KeptMethods* methods = &kNoMethodsKept;
  // The variants of each node enum whose calls the walks leave out (set with `kept`).
  const KindSkips* kind_skips = &kNoKindSkips;
  // The kinds each hook wants (set with `kept`; every kind while unknown).
  HookKinds hook_kinds;
  // The node hooks the visitor overrides (set with `kept`; all while unknown).
  const NodeHooks* node_hooks = &kEveryNodeHook;
  // Visitor methods the walks have entered and not yet left.
  std::uint32_t depth = 0;
  // The deepest nesting the walk may still enter: walk_depth_limit(), or 0 once the walk has
  // stopped. The walks leave a call out only where it would not have reached this.
  std::uint32_t depth_limit = walk_depth_limit();
  // The depth at which a call next takes the guard's slow path: the next multiple of
  // kStackCheckEvery (where the stack is measured), or depth_limit if that comes first, so
  // that the inline check of every call is one comparison.
  std::uint32_t check_at = kStackCheckEvery;
  // The walk met a nesting deeper than the guard allows and skipped what lay below it.
  bool too_deep = false;
  // The walk met a moved-from (null) box, which it skipped: a pass left the tree broken.
  bool null_box = false;
};

// Whether a walk on this thread stopped at the depth guard since the last call; clears it.
// The pass chain asks after each pass, so a guard tripped in a nested visitor is seen too.
bool take_walk_too_deep();
// Where the last walk on this thread that stopped at the guard stopped: the start of the first
// node it left unwalked that has a place in the source (none when no such node had one). It
// stays until a stop after take_walk_too_deep records afresh, so that the caller that turns
// the stop into an error can name it.
SourcePos walk_stop_place();
// The error of a stop at `at`: "too deeply nested", with the place in `files` as
// " (at file:line:column)" when it is known.
std::string too_deeply_nested_at(SourcePos at, const SourceFileMap* files);
// The entries of `e` that are the bare error of a walk's stop ("too deeply nested", as the
// pass chain gives it) name the place of the last stop on this thread.
void name_walk_stop(ErrorChain& e, const SourceFileMap* files);

// Whether the walks of a visitor with state `s` take `e`, met as the head of a link of a chain
// (a member access's object, an operand on the left, a callee...), in place in the chain's
// loop (visit/walk_impl.h, "access and operator chains"): its kind has a head and the visitor
// keeps the default method of the kind. For a pass's own walk that stands for the generic one.
bool walks_link_in_place(const WalkState& s, const Expr& e);

class VisitMut {
 public:
  virtual ~VisitMut() = default;
  WalkState walk_state;
  bool walk_too_deep() const { return walk_state.too_deep; }
  virtual void visit_mut_span(SourceSpan& n);
  // Hooks around every expression and statement that a default method walks. A pass that
  // rewrites expressions or statements overrides these instead of visit_mut_expr and
  // visit_mut_stmt, and so keeps the single-activation walk of long chains. enter_* runs
  // before the node's children are walked (a replacement made there is walked), leave_*
  // after them (a replacement made there is not walked again). An override of
  // visit_mut_expr (visit_mut_stmt) takes the place of the hooks for the nodes it handles.
  virtual void enter_expr(Expr&) {}
  virtual void leave_expr(Expr&) {}
  virtual void enter_stmt(Stmt&) {}
  virtual void leave_stmt(Stmt&) {}
  // Hooks around every other node and container that a default method walks: enter_<kind>
  // runs before the node's children are walked and says whether they are (Flow::Skip: they are
  // not, and no hook of the visitor runs below the node), leave_<kind> after them, whether they
  // were walked or not. A pass shaped "work; walk the children; work" overrides the pair
  // instead of the node's method, and can then share its walk with other passes
  // (visit/hook_group.h). An override of visit_mut_<kind> takes the place of both hooks for the
  // nodes it handles; its call of the default method runs them.
#define ZEK_EACH_HOOK(Name, snake)                           \
  virtual Flow enter_##snake(Name&) { return Flow::Descend; } \
  virtual void leave_##snake(Name&) {}
#include "visit/each_hook.inc"
#define ZEK_STRUCT(Name, snake) virtual void visit_mut_##snake(Name& n);
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) virtual void visit_mut_##snake(Name& n);
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#define ZEK_CONTAINER(Type, name) virtual void visit_mut_##name(Type& n);
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_ENUM
#undef ZEK_CONTAINER
};

class Visit {
 public:
  virtual ~Visit() = default;
  WalkState walk_state;
  bool walk_too_deep() const { return walk_state.too_deep; }
  virtual void visit_span(const SourceSpan& n);
  // Hooks around every expression and statement that a default method walks, as VisitMut's:
  // a reader that looks at expressions or statements of some kinds on the way in or out
  // overrides these instead of visit_expr and visit_stmt (or the methods of chain links: a
  // member access, a call...), and so keeps the single-activation walk of long chains.
  virtual void enter_expr(const Expr&) {}
  virtual void leave_expr(const Expr&) {}
  virtual void enter_stmt(const Stmt&) {}
  virtual void leave_stmt(const Stmt&) {}
#define ZEK_STRUCT(Name, snake) virtual void visit_##snake(const Name& n);
#define ZEK_ENUM(Name, snake) virtual void visit_##snake(const Name& n);
#define ZEK_CONTAINER(Type, name) virtual void visit_##name(const Type& n);
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_ENUM
#undef ZEK_CONTAINER
};

class Fold {
 public:
  virtual ~Fold() = default;
  WalkState walk_state;
  bool walk_too_deep() const { return walk_state.too_deep; }
  virtual SourceSpan fold_span(SourceSpan n);
#define ZEK_STRUCT(Name, snake) virtual Name fold_##snake(Name n);
#define ZEK_ENUM(Name, snake) virtual Name fold_##snake(Name n);
#define ZEK_CONTAINER(Type, name) virtual Type fold_##name(Type n);
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_ENUM
#undef ZEK_CONTAINER
};

// Entry operations: *_with calls the visitor's method for the node's own type;
// *_children_with runs that type's default walk. They are found by the node's type, not by
// overload resolution over every node type (which costs each call site a conversion check per
// node type): WalkEntry<N> holds the operations of N.
template <typename N>
struct WalkEntry;
#define ZEK_EACH_METHOD(Name, snake)                                \
  template <>                                                       \
  struct WalkEntry<Name> {                                          \
    static void visit_mut_with(Name& n, VisitMut& v);               \
    static void visit_mut_children_with(Name& n, VisitMut& v);      \
    static void visit_with(const Name& n, Visit& v);                \
    static void visit_children_with(const Name& n, Visit& v);       \
    static Name fold_with(Name n, Fold& v);                         \
    static Name fold_children_with(Name n, Fold& v);                \
  };
#include "visit/each_method.inc"

// The methods whose defaults the walks look up, and the hooks; the bit of each is its place
// in this list. A visitor that keeps the default of a method here lets the walks go on in the
// same activation where the method would only have walked its node.
#define ZEK_WALK_TRACKED(X)                                                                 \
  X(Expr, expr) X(Stmt, stmt) X(BinExpr, bin_expr) X(UnaryExpr, unary_expr)                 \
  X(UpdateExpr, update_expr) X(AssignExpr, assign_expr) X(CondExpr, cond_expr)              \
  X(AwaitExpr, await_expr) X(ParenExpr, paren_expr) X(TsConstAssertion, ts_const_assertion) \
  X(TsNonNullExpr, ts_non_null_expr) X(YieldExpr, yield_expr) X(IfStmt, if_stmt)            \
  X(LabeledStmt, labeled_stmt) X(WithStmt, with_stmt) X(WhileStmt, while_stmt)              \
  X(DoWhileStmt, do_while_stmt) X(ForStmt, for_stmt) X(ForInStmt, for_in_stmt)              \
  X(ForOfStmt, for_of_stmt)
inline constexpr std::uint32_t kWalkFound = 1u << 31;
inline constexpr int kHookBit = 20;  // enter_expr, leave_expr, enter_stmt, leave_stmt follow

// The node hooks that VisitMut visitor type V overrides, read from the types of its members as
// the kept defaults are (below); none for the other interfaces.
template <typename V>
constexpr NodeHooks node_hooks_of() {
  NodeHooks h;
  if constexpr (std::derived_from<V, VisitMut>) {
#define ZEK_EACH_HOOK(Name, snake)                                                                              \
  if (!std::is_same_v<decltype(&V::enter_##snake), Flow (VisitMut::*)(Name&)>) h.enters.set(method_bits::snake##_bit); \
  if (!std::is_same_v<decltype(&V::leave_##snake), void (VisitMut::*)(Name&)>) h.leaves.set(method_bits::snake##_bit);
#include "visit/each_hook.inc"
  }
  return h;
}
template <typename V>
inline constexpr NodeHooks kNodeHooks = node_hooks_of<V>();

// The kept-defaults bits of visitor type V, read from the types of its members: a method
// that V (or a class between V and the interface) overrides is a member of that class, one
// it keeps is still a member of the interface. Standard C++, and settled at compile time. A
// method whose node hooks V overrides is not kept: it calls them.
template <typename V>
constexpr std::uint32_t kept_defaults() {
  std::uint32_t bits = kWalkFound;
  int i = 0;
  if constexpr (std::derived_from<V, VisitMut>) {
    constexpr const NodeHooks& hooks = kNodeHooks<V>;
#define ZEK_KEEPS(Name, snake)                                                                \
  bits |= std::is_same_v<decltype(&V::visit_mut_##snake), void (VisitMut::*)(Name&)> &&       \
                  !hooks.enters.has(method_bits::snake##_bit) && !hooks.leaves.has(method_bits::snake##_bit) \
              ? 1u << i                                                                       \
              : 0u,                                                                           \
      ++i;
    ZEK_WALK_TRACKED(ZEK_KEEPS)
#undef ZEK_KEEPS
    bits |= std::is_same_v<decltype(&V::enter_expr), void (VisitMut::*)(Expr&)> ? 1u << kHookBit : 0u;
    bits |= std::is_same_v<decltype(&V::leave_expr), void (VisitMut::*)(Expr&)> ? 1u << (kHookBit + 1) : 0u;
    bits |= std::is_same_v<decltype(&V::enter_stmt), void (VisitMut::*)(Stmt&)> ? 1u << (kHookBit + 2) : 0u;
    bits |= std::is_same_v<decltype(&V::leave_stmt), void (VisitMut::*)(Stmt&)> ? 1u << (kHookBit + 3) : 0u;
  } else if constexpr (std::derived_from<V, Visit>) {
#define ZEK_KEEPS(Name, snake) \
  bits |= std::is_same_v<decltype(&V::visit_##snake), void (Visit::*)(const Name&)> ? 1u << i : 0u, ++i;
    ZEK_WALK_TRACKED(ZEK_KEEPS)
#undef ZEK_KEEPS
    bits |= std::is_same_v<decltype(&V::enter_expr), void (Visit::*)(const Expr&)> ? 1u << kHookBit : 0u;
    bits |= std::is_same_v<decltype(&V::leave_expr), void (Visit::*)(const Expr&)> ? 1u << (kHookBit + 1) : 0u;
    bits |= std::is_same_v<decltype(&V::enter_stmt), void (Visit::*)(const Stmt&)> ? 1u << (kHookBit + 2) : 0u;
    bits |= std::is_same_v<decltype(&V::leave_stmt), void (Visit::*)(const Stmt&)> ? 1u << (kHookBit + 3) : 0u;
  } else {
#define ZEK_KEEPS(Name, snake) bits |= std::is_same_v<decltype(&V::fold_##snake), Name (Fold::*)(Name)> ? 1u << i : 0u, ++i;
    ZEK_WALK_TRACKED(ZEK_KEEPS)
#undef ZEK_KEEPS
    bits |= 0xFu << kHookBit;
  }
  return bits;
}

// The kept-methods table of visitor type V (see kept_defaults).
template <typename V>
constexpr KeptMethods kept_methods() {
  KeptMethods k;
  if constexpr (std::derived_from<V, VisitMut>) {
    if (std::is_same_v<decltype(&V::visit_mut_span), void (VisitMut::*)(SourceSpan&)>) k.set(method_bits::span_bit);
    if (std::is_same_v<decltype(&V::enter_expr), void (VisitMut::*)(Expr&)>) k.set(method_bits::enter_expr_bit);
    if (std::is_same_v<decltype(&V::leave_expr), void (VisitMut::*)(Expr&)>) k.set(method_bits::leave_expr_bit);
    if (std::is_same_v<decltype(&V::enter_stmt), void (VisitMut::*)(Stmt&)>) k.set(method_bits::enter_stmt_bit);
    if (std::is_same_v<decltype(&V::leave_stmt), void (VisitMut::*)(Stmt&)>) k.set(method_bits::leave_stmt_bit);
#define ZEK_EACH_METHOD(Name, snake) \
  if (std::is_same_v<decltype(&V::visit_mut_##snake), void (VisitMut::*)(Name&)>) k.set(method_bits::snake##_bit);
#include "visit/each_method.inc"
    constexpr const NodeHooks& hooks = kNodeHooks<V>;
    for (int w = 0; w < KeptMethods::kWords; ++w) k.words[w] &= ~(hooks.enters.words[w] | hooks.leaves.words[w]);
  } else if constexpr (std::derived_from<V, Visit>) {
    if (std::is_same_v<decltype(&V::visit_span), void (Visit::*)(const SourceSpan&)>) k.set(method_bits::span_bit);
    if (std::is_same_v<decltype(&V::enter_expr), void (Visit::*)(const Expr&)>) k.set(method_bits::enter_expr_bit);
    if (std::is_same_v<decltype(&V::leave_expr), void (Visit::*)(const Expr&)>) k.set(method_bits::leave_expr_bit);
    if (std::is_same_v<decltype(&V::enter_stmt), void (Visit::*)(const Stmt&)>) k.set(method_bits::enter_stmt_bit);
    if (std::is_same_v<decltype(&V::leave_stmt), void (Visit::*)(const Stmt&)>) k.set(method_bits::leave_stmt_bit);
#define ZEK_EACH_METHOD(Name, snake) \
  if (std::is_same_v<decltype(&V::visit_##snake), void (Visit::*)(const Name&)>) k.set(method_bits::snake##_bit);
#include "visit/each_method.inc"
  } else {
    if (std::is_same_v<decltype(&V::fold_span), SourceSpan (Fold::*)(SourceSpan)>) k.set(method_bits::span_bit);
    for (int h = method_bits::enter_expr_bit; h <= method_bits::leave_stmt_bit; ++h) k.set(h);
#define ZEK_EACH_METHOD(Name, snake) \
  if (std::is_same_v<decltype(&V::fold_##snake), Name (Fold::*)(Name)>) k.set(method_bits::snake##_bit);
#include "visit/each_method.inc"
  }
  return k;
}
template <typename V>
inline constexpr KeptMethods kKeptMethods = kept_methods<V>();

// ---- hook interest
// A VisitMut pass whose enter_expr (leave_expr, enter_stmt, leave_stmt) acts on a few kinds of
// node only may say which, with a static member of its class:
//   static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CallExpr, MemberExpr>();
// and likewise kLeaveExprKinds, kEnterStmtKinds and kLeaveStmtKinds. A walk that knows the
// visitor's type (the typed entry operations, prime_walk) then calls the hook only for nodes
// whose kind, when the hook is due, is one of those, and leaves out the calls of leaves (an
// identifier, a literal...) that no overridden method or hook wants. A hook without the
// member is called for every node; through the interface every hook is called for every node,
// so a hook must do nothing for the kinds it leaves out.
template <typename E, typename... P>
constexpr std::uint64_t kinds_of() {
  static_assert(sizeof...(P) > 0, "name at least one payload type of the enum");
  return (std::uint64_t(0) | ... | (std::uint64_t(1) << E::template index_of<P>()));
}

// The hook kinds that visitor type V declares (see above).
template <typename V>
constexpr HookKinds hook_kinds_of() {
  HookKinds k;
  if constexpr (requires { V::kEnterExprKinds; }) k.enter_expr = V::kEnterExprKinds;
  if constexpr (requires { V::kLeaveExprKinds; }) k.leave_expr = V::kLeaveExprKinds;
  if constexpr (requires { V::kEnterStmtKinds; }) k.enter_stmt = V::kEnterStmtKinds;
  if constexpr (requires { V::kLeaveStmtKinds; }) k.leave_stmt = V::kLeaveStmtKinds;
  return k;
}

// The kind-skip table of a visitor that keeps `methods` and whose hooks want `hooks`
// (visit/walk_kinds.cpp).
// `empty` holds the methods it overrides with one that does nothing.
KindSkips make_kind_skips(const KeptMethods& methods, const HookKinds& hooks, const KeptMethods& empty);
// The methods of visitor type V that do nothing (defined with SkipTypes below).
template <typename V>
constexpr KeptMethods empty_methods();
// The kind-skip table of visitor type V, made on its first use.
template <typename V>
const KindSkips& kind_skips_of() {
  static const KindSkips table = make_kind_skips(kKeptMethods<V>, hook_kinds_of<V>(), empty_methods<V>());
  return table;
}

// Lets the walks know which defaults `v` keeps, when V is its most derived type (a visitor
// seen through a base class keeps the unknown state, and is walked recursively). The typed
// entry operations below call it; call it yourself before calling a visitor method directly
// on a tree with long chains.
template <typename V>
void prime_walk(V& v) {
  if (v.walk_state.kept == 0 && typeid(v) == typeid(V)) {
    v.walk_state.kept = kept_defaults<V>();
    v.walk_state.methods = &kKeptMethods<V>;
    v.walk_state.hook_kinds = hook_kinds_of<V>();
    v.walk_state.node_hooks = &kNodeHooks<V>;
    v.walk_state.kind_skips = &kind_skips_of<V>();
  }
}

// The entry operations. A visitor of a derived type primes the walk for that type first.
template <typename N, typename V>
  requires std::derived_from<V, VisitMut>
void visit_mut_with(N& n, V& v) {
  if constexpr (!std::same_as<V, VisitMut>) prime_walk(v);
  WalkEntry<N>::visit_mut_with(n, v);
}
template <typename N, typename V>
  requires std::derived_from<V, VisitMut>
void visit_mut_children_with(N& n, V& v) {
  if constexpr (!std::same_as<V, VisitMut>) prime_walk(v);
  WalkEntry<N>::visit_mut_children_with(n, v);
}
template <typename N, typename V>
  requires std::derived_from<V, Visit>
void visit_with(const N& n, V& v) {
  if constexpr (!std::same_as<V, Visit>) prime_walk(v);
  WalkEntry<N>::visit_with(n, v);
}
template <typename N, typename V>
  requires std::derived_from<V, Visit>
void visit_children_with(const N& n, V& v) {
  if constexpr (!std::same_as<V, Visit>) prime_walk(v);
  WalkEntry<N>::visit_children_with(n, v);
}
template <typename N, typename V>
  requires std::derived_from<V, Fold>
N fold_with(N n, V& v) {
  if constexpr (!std::same_as<V, Fold>) prime_walk(v);
  return WalkEntry<N>::fold_with(std::move(n), v);
}
template <typename N, typename V>
  requires std::derived_from<V, Fold>
N fold_children_with(N n, V& v) {
  if constexpr (!std::same_as<V, Fold>) prime_walk(v);
  return WalkEntry<N>::fold_children_with(std::move(n), v);
}

// SkipTypes<Base>: the standard set of empty overrides for passes that never look at
// type-level syntax. Base is VisitMut, Visit or Fold, or a visitor derived from one of them;
// a pass derives from SkipTypes<VisitMut> (or SkipTypes<Visit>, SkipTypes<Fold>) and adds its
// own overrides. No type annotation, type parameter list, type argument list, type, interface
// declaration, type alias declaration, index signature or import-equals reference is entered;
// enums, namespaces, heritage expressions, the expressions inside type assertions and
// constructor parameter properties are still walked.
#define ZEK_SKIPPED_TYPE_NODES(X)                                                   \
  X(TsTypeAnn, ts_type_ann)                                                         \
  X(TsTypeParamDecl, ts_type_param_decl)                                            \
  X(TsTypeParamInstantiation, ts_type_param_instantiation)                          \
  X(TsType, ts_type)                                                                \
  X(TsInterfaceDecl, ts_interface_decl)                                             \
  X(TsTypeAliasDecl, ts_type_alias_decl)                                            \
  X(TsIndexSignature, ts_index_signature)                                           \
  X(TsModuleReference, ts_module_reference)

template <typename Base>
class SkipTypes;

template <typename Base>
  requires std::derived_from<Base, VisitMut>
class SkipTypes<Base> : public Base {
 public:
  using Base::Base;
#define ZEK_SKIP(Name, snake) void visit_mut_##snake(Name&) override {}
  ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP
};

template <typename Base>
  requires std::derived_from<Base, Visit>
class SkipTypes<Base> : public Base {
 public:
  using Base::Base;
#define ZEK_SKIP(Name, snake) void visit_##snake(const Name&) override {}
  ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP
};

template <typename Base>
  requires std::derived_from<Base, Fold>
class SkipTypes<Base> : public Base {
 public:
  using Base::Base;
#define ZEK_SKIP(Name, snake) \
  Name fold_##snake(Name n) override { return n; }
  ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP
};

// The methods of visitor type V that are the empty overrides of SkipTypes: V (or a class
// between V and SkipTypes) does not override them again. Read from the class each method is
// a member of, at compile time.
template <typename M>
struct MemberOwner;
template <typename C, typename R, typename... A>
struct MemberOwner<R (C::*)(A...)> {
  using type = C;
};
template <typename C>
inline constexpr bool kIsSkipTypes = false;
template <typename B>
inline constexpr bool kIsSkipTypes<SkipTypes<B>> = true;

template <typename V>
constexpr KeptMethods empty_methods() {
  KeptMethods k;
  if constexpr (std::derived_from<V, VisitMut>) {
#define ZEK_EMPTY(Name, snake) \
  if (kIsSkipTypes<typename MemberOwner<decltype(&V::visit_mut_##snake)>::type>) k.set(method_bits::snake##_bit);
    ZEK_SKIPPED_TYPE_NODES(ZEK_EMPTY)
#undef ZEK_EMPTY
  } else if constexpr (std::derived_from<V, Visit>) {
#define ZEK_EMPTY(Name, snake) \
  if (kIsSkipTypes<typename MemberOwner<decltype(&V::visit_##snake)>::type>) k.set(method_bits::snake##_bit);
    ZEK_SKIPPED_TYPE_NODES(ZEK_EMPTY)
#undef ZEK_EMPTY
  } else {
#define ZEK_EMPTY(Name, snake) \
  if (kIsSkipTypes<typename MemberOwner<decltype(&V::fold_##snake)>::type>) k.set(method_bits::snake##_bit);
    ZEK_SKIPPED_TYPE_NODES(ZEK_EMPTY)
#undef ZEK_EMPTY
  }
  return k;
}

}  // namespace zek::visit
