#include "visit/hook_group.h"

#include <bit>

#include "common/diagnostics.h"

namespace zek::visit {

void HookGroup::add(VisitMut& member, const HookMemberTables& tables) {
  if (size() == kMaxMembers) internal_error("a hook group of more members than it can hold");
  members_.push_back(&member);
  tables_.push_back(tables);
  settled_ = false;
}

void HookGroup::settle() {
  for (auto& m : enters_) m = 0;
  for (auto& m : leaves_) m = 0;
  for (auto& m : skips_) m = 0;
  enter_expr_ = leave_expr_ = enter_stmt_ = leave_stmt_ = 0;
  HookKinds kinds{0, 0, 0, 0};
  const std::uint64_t all = size() == kMaxMembers ? ~std::uint64_t(0) : (std::uint64_t(1) << size()) - 1;
  for (int i = 0; i < size(); ++i) {
    const HookMemberTables& t = tables_[i];
    const std::uint64_t me = std::uint64_t(1) << i;
    for (int bit = 0; bit < method_bits::count; ++bit) {
      if (t.node_hooks.enters.has(bit)) enters_[bit] |= me;
      if (t.node_hooks.leaves.has(bit)) leaves_[bit] |= me;
      if (t.empty.has(bit)) skips_[bit] |= me;
    }
    if (t.hook_kinds.enter_expr) enter_expr_ |= me;
    if (t.hook_kinds.leave_expr) leave_expr_ |= me;
    if (t.hook_kinds.enter_stmt) enter_stmt_ |= me;
    if (t.hook_kinds.leave_stmt) leave_stmt_ |= me;
    kinds.enter_expr |= t.hook_kinds.enter_expr;
    kinds.leave_expr |= t.hook_kinds.leave_expr;
    kinds.enter_stmt |= t.hook_kinds.enter_stmt;
    kinds.leave_stmt |= t.hook_kinds.leave_stmt;
  }
  // A method is the default's where no member hooks its nodes or skips them; the walk leaves
  // out a type-level method that every member skips. A node whose enter hook some member has
  // gets the group's leave hook too, which ends what the enter hook suspended.
  methods_ = KeptMethods{};
  node_hooks_ = NodeHooks{};
  KeptMethods empty;
  methods_.set(method_bits::span_bit);
  if (!enter_expr_) methods_.set(method_bits::enter_expr_bit);
  if (!leave_expr_) methods_.set(method_bits::leave_expr_bit);
  if (!enter_stmt_) methods_.set(method_bits::enter_stmt_bit);
  if (!leave_stmt_) methods_.set(method_bits::leave_stmt_bit);
  for (int bit = method_bits::leave_stmt_bit + 1; bit < method_bits::count; ++bit) {
    if (enters_[bit]) {
      node_hooks_.enters.set(bit);
      node_hooks_.leaves.set(bit);
    }
    if (leaves_[bit]) node_hooks_.leaves.set(bit);
    if (skips_[bit] == all) empty.set(bit);
    if (!enters_[bit] && !leaves_[bit] && !skips_[bit]) methods_.set(bit);
  }
  kind_skips_ = make_kind_skips(methods_, kinds, empty);
  // The bits of the tracked methods (kept_defaults), from the table.
  std::uint32_t kept = kWalkFound;
  int i = 0;
#define ZEK_KEPT_BIT(Name, snake) kept |= methods_.has(method_bits::snake##_bit) ? 1u << i : 0u, ++i;
  ZEK_WALK_TRACKED(ZEK_KEPT_BIT)
#undef ZEK_KEPT_BIT
  for (int h = 0; h < 4; ++h)
    if (methods_.has(method_bits::enter_expr_bit + h)) kept |= 1u << (kHookBit + h);
  walk_state.kept = kept;
  walk_state.methods = &methods_;
  walk_state.kind_skips = &kind_skips_;
  walk_state.hook_kinds = kinds;
  walk_state.node_hooks = &node_hooks_;
  settled_ = true;
}

void HookGroup::walk(List<ModuleItem>& items) {
  if (!settled_) settle();
  active_ = size() == kMaxMembers ? ~std::uint64_t(0) : (std::uint64_t(1) << size()) - 1;
  suspended_.clear();
  // Through the entry of the node's type: the tables are the group's own, set above.
  WalkEntry<List<ModuleItem>>::visit_mut_with(items, *this);
}

template <typename N, typename Call>
Flow HookGroup::enter_node(int bit, N& n, Call&& call) {
  std::uint64_t skipped = 0;
  for (std::uint64_t want = enters_[bit] & active_; want; want &= want - 1) {
    const int i = std::countr_zero(want);
    if (call(*members_[i], n) == Flow::Skip) skipped |= std::uint64_t(1) << i;
  }
  if (!skipped) return Flow::Descend;
  suspended_.push_back(Suspended{&n, bit, active_});
  active_ &= ~skipped;
  return active_ ? Flow::Descend : Flow::Skip;
}

template <typename N, typename Call>
void HookGroup::leave_node(int bit, N& n, Call&& call) {
  if (!suspended_.empty() && suspended_.back().node == &n && suspended_.back().bit == bit) {
    active_ = suspended_.back().active;
    suspended_.pop_back();
  }
  for (std::uint64_t want = leaves_[bit] & active_; want; want &= want - 1) call(*members_[std::countr_zero(want)], n);
}

// The expression and statement hooks of the active members that want the node's kind, read
// afresh for each member: a member's hook may have replaced the node.
#define ZEK_FAMILY_HOOK(Family, hook)                                                          \
  void HookGroup::hook(Family& n) {                                                            \
    for (std::uint64_t want = hook##_ & active_; want; want &= want - 1) {                     \
      const int i = std::countr_zero(want);                                                    \
      if (tables_[i].hook_kinds.hook >> static_cast<unsigned>(n.kind()) & 1u) members_[i]->hook(n); \
    }                                                                                          \
  }
ZEK_FAMILY_HOOK(Expr, enter_expr)
ZEK_FAMILY_HOOK(Expr, leave_expr)
ZEK_FAMILY_HOOK(Stmt, enter_stmt)
ZEK_FAMILY_HOOK(Stmt, leave_stmt)
#undef ZEK_FAMILY_HOOK

#define ZEK_EACH_HOOK(Name, snake)                                                                              \
  Flow HookGroup::enter_##snake(Name& n) {                                                                      \
    return enter_node(method_bits::snake##_bit, n, [](VisitMut& m, Name& x) { return m.enter_##snake(x); });    \
  }                                                                                                             \
  void HookGroup::leave_##snake(Name& n) {                                                                      \
    leave_node(method_bits::snake##_bit, n, [](VisitMut& m, Name& x) { m.leave_##snake(x); });                  \
  }
#include "visit/each_hook.inc"

// A type-level node that some members skip: walked without them.
#define ZEK_SKIP(Name, snake)                                 \
  void HookGroup::visit_mut_##snake(Name& n) {                \
    const std::uint64_t before = active_;                     \
    active_ &= ~skips_[method_bits::snake##_bit];             \
    if (active_) VisitMut::visit_mut_##snake(n);              \
    active_ = before;                                         \
  }
ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP

}  // namespace zek::visit
