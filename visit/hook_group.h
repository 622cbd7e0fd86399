#pragma once
// One walk for several passes made of hooks. A pass whose overrides are all hooks (the node
// hooks enter_<kind> and leave_<kind>, enter_expr, leave_expr, enter_stmt, leave_stmt, and the
// empty type-level methods of SkipTypes) can share its walk: HookGroup walks the tree once and,
// at every node, calls each member's hooks in the order the members were added. The enter
// hooks run in that order before the node's children are walked, the leave hooks in that order
// after them; an expression or statement hook sees the node as the members before it left it
// (its kind read afresh), and a member whose enter hook says Flow::Skip has no hook called
// below that node. A member that skips type-level syntax has no hook called inside it.
//
//   HookGroup group;
//   group.add(first, kHookMemberTables<First>);
//   group.add(second, kHookMemberTables<Second>);
//   group.walk(module.body);
//
// The tree left is the one the members would leave walking one after the other where no
// member's hook reads what a later member changes below it, and no member acts on what an
// earlier member's leave hook makes (it is not walked again). The walk is the generic one,
// depth guard and long chains included, reaching only the nodes some member wants.
#include <cstdint>
#include <memory>
#include <vector>

#include "visit/visitors.h"

namespace zek::visit {

// What the group reads of a member's type.
struct HookMemberTables {
  NodeHooks node_hooks;  // its node hooks
  HookKinds hook_kinds;  // the kinds its expression and statement hooks want (0 where not overridden)
  KeptMethods empty;     // the type-level methods it skips (SkipTypes)
};

// Whether VisitMut pass type P overrides hooks only (see above) and can be a member.
template <typename P>
constexpr bool hook_only() {
  if constexpr (!std::derived_from<P, VisitMut>) {
    return false;
  } else {
    constexpr KeptMethods kept = kKeptMethods<P>;
    constexpr const NodeHooks& hooks = kNodeHooks<P>;
    constexpr KeptMethods empty = empty_methods<P>();
    if (!kept.has(method_bits::span_bit)) return false;
    for (int bit = method_bits::leave_stmt_bit + 1; bit < method_bits::count; ++bit)
      if (!kept.has(bit) && !hooks.enters.has(bit) && !hooks.leaves.has(bit) && !empty.has(bit)) return false;
    return true;
  }
}
template <typename P>
inline constexpr bool kHookOnly = hook_only<P>();

template <typename P>
constexpr HookMemberTables hook_member_tables() {
  static_assert(kHookOnly<P>, "a member of a hook group overrides hooks only");
  constexpr KeptMethods kept = kKeptMethods<P>;
  HookMemberTables t{kNodeHooks<P>, hook_kinds_of<P>(), empty_methods<P>()};
  if (kept.has(method_bits::enter_expr_bit)) t.hook_kinds.enter_expr = 0;
  if (kept.has(method_bits::leave_expr_bit)) t.hook_kinds.leave_expr = 0;
  if (kept.has(method_bits::enter_stmt_bit)) t.hook_kinds.enter_stmt = 0;
  if (kept.has(method_bits::leave_stmt_bit)) t.hook_kinds.leave_stmt = 0;
  return t;
}
template <typename P>
inline constexpr HookMemberTables kHookMemberTables = hook_member_tables<P>();

// What a group's walk reads, made from its members' tables (see hook_group.cpp).
struct HookGroupTables;

class HookGroup final : public VisitMut {
 public:
  // Groups hold at most this many members (one bit each).
  static constexpr int kMaxMembers = 64;

  // Adds `member` (which outlives the walk) with the tables of its type (kHookMemberTables,
  // which outlive the group: the group keeps their address). An internal error beyond
  // kMaxMembers.
  void add(VisitMut& member, const HookMemberTables& tables);
  // Room for `n` members, for a group whose size is known.
  void reserve(size_t n) {
    members_.reserve(n);
    tables_.reserve(n);
  }
  int size() const { return static_cast<int>(members_.size()); }

  // Walks `items` once with every member.
  void walk(List<ModuleItem>& items);

  void enter_expr(Expr& n) override;
  void leave_expr(Expr& n) override;
  void enter_stmt(Stmt& n) override;
  void leave_stmt(Stmt& n) override;
  // The method of every node with hooks of its own: the members' hooks are called here, not
  // through the default method's calls of the group's hooks, which would cost each node two
  // calls more.
#define ZEK_EACH_HOOK(Name, snake) void visit_mut_##snake(Name& n) override;
#include "visit/each_hook.inc"

 private:
  // The walk's tables, from the members' (once, before the first walk), and the walk's state
  // from them.
  void settle();
  void settle_walk();
  // The walk of node `n` at method bit `bit`: the members' enter hooks through `enter`, its
  // children without the members that said Flow::Skip, then the leave hooks through `leave`.
  // A type-level node is walked without the members that skip it.
  template <typename N, typename Enter, typename Leave>
  void hooked_node(int bit, N& n, Enter&& enter, Leave&& leave);
  // The members' hooks of one family at node `n`, in member order, the kind read afresh after
  // each call (a hook may have replaced the node).
  static constexpr int kKinds = 64;
  template <typename N, typename Call>
  void family_hooks(const std::uint64_t (&by_kind)[kKinds], N& n, Call&& call);

  std::vector<VisitMut*> members_;
  std::vector<const HookMemberTables*> tables_;
  // The walk's tables, none until the group is settled. Groups of the same members share them:
  // a group made for one walk copies and clears no table of its own.
  std::shared_ptr<const HookGroupTables> walk_tables_;
  // The members whose hooks are called at this point of the walk.
  std::uint64_t active_ = 0;
};

}  // namespace zek::visit
