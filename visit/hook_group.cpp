#include "visit/hook_group.h"

#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "common/diagnostics.h"
#include "visit/walk_impl.h"

namespace zek::visit {

// What a group's walk reads, made from its members' tables: the same for every group of the
// same member types in the same order, as a chain's groups are from one call to the next with
// the same options. The last few made are kept and shared by the next such groups, which then
// make none.
struct HookGroupTables {
  std::vector<HookMemberTables> members;
  // Per method bit: the members with an enter (leave) hook, and those that skip the type-level
  // method.
  std::uint64_t enters[method_bits::count] = {}, leaves[method_bits::count] = {}, skips[method_bits::count] = {};
  // Per kind of expression (statement): the members whose hook wants it.
  std::uint64_t enter_expr[64] = {}, leave_expr[64] = {}, enter_stmt[64] = {}, leave_stmt[64] = {};
  // The group's own tables, for the walk.
  KeptMethods methods;
  NodeHooks node_hooks;
  KindSkips kind_skips;
  HookKinds kinds{0, 0, 0, 0};
};

void HookGroup::add(VisitMut& member, const HookMemberTables& tables) {
  if (size() == kMaxMembers) internal_error("a hook group of more members than it can hold");
  members_.push_back(&member);
  tables_.push_back(&tables);
  walk_tables_ = nullptr;
}

namespace {

// Calls f(bit) for every bit set in `k`.
template <typename F>
void each_bit(const KeptMethods& k, F&& f) {
  for (int w = 0; w < KeptMethods::kWords; ++w)
    for (std::uint64_t word = k.words[w]; word; word &= word - 1) f(w * 64 + std::countr_zero(word));
}
void add_kinds(std::uint64_t (&by_kind)[64], std::uint64_t kinds, std::uint64_t member) {
  for (; kinds; kinds &= kinds - 1) by_kind[std::countr_zero(kinds)] |= member;
}

bool same_members(const std::vector<HookMemberTables>& a, const std::vector<const HookMemberTables*>& b) {
  static_assert(std::has_unique_object_representations_v<HookMemberTables>);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::memcmp(&a[i], b[i], sizeof(HookMemberTables)) != 0) return false;
  return true;
}

// The tables kept: at most kKept sets of about 10 KB, the oldest let go first (a group walking
// with them keeps its own until it ends). Groups on any thread read and add them, each under
// the lock for one look-up or one addition.
class SettledCache {
 public:
  static constexpr size_t kKept = 16;
  std::shared_ptr<const HookGroupTables> find(const std::vector<const HookMemberTables*>& members) {
    std::lock_guard lock(mutex_);
    for (const auto& s : kept_)
      if (same_members(s->members, members)) return s;
    return nullptr;
  }
  void keep(std::shared_ptr<const HookGroupTables> s) {
    std::lock_guard lock(mutex_);
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.push_back(std::move(s));
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const HookGroupTables>> kept_;
};

SettledCache& settled_cache() {
  static SettledCache cache;
  return cache;
}

// The walk's tables of a group of these members.
std::shared_ptr<const HookGroupTables> make_tables(const std::vector<const HookMemberTables*>& members) {
  auto made = std::make_shared<HookGroupTables>();
  HookGroupTables& t = *made;
  t.members.reserve(members.size());
  for (const HookMemberTables* m : members) t.members.push_back(*m);
  const int size = static_cast<int>(members.size());
  const std::uint64_t all = size == HookGroup::kMaxMembers ? ~std::uint64_t(0) : (std::uint64_t(1) << size) - 1;
  // The group's own tables: a method is the default's where no member hooks its nodes or skips
  // them; the walk leaves out a type-level method that every member skips. The group has the
  // enter and the leave hooks its members have, no more: a node that only some member enters
  // costs no leave call.
  KeptMethods hooked, skipped, empty;
  for (int i = 0; i < size; ++i) {
    const HookMemberTables& m = *members[i];
    const std::uint64_t me = std::uint64_t(1) << i;
    each_bit(m.node_hooks.enters, [&](int bit) { t.enters[bit] |= me; });
    each_bit(m.node_hooks.leaves, [&](int bit) { t.leaves[bit] |= me; });
    each_bit(m.empty, [&](int bit) { t.skips[bit] |= me; });
    for (int w = 0; w < KeptMethods::kWords; ++w) {
      t.node_hooks.enters.words[w] |= m.node_hooks.enters.words[w];
      t.node_hooks.leaves.words[w] |= m.node_hooks.leaves.words[w];
      hooked.words[w] |= m.node_hooks.enters.words[w] | m.node_hooks.leaves.words[w];
      skipped.words[w] |= m.empty.words[w];
    }
    add_kinds(t.enter_expr, m.hook_kinds.enter_expr, me);
    add_kinds(t.leave_expr, m.hook_kinds.leave_expr, me);
    add_kinds(t.enter_stmt, m.hook_kinds.enter_stmt, me);
    add_kinds(t.leave_stmt, m.hook_kinds.leave_stmt, me);
    t.kinds.enter_expr |= m.hook_kinds.enter_expr;
    t.kinds.leave_expr |= m.hook_kinds.leave_expr;
    t.kinds.enter_stmt |= m.hook_kinds.enter_stmt;
    t.kinds.leave_stmt |= m.hook_kinds.leave_stmt;
  }
  each_bit(skipped, [&](int bit) {
    if (t.skips[bit] == all) empty.set(bit);
  });
  for (int w = 0; w < KeptMethods::kWords; ++w) t.methods.words[w] = ~(hooked.words[w] | skipped.words[w]);
  for (int h = method_bits::enter_expr_bit; h <= method_bits::leave_stmt_bit; ++h) t.methods.set(h);
  if (t.kinds.enter_expr) t.methods.words[0] &= ~(std::uint64_t(1) << method_bits::enter_expr_bit);
  if (t.kinds.leave_expr) t.methods.words[0] &= ~(std::uint64_t(1) << method_bits::leave_expr_bit);
  if (t.kinds.enter_stmt) t.methods.words[0] &= ~(std::uint64_t(1) << method_bits::enter_stmt_bit);
  if (t.kinds.leave_stmt) t.methods.words[0] &= ~(std::uint64_t(1) << method_bits::leave_stmt_bit);
  t.kind_skips = make_kind_skips(t.methods, t.kinds, empty);
  return made;
}

}  // namespace

void HookGroup::settle() {
  std::shared_ptr<const HookGroupTables> made = settled_cache().find(tables_);
  if (!made) {
    made = make_tables(tables_);
    settled_cache().keep(made);
  }
  walk_tables_ = std::move(made);
  settle_walk();
}

void HookGroup::settle_walk() {
  const HookGroupTables& t = *walk_tables_;
  // The bits of the tracked methods (kept_defaults), from the table.
  std::uint32_t kept = kWalkFound;
  int i = 0;
#define ZEK_KEPT_BIT(Name, snake) kept |= t.methods.has(method_bits::snake##_bit) ? 1u << i : 0u, ++i;
  ZEK_WALK_TRACKED(ZEK_KEPT_BIT)
#undef ZEK_KEPT_BIT
  for (int h = 0; h < 4; ++h)
    if (t.methods.has(method_bits::enter_expr_bit + h)) kept |= 1u << (kHookBit + h);
  walk_state.kept = kept;
  walk_state.methods = &t.methods;
  walk_state.kind_skips = &t.kind_skips;
  walk_state.hook_kinds = t.kinds;
  walk_state.node_hooks = &t.node_hooks;
}

void HookGroup::walk(List<ModuleItem>& items) {
  if (!walk_tables_) settle();
  active_ = size() == kMaxMembers ? ~std::uint64_t(0) : (std::uint64_t(1) << size()) - 1;
  // Through the entry of the node's type: the tables are the group's own, set above.
  WalkEntry<List<ModuleItem>>::visit_mut_with(items, *this);
}

// The node types of the type-level methods that members may skip (SkipTypes).
template <typename N>
inline constexpr bool kTypeLevel = false;
#define ZEK_TYPE_LEVEL(Name, snake) \
  template <>                       \
  inline constexpr bool kTypeLevel<Name> = true;
ZEK_SKIPPED_TYPE_NODES(ZEK_TYPE_LEVEL)
#undef ZEK_TYPE_LEVEL

template <typename N, typename Enter, typename Leave>
void HookGroup::hooked_node(int bit, N& n, Enter&& enter, Leave&& leave) {
  const HookGroupTables& t = *walk_tables_;
  const std::uint64_t before = active_;
  // The members whose hooks run at this node, and those that walk its children.
  std::uint64_t here = before;
  if constexpr (kTypeLevel<N>) {
    here &= ~t.skips[bit];
    if (!here) return;
  }
  std::uint64_t walking = here;
  for (std::uint64_t want = t.enters[bit] & here; want; want &= want - 1) {
    const int i = std::countr_zero(want);
    if (enter(*members_[i], n) == Flow::Skip) walking &= ~(std::uint64_t(1) << i);
  }
  // Below a leaf (an identifier, `this`) the walk would call only the span method, which every
  // member keeps: there is nothing to walk. (The children are walked through the entry of the
  // node's type: written out here in every method of the group, the walk would save a call a
  // node but weigh on the compile.)
  if constexpr (!walk_detail::leaf_payload<N>()) {
    if (walking) {
      active_ = walking;
      WalkEntry<N>::visit_mut_children_with(n, *this);
      active_ = before;
    }
  }
  // A member that skipped the children still leaves the node, as the default method does.
  for (std::uint64_t want = t.leaves[bit] & here; want; want &= want - 1) leave(*members_[std::countr_zero(want)], n);
}

template <typename N, typename Call>
void HookGroup::family_hooks(const std::uint64_t (&by_kind)[kKinds], N& n, Call&& call) {
  std::uint64_t want = by_kind[static_cast<unsigned>(n.kind())] & active_;
  while (want) {
    const int i = std::countr_zero(want);
    const unsigned before = static_cast<unsigned>(n.kind());
    call(*members_[i], n);
    // The members after this one that want the node's kind now.
    const std::uint64_t later = ~((std::uint64_t(2) << i) - 1);
    want = (static_cast<unsigned>(n.kind()) == before ? want : by_kind[static_cast<unsigned>(n.kind())] & active_) & later;
  }
}

void HookGroup::enter_expr(Expr& n) { family_hooks(walk_tables_->enter_expr, n, [](VisitMut& m, Expr& x) { m.enter_expr(x); }); }
void HookGroup::leave_expr(Expr& n) { family_hooks(walk_tables_->leave_expr, n, [](VisitMut& m, Expr& x) { m.leave_expr(x); }); }
void HookGroup::enter_stmt(Stmt& n) { family_hooks(walk_tables_->enter_stmt, n, [](VisitMut& m, Stmt& x) { m.enter_stmt(x); }); }
void HookGroup::leave_stmt(Stmt& n) { family_hooks(walk_tables_->leave_stmt, n, [](VisitMut& m, Stmt& x) { m.leave_stmt(x); }); }

#define ZEK_EACH_HOOK(Name, snake)                                                  \
  void HookGroup::visit_mut_##snake(Name& n) {                                      \
    hooked_node(                                                                    \
        method_bits::snake##_bit, n, [](VisitMut& m, Name& x) { return m.enter_##snake(x); }, \
        [](VisitMut& m, Name& x) { m.leave_##snake(x); });                          \
  }
#include "visit/each_hook.inc"

}  // namespace zek::visit
