#include "visit/hook_group.h"

#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>

#include "common/diagnostics.h"

namespace zek::visit {

void HookGroup::add(VisitMut& member, const HookMemberTables& tables) {
  if (size() == kMaxMembers) internal_error("a hook group of more members than it can hold");
  members_.push_back(&member);
  tables_.push_back(tables);
  settled_ = false;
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

// What a group's walk reads, made from its members' tables: the same for every group of the
// same member types in the same order, as a chain's groups are from one call to the next with
// the same options. The last few made are kept and copied into the next such group, which
// then makes none.
struct Settled {
  std::vector<HookMemberTables> members;
  std::uint64_t enters[method_bits::count], leaves[method_bits::count], skips[method_bits::count];
  std::uint64_t enter_expr[64], leave_expr[64], enter_stmt[64], leave_stmt[64];
  KeptMethods methods;
  NodeHooks node_hooks;
  KindSkips kind_skips;
  HookKinds kinds;
};

bool same_members(const std::vector<HookMemberTables>& a, const std::vector<HookMemberTables>& b) {
  static_assert(std::has_unique_object_representations_v<HookMemberTables>);
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(HookMemberTables)) == 0;
}

// The tables kept: at most kKept sets of about 10 KB, the oldest let go first. Groups on any
// thread read and add them, each under the lock for one look-up or one addition.
class SettledCache {
 public:
  static constexpr size_t kKept = 16;
  std::shared_ptr<const Settled> find(const std::vector<HookMemberTables>& members) {
    std::lock_guard lock(mutex_);
    for (const auto& s : kept_)
      if (same_members(s->members, members)) return s;
    return nullptr;
  }
  void keep(std::shared_ptr<const Settled> s) {
    std::lock_guard lock(mutex_);
    if (kept_.size() == kKept) kept_.erase(kept_.begin());
    kept_.push_back(std::move(s));
  }

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<const Settled>> kept_;
};

SettledCache& settled_cache() {
  static SettledCache cache;
  return cache;
}

// One table into another of its size, at once.
template <std::size_t N>
void copy_table(const std::uint64_t (&from)[N], std::uint64_t (&to)[N]) {
  std::memcpy(to, from, sizeof to);
}

}  // namespace

void HookGroup::settle() {
  static_assert(kKinds == 64, "the kept tables hold 64 kinds per family");
  if (std::shared_ptr<const Settled> made = settled_cache().find(tables_)) {
    copy_table(made->enters, enters_);
    copy_table(made->leaves, leaves_);
    copy_table(made->skips, skips_);
    copy_table(made->enter_expr, enter_expr_);
    copy_table(made->leave_expr, leave_expr_);
    copy_table(made->enter_stmt, enter_stmt_);
    copy_table(made->leave_stmt, leave_stmt_);
    methods_ = made->methods;
    node_hooks_ = made->node_hooks;
    kind_skips_ = made->kind_skips;
    return settle_walk(made->kinds);
  }
  for (auto& m : enters_) m = 0;
  for (auto& m : leaves_) m = 0;
  for (auto& m : skips_) m = 0;
  for (int k = 0; k < kKinds; ++k) enter_expr_[k] = leave_expr_[k] = enter_stmt_[k] = leave_stmt_[k] = 0;
  HookKinds kinds{0, 0, 0, 0};
  const std::uint64_t all = size() == kMaxMembers ? ~std::uint64_t(0) : (std::uint64_t(1) << size()) - 1;
  // The group's own tables: a method is the default's where no member hooks its nodes or skips
  // them; the walk leaves out a type-level method that every member skips. A node whose enter
  // hook some member has gets the group's leave hook too, which ends what the enter hook
  // suspended.
  node_hooks_ = NodeHooks{};
  KeptMethods hooked, skipped, empty;
  for (int i = 0; i < size(); ++i) {
    const HookMemberTables& t = tables_[i];
    const std::uint64_t me = std::uint64_t(1) << i;
    each_bit(t.node_hooks.enters, [&](int bit) { enters_[bit] |= me; });
    each_bit(t.node_hooks.leaves, [&](int bit) { leaves_[bit] |= me; });
    each_bit(t.empty, [&](int bit) { skips_[bit] |= me; });
    for (int w = 0; w < KeptMethods::kWords; ++w) {
      node_hooks_.enters.words[w] |= t.node_hooks.enters.words[w];
      node_hooks_.leaves.words[w] |= t.node_hooks.enters.words[w] | t.node_hooks.leaves.words[w];
      hooked.words[w] |= t.node_hooks.enters.words[w] | t.node_hooks.leaves.words[w];
      skipped.words[w] |= t.empty.words[w];
    }
    add_kinds(enter_expr_, t.hook_kinds.enter_expr, me);
    add_kinds(leave_expr_, t.hook_kinds.leave_expr, me);
    add_kinds(enter_stmt_, t.hook_kinds.enter_stmt, me);
    add_kinds(leave_stmt_, t.hook_kinds.leave_stmt, me);
    kinds.enter_expr |= t.hook_kinds.enter_expr;
    kinds.leave_expr |= t.hook_kinds.leave_expr;
    kinds.enter_stmt |= t.hook_kinds.enter_stmt;
    kinds.leave_stmt |= t.hook_kinds.leave_stmt;
  }
  each_bit(skipped, [&](int bit) {
    if (skips_[bit] == all) empty.set(bit);
  });
  for (int w = 0; w < KeptMethods::kWords; ++w) methods_.words[w] = ~(hooked.words[w] | skipped.words[w]);
  for (int h = method_bits::enter_expr_bit; h <= method_bits::leave_stmt_bit; ++h) methods_.set(h);
  if (kinds.enter_expr) methods_.words[0] &= ~(std::uint64_t(1) << method_bits::enter_expr_bit);
  if (kinds.leave_expr) methods_.words[0] &= ~(std::uint64_t(1) << method_bits::leave_expr_bit);
  if (kinds.enter_stmt) methods_.words[0] &= ~(std::uint64_t(1) << method_bits::enter_stmt_bit);
  if (kinds.leave_stmt) methods_.words[0] &= ~(std::uint64_t(1) << method_bits::leave_stmt_bit);
  kind_skips_ = make_kind_skips(methods_, kinds, empty);
  auto made = std::make_shared<Settled>();
  made->members = tables_;
  copy_table(enters_, made->enters);
  copy_table(leaves_, made->leaves);
  copy_table(skips_, made->skips);
  copy_table(enter_expr_, made->enter_expr);
  copy_table(leave_expr_, made->leave_expr);
  copy_table(enter_stmt_, made->enter_stmt);
  copy_table(leave_stmt_, made->leave_stmt);
  made->methods = methods_;
  made->node_hooks = node_hooks_;
  made->kind_skips = kind_skips_;
  made->kinds = kinds;
  settled_cache().keep(std::move(made));
  settle_walk(kinds);
}

void HookGroup::settle_walk(const HookKinds& kinds) {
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

void HookGroup::enter_expr(Expr& n) { family_hooks(enter_expr_, n, [](VisitMut& m, Expr& x) { m.enter_expr(x); }); }
void HookGroup::leave_expr(Expr& n) { family_hooks(leave_expr_, n, [](VisitMut& m, Expr& x) { m.leave_expr(x); }); }
void HookGroup::enter_stmt(Stmt& n) { family_hooks(enter_stmt_, n, [](VisitMut& m, Stmt& x) { m.enter_stmt(x); }); }
void HookGroup::leave_stmt(Stmt& n) { family_hooks(leave_stmt_, n, [](VisitMut& m, Stmt& x) { m.leave_stmt(x); }); }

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
