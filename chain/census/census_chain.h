#pragma once
// The census layer of a pass chain: a row may say what its pass can reach (PassReach): the
// syntax it acts on and what it may leave behind. The chain then keeps a census of each module
// item (NodeCensus) and walks a pass only over the items whose census meets what it acts on;
// the items it leaves out are the ones the walk could not have changed. The pass still runs,
// in its place. A chain turns the layer on by being a CensusChain; rows without a reach run
// as in any chain.
//
//   CensusChain chain;
//   chain.add("ReifiedGenericMarker", true, ReifiedGenericMarker(on),
//             PassReach{census_of<ast::TsTypeParamDecl>(), std::nullopt, ItemChanges::None});
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "chain/census/census.h"
#include "chain/pass_chain.h"

namespace zek::driver {

// One item that an item-filtered pass walks by part (see CensusPass::run_filtered_parts).
struct ItemPartWalk {
  const ast::ModuleItem* item;  // at its place when the pass starts
  size_t index;                 // that place
  const void* list;             // the list its parts are
  // The parts to walk: a stretch of the marks the chain keeps for the row (one buffer for all
  // items, not a heap block of each item's own).
  std::span<const char> walk;
  bool filtered = false;        // the walk met the list with that length and kept to those parts
  int shape = -1;               // the way from the item down to the list (see census_detail::PartList)
  // Asked by the chain: the parts may be walked without the way down (see PassReach::parts_alone).
  bool alone = false;
  bool walked_alone = false;    // they were
};

// A pass the census can steer: besides running over the whole module, it can tell what it
// made and walk only some items, or some parts of them.
class CensusPass : public ChainPass {
 public:
  // After a run: what the pass made, of what its row says it may make (`made`, narrowed in
  // place by a pass that kept a record of it).
  virtual void narrow_made(NodeCensus& made) const {}
  // After a run: one mark per module item (at its place when the pass started), set where the
  // pass walked the item whole and left none of what its row takes (see PassReach::takes);
  // none when the pass does not tell.
  virtual const std::vector<char>* emptied() const { return nullptr; }
  // After a run: one mark per module item (at its place when the pass started), set where the
  // pass walked the item and left it as it was, so that the item keeps its census where the
  // row would have it counted afresh; none when the pass does not tell.
  virtual const std::vector<char>* unchanged() const { return nullptr; }
  // After run_item(), run_item_parts() or run_parts_alone(): the walk left the item as it was
  // (told by a pass that counts its changes, see kCountsChanges), so it keeps its census.
  virtual bool left_item_as_it_was() const { return false; }
  // A pass that walks module items one by one, each on its own: run() is run_item() on every
  // item in order, and the chain may call run_item() on some of them instead.
  virtual bool per_item() const { return false; }
  // Called with the module before run_item() is, and only if it is: a pass made for the
  // module is not made when no item needs it.
  virtual void begin(ast::Module&) {}
  virtual void run_item(ast::ModuleItem&) {}
  // A per-item pass that can walk only some parts of an item (see PassReach::by_part):
  // run_item_parts() walks the item but, of the elements of `parts` (the list the item's parts
  // are, met by address), only those marked in `walk`. It says whether it could: where the
  // walk met the list with another length, or not at all, it walked the whole item.
  virtual bool walks_parts() const { return false; }
  virtual bool run_item_parts(ast::ModuleItem& item, const census_detail::PartList& parts,
                              const std::vector<char>& walk) {
    run_item(item);
    return false;
  }
  // Walks only the parts of `item` marked in `walk`, each as the item's walk would have walked
  // it (see PassReach::parts_alone), and says whether it could; where it could not it walked
  // nothing.
  virtual bool run_parts_alone(ast::ModuleItem& item, const census_detail::PartList& parts,
                               const std::vector<char>& walk) {
    return false;
  }
  // A pass over the whole module that can leave module items unwalked: run_filtered() walks
  // only the items marked in `walk` (one mark per item, in order), and does the rest of its
  // work (tables of the whole module, items it adds) as run() does.
  virtual bool filters_items() const { return false; }
  // Before run_filtered(): the census of each module item as the chain keeps it, for a pass
  // that reads some items for other syntax than what it acts on; null after the run.
  virtual void know_census(const std::vector<NodeCensus>*) {}
  virtual void run_filtered(ast::Module& m, const std::vector<char>& walk) { run(m); }
  // run_filtered(), walking the items of `parts` (in list order) by part where it can
  // (walks_parts(), see run_item_parts), and telling which it could.
  virtual void run_filtered_parts(ast::Module& m, const std::vector<char>& walk, std::vector<ItemPartWalk>& parts) {
    run_filtered(m, walk);
  }
};

// How a pass may change the list of module items.
enum class ItemChanges : uint8_t {
  None,     // it changes items in place only
  Inserts,  // it may insert new items, keeping the others in their order
  Any,      // it may also remove or reorder them
};

// What a row's pass can reach, for the census the chain keeps of each module item.
struct PassReach {
  // The syntax the pass acts on: an item whose census meets none of it is one the pass
  // leaves as it is (and takes nothing from). Unset: the pass may act anywhere.
  std::optional<NodeCensus> acts_on;
  // What an item the pass walked may hold afterwards that it did not hold before. Unset:
  // such an item is counted afresh.
  std::optional<NodeCensus> creates;
  ItemChanges items = ItemChanges::None;
  // The pass leaves a part of an item (a statement of a function's body, a member of a class)
  // that holds none of what it acts on as it is, whatever the rest of the item holds: what it
  // does to a part depends only on the part and on what encloses it. Such a pass walks only
  // the parts of a large item that hold what it acts on, the enclosing item still around them.
  bool by_part = false;
  // With by_part: the pass walks into a part only for what it acts on, but its work on what
  // encloses the parts (a class's rewrite of its own members) may change any of them, so every
  // part of a walked item gains what it makes.
  bool touches_all_parts = false;
  // The pass may take members out of a class's member list, leaving the others as they were
  // and in their order: the members left keep their part census.
  bool removes_parts = false;
  // With by_part: what the pass does to a part depends on the part alone (it keeps no state
  // from what encloses it). Where what encloses an item's parts holds nothing the pass acts
  // on, walking it changes nothing: the chain walks the parts without the way down to them.
  bool parts_alone = false;
  // Syntax the pass may take out of an item it walked: where the pass tells that it left
  // none of it in an item (CensusPass::emptied), the item's census no longer shows it, so
  // that later rows acting on it leave the item out without counting it afresh.
  std::optional<NodeCensus> takes = std::nullopt;
  // With acts_on: an item the pass acts on holds some of this as well (an item holding none
  // of it is left as it is, whatever else of acts_on it holds).
  std::optional<NodeCensus> acts_also_on = std::nullopt;
};

// What visitor type P acts on, read from its type as the walk reads it: the node kinds of the
// methods it overrides with work of its own (not the empty ones of visit::SkipTypes), and the
// kinds of Expr and Stmt its hooks declare (kEnterExprKinds and its siblings). Walking an
// item that holds none of them calls only default methods, which change nothing. None where
// the type acts on something the census has no bit for: a hook without declared kinds, a
// method of an enum or a list, the span method.
namespace census_detail {
template <typename... P>
constexpr bool add_payloads(NodeCensus& c, std::uint64_t kinds, ast::TypeList<void, P...>) {
  bool counted = true;
  unsigned i = 0;
  auto add = [&]<typename T>(std::type_identity<T>) {
    if (kinds >> i++ & 1u) {
      if constexpr (census_bits::kBit<T> >= 0) c.kinds |= std::uint64_t(1) << census_bits::kBit<T>;
      else counted = false;
    }
  };
  (add(std::type_identity<P>{}), ...);
  return counted;
}
template <typename P>
constexpr std::optional<NodeCensus> declared_acts_on() {
  using namespace zek::ast;
  namespace bits = visit::method_bits;
  constexpr visit::KeptMethods kept = visit::kKeptMethods<P>;
  constexpr visit::KeptMethods empty = visit::empty_methods<P>();
  constexpr visit::HookKinds hooks = visit::hook_kinds_of<P>();
  NodeCensus c;
  bool counted = kept.has(bits::span_bit);
  if (!kept.has(bits::enter_expr_bit)) counted &= add_payloads(c, hooks.enter_expr, Expr::Payloads{});
  if (!kept.has(bits::leave_expr_bit)) counted &= add_payloads(c, hooks.leave_expr, Expr::Payloads{});
  if (!kept.has(bits::enter_stmt_bit)) counted &= add_payloads(c, hooks.enter_stmt, Stmt::Payloads{});
  if (!kept.has(bits::leave_stmt_bit)) counted &= add_payloads(c, hooks.leave_stmt, Stmt::Payloads{});
#define ZEK_EACH_METHOD(Name, snake)                                                              \
  if (!kept.has(bits::snake##_bit) && !empty.has(bits::snake##_bit)) {                          \
    if constexpr (census_bits::kBit<Name> >= 0) c.kinds |= std::uint64_t(1) << census_bits::kBit<Name>; \
    else counted = false;                                                                         \
  }
#include "visit/each_method.inc"
  if (!counted) return std::nullopt;
  return c;
}
}  // namespace census_detail
template <typename P>
inline constexpr std::optional<NodeCensus> kDeclaredActsOn = census_detail::declared_acts_on<P>();
// The same, for a type that declares it: one that does not fails to compile.
template <typename P>
constexpr NodeCensus declared_acts_on() {
  static_assert(kDeclaredActsOn<P>.has_value(), "the pass acts on syntax the census does not count");
  return *kDeclaredActsOn<P>;
}

// Whether visitor `p` walks statement list `n` as the default walk does, each element in
// turn and nothing else. A pass that walks statement lists itself (to add statements around
// the elements, say) may tell so list by list with a member
//   bool walks_elements_only(const ast::List<ast::Stmt>&) const;
// and can then walk by part where it holds.
template <typename P>
bool walks_stmts_by_default(const P& p, const ast::List<ast::Stmt>& n) {
  if constexpr (visit::kKeptMethods<P>.has(visit::method_bits::stmts_bit)) return true;
  else if constexpr (requires { p.walks_elements_only(n); }) return p.walks_elements_only(n);
  else return false;
}

// A visitor that walks, of one list met by address, only the elements marked (see
// CensusPass::run_item_parts); every other list it walks as P does.
template <typename P>
class PartFilter final : public P {
 public:
  explicit PartFilter(P&& p) : P(std::move(p)) {}
  // Set for one item's walk: the list of its parts and the parts to walk; `filtered` tells
  // whether the walk met the list with the length `walk` has.
  const void* part_list = nullptr;
  const std::vector<char>* walk_parts = nullptr;
  bool filtered = false;
  // The walk's depth where it met the list (set when `filtered`).
  std::uint32_t list_depth = 0;
  bool walks_default(const ast::List<ast::Stmt>& n) const { return walks_stmts_by_default(static_cast<const P&>(*this), n); }
  void visit_mut_stmts(ast::List<ast::Stmt>& n) override {
    if (!filter(n)) P::visit_mut_stmts(n);
  }
  void visit_mut_class_members(ast::List<ast::ClassMember>& n) override {
    if (!filter(n)) P::visit_mut_class_members(n);
  }

 private:
  template <typename L>
  bool filter(L& n) {
    if (&n != part_list) return false;
    part_list = nullptr;  // met once: a list made at its address later is another list
    if (n.size() != walk_parts->size()) return filter_left_members(n);
    if constexpr (std::is_same_v<L, ast::List<ast::Stmt>>)
      if (!walks_stmts_by_default(static_cast<const P&>(*this), n)) return false;
    filtered = true;
    list_depth = this->walk_state.depth;
    for (size_t j = 0; j < n.size(); ++j)
      if ((*walk_parts)[j]) visit::visit_mut_with(n[j], static_cast<visit::VisitMut&>(*this));
    return true;
  }
  // A pass that took members out of the class before walking the rest may tell where each
  // member left stood (see PassReach::removes_parts): those are walked by their earlier mark.
  template <typename L>
  bool filter_left_members(L& n) {
    if constexpr (std::is_same_v<L, ast::List<ast::ClassMember>> &&
                  requires(const P& p) { { p.earlier_places(n) } -> std::same_as<const std::vector<std::uint32_t>*>; }) {
      const std::vector<std::uint32_t>* places = static_cast<const P&>(*this).earlier_places(n);
      if (!places || places->size() != n.size()) return false;
      for (const std::uint32_t at : *places)
        if (at >= walk_parts->size()) return false;
      filtered = true;
      for (size_t j = 0; j < n.size(); ++j)
        if ((*walk_parts)[(*places)[j]]) visit::visit_mut_with(n[j], static_cast<visit::VisitMut&>(*this));
      return true;
    } else {
      return false;
    }
  }
};

// Whether visitor type P can walk items by part: it keeps the default walks of statement
// lists (or tells where its own walk of one is the default, see walks_stmts_by_default) and
// of class members (a pass that rebuilds lists itself could not be told which elements to
// leave out) and can be derived from. Where a pass's walk of a part list is not the default,
// the item is walked whole.
template <typename P>
inline constexpr bool kWalksByPart =
    !std::is_final_v<P> &&
    (visit::kKeptMethods<P>.has(visit::method_bits::stmts_bit) ||
     requires(const P& p, const ast::List<ast::Stmt>& n) { { p.walks_elements_only(n) } -> std::same_as<bool>; }) &&
    visit::kKeptMethods<P>.has(visit::method_bits::class_members_bit);

template <typename P>
using PartWalker = std::conditional_t<kWalksByPart<P>, PartFilter<P>, P>;

// The depth of the walk where it meets an item's part list, above the depth it starts the
// item's walk at, by the shape of the item (see census_detail::PartList); 0 until a walk of
// an item of that shape has met it.
using PartDepths = std::array<std::uint32_t, census_detail::kPartShapes>;

// Walks `item` through run_item_parts of a visitor with a PartFilter (W), else whole; learns
// the depth of the part list in `depths`.
template <typename W>
bool walk_item_parts(W& walker, ast::ModuleItem& item, const census_detail::PartList& parts,
                     const std::vector<char>& walk, PartDepths& depths) {
  const std::uint32_t base = walker.walk_state.depth;
  ++walker.walk_state.depth;
  if constexpr (requires { walker.part_list; }) {
    walker.part_list = parts.list;
    walker.walk_parts = &walk;
    walker.filtered = false;
    visit::visit_mut_with(item, walker);
    walker.part_list = nullptr;
    --walker.walk_state.depth;
    if (walker.filtered && !walker.walk_too_deep() && parts.shape >= 0)
      depths[static_cast<size_t>(parts.shape)] = walker.list_depth - base;
    return walker.filtered;
  } else {
    visit::visit_mut_with(item, walker);
    --walker.walk_state.depth;
    return false;
  }
}

// Walks the parts of `item` marked in `walk` without the way down to them, each at the depth
// the item's walk meets them (learned in `depths`), as that walk would have walked them.
template <typename W>
bool walk_parts_alone(W& walker, const census_detail::PartList& pl, const std::vector<char>& walk,
                      const PartDepths& depths) {
  if constexpr (requires { walker.part_list; }) {
    if (pl.shape < 0 || depths[static_cast<size_t>(pl.shape)] == 0 || pl.size != walk.size()) return false;
    const std::uint32_t base = walker.walk_state.depth;
    auto walk_marked = [&](auto& list) {
      walker.walk_state.depth = base + depths[static_cast<size_t>(pl.shape)];
      for (size_t j = 0; j < list.size(); ++j)
        if (walk[j]) visit::visit_mut_with(list[j], static_cast<visit::VisitMut&>(walker));
      walker.walk_state.depth = base;
    };
    if (pl.shape & 1) {
      walk_marked(*static_cast<ast::List<ast::ClassMember>*>(const_cast<void*>(pl.list)));
    } else {
      auto& stmts = *static_cast<ast::List<ast::Stmt>*>(const_cast<void*>(pl.list));
      if (!walker.walks_default(stmts)) return false;
      walk_marked(stmts);
    }
    return true;
  } else {
    return false;
  }
}

// A pass that keeps a running count of the changes it made (changes()): an item whose walk
// made none keeps its census.
template <typename P>
constexpr bool kCountsChanges = requires(const P& p) { { p.changes() } -> std::convertible_to<std::size_t>; };

// The count of changes a pass had made when it began walking an item (see
// CensusPass::left_item_as_it_was); nothing for a pass that keeps no count.
template <typename P>
class ChangesAtItem {
 public:
  void begin(const P& p) {
    if constexpr (kCountsChanges<P>) before_ = p.changes();
  }
  bool none(const P& p) const {
    if constexpr (kCountsChanges<P>) return p.changes() == before_;
    return false;
  }

 private:
  std::size_t before_ = 0;
};

// A visitor run over every module item in order, statements and module declarations alike.
template <typename P>
  requires std::derived_from<P, visit::VisitMut>
class CensusVisitorPass final : public CensusPass {
 public:
  explicit CensusVisitorPass(P&& pass) : pass_(std::move(pass)) {}
  void run(ast::Module& m) override { visit::visit_mut_with(m.body, pass_); }
  visit::VisitMut* hook_member() override {
    if constexpr (visit::kHookOnly<P>) return &pass_;
    return nullptr;
  }
  const visit::HookMemberTables* hook_tables() const override {
    if constexpr (visit::kHookOnly<P>) return &visit::kHookMemberTables<P>;
    return nullptr;
  }
  // A visitor that keeps the default walk of the item list walks each item on its own; the
  // item is walked one level down, as it is from the list.
  bool per_item() const override { return kItemWise; }
  void run_item(ast::ModuleItem& item) override {
    item_changes_.begin(pass_);
    if constexpr (kItemWise) {
      ++pass_.walk_state.depth;
      visit::visit_mut_with(item, pass_);
      --pass_.walk_state.depth;
    }
  }
  // A pass that finds input it must refuse keeps the refusals in its `errors`.
  std::optional<ErrorChain> take_error() override { return take_refusals(static_cast<P&>(pass_)); }
  bool walks_parts() const override { return kItemWise && kWalksByPart<P>; }
  bool run_item_parts(ast::ModuleItem& item, const census_detail::PartList& parts,
                      const std::vector<char>& walk) override {
    item_changes_.begin(pass_);
    if constexpr (kItemWise) return walk_item_parts(pass_, item, parts, walk, part_depths_);
    return false;
  }
  bool run_parts_alone(ast::ModuleItem&, const census_detail::PartList& parts, const std::vector<char>& walk) override {
    item_changes_.begin(pass_);
    if constexpr (kItemWise) return walk_parts_alone(pass_, parts, walk, part_depths_);
    return false;
  }
  bool left_item_as_it_was() const override { return item_changes_.none(pass_); }
  P& pass() { return pass_; }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  static constexpr bool kItemWise = visit::kKeptMethods<P>.has(visit::method_bits::module_items_bit);
  PartWalker<P> pass_;
  PartDepths part_depths_{};
  ChangesAtItem<P> item_changes_;
};

// A visitor made for the module it walks (it reads the whole module first, e.g. for the
// names it must not make or the declarations it looks up), walked item by item like
// CensusVisitorPass.
template <typename P>
  requires std::derived_from<P, visit::VisitMut>
class CensusModuleVisitorPass final : public CensusPass {
 public:
  // `narrow`, when given, narrows what the row says the pass may make to what it made, from
  // the pass's own record of the run.
  explicit CensusModuleVisitorPass(std::function<P(ast::Module&)> make,
                                   std::function<void(const P&, NodeCensus&)> narrow = {})
      : make_(std::move(make)), narrow_(std::move(narrow)) {}
  void narrow_made(NodeCensus& made) const override {
    if (narrow_ && pass_) narrow_(*pass_, made);
  }
  void run(ast::Module& m) override {
    begin(m);
    visit::visit_mut_with(m.body, *pass_);
  }
  bool per_item() const override { return true; }
  void begin(ast::Module& m) override { pass_.emplace(make_(m)); }
  void run_item(ast::ModuleItem& item) override {
    item_changes_.begin(*pass_);
    ++pass_->walk_state.depth;
    visit::visit_mut_with(item, *pass_);
    --pass_->walk_state.depth;
  }
  bool walks_parts() const override { return kWalksByPart<P>; }
  bool run_item_parts(ast::ModuleItem& item, const census_detail::PartList& parts,
                      const std::vector<char>& walk) override {
    item_changes_.begin(*pass_);
    return walk_item_parts(*pass_, item, parts, walk, part_depths_);
  }
  bool run_parts_alone(ast::ModuleItem&, const census_detail::PartList& parts, const std::vector<char>& walk) override {
    item_changes_.begin(*pass_);
    return walk_parts_alone(*pass_, parts, walk, part_depths_);
  }
  bool left_item_as_it_was() const override { return pass_ && item_changes_.none(*pass_); }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  static_assert(visit::kKeptMethods<P>.has(visit::method_bits::module_items_bit));
  std::function<P(ast::Module&)> make_;
  std::function<void(const P&, NodeCensus&)> narrow_;
  std::optional<PartWalker<P>> pass_;
  PartDepths part_depths_{};
  ChangesAtItem<P> item_changes_;

 public:
  // A pass that finds input it must refuse keeps the refusals in its `errors`.
  std::optional<ErrorChain> take_error() override { return pass_ ? take_refusals(static_cast<P&>(*pass_)) : std::nullopt; }
};

// A visitor pass that runs through its own entry on the whole module (it walks the item list
// itself, e.g. to add statements around items or read the top-level declarations), but walks
// each top-level item only through its module-item method: the chain can leave items out of
// that walk. An item left out is known by its place in the list when the pass starts, which
// such a pass keeps until it has walked the item.
template <typename P>
  requires std::derived_from<P, visit::VisitMut>
class ItemFilteredPass final : public CensusPass {
 public:
  // `narrow`, when given, narrows what the row says the pass may make to what it made, from
  // the pass's own record of the run.
  ItemFilteredPass(P&& pass, std::function<std::optional<ErrorChain>(P&, ast::Module&)>&& run,
                   std::function<void(const P&, NodeCensus&)>&& narrow = {})
      : pass_(std::move(pass)), run_(std::move(run)), narrow_(std::move(narrow)) {}
  // The pass made in place from `args` (a pass whose tables allocate when moved from).
  template <typename... A>
  ItemFilteredPass(std::in_place_t, std::function<std::optional<ErrorChain>(P&, ast::Module&)>&& run, A&&... args)
      : pass_(std::in_place, std::forward<A>(args)...), run_(std::move(run)) {}
  void narrow_made(NodeCensus& made) const override {
    if (narrow_) narrow_(pass_, made);
  }
  void run(ast::Module& m) override { run_filtered(m, {}); }
  bool filters_items() const override { return true; }
  const std::vector<char>* emptied() const override {
    if constexpr (kTellsLeft) return &pass_.emptied;
    return nullptr;
  }
  const std::vector<char>* unchanged() const override {
    if constexpr (kTellsChanges) return &pass_.unchanged;
    return nullptr;
  }
  void run_filtered(ast::Module& m, const std::vector<char>& walk) override {
    pass_.items = m.body.data();
    pass_.item_count = std::min(walk.size(), m.body.size());
    pass_.walk = &walk;
    if constexpr (kTellsLeft) pass_.emptied.assign(m.body.size(), 0);
    if constexpr (kTellsChanges) pass_.unchanged.assign(m.body.size(), 0);
    visit::prime_walk(pass_);
    error_ = run_(pass_, m);
    pass_.items = nullptr;
    pass_.item_count = 0;
    pass_.walk = nullptr;
  }
  bool walks_parts() const override { return kWalksByPart<P>; }
  void run_filtered_parts(ast::Module& m, const std::vector<char>& walk, std::vector<ItemPartWalk>& parts) override {
    if constexpr (kWalksByPart<P>) {
      pass_.parts = &parts;
      pass_.part_of_item.assign(m.body.size(), -1);
      for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k].index < m.body.size()) pass_.part_of_item[parts[k].index] = static_cast<std::int32_t>(k);
    }
    run_filtered(m, walk);
    pass_.parts = nullptr;
  }
  std::optional<ErrorChain> take_error() override { return std::exchange(error_, std::nullopt); }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  // A pass that keeps a running count of what it left in place of the syntax its row takes
  // (left_in_place()): an item whose walk left none of it is marked in `emptied`.
  static constexpr bool kTellsLeft = requires(const P& p) { { p.left_in_place() } -> std::convertible_to<std::size_t>; };
  static constexpr bool kTellsChanges = kCountsChanges<P>;
  class Filtered final : public P {
   public:
    explicit Filtered(P&& p) : P(std::move(p)) {}
    template <typename... A>
    explicit Filtered(std::in_place_t, A&&... args) : P(std::forward<A>(args)...) {}
    // While set: the item list as the pass starts (`item_count` items, the first at `items`),
    // with one mark per item, and the items walked by part with the place of each one's
    // entry (-1: none).
    const ast::ModuleItem* items = nullptr;
    size_t item_count = 0;
    const std::vector<char>* walk = nullptr;
    std::vector<ItemPartWalk>* parts = nullptr;
    std::vector<std::int32_t> part_of_item;
    std::vector<char> emptied;    // see CensusPass::emptied
    std::vector<char> unchanged;  // see CensusPass::unchanged
    void visit_mut_module_item(ast::ModuleItem& n) override {
      const std::ptrdiff_t i = place_of(n);
      if (i >= 0 && !(*walk)[static_cast<size_t>(i)]) return;
      ItemPartWalk* by_part = find_parts(i);
      if (!by_part) {
        [[maybe_unused]] std::size_t left = 0, changes = 0;
        if constexpr (kTellsLeft) left = P::left_in_place();
        if constexpr (kTellsChanges) changes = P::changes();
        P::visit_mut_module_item(n);
        const auto at = static_cast<size_t>(i);
        if constexpr (kTellsLeft)
          if (i >= 0 && at < emptied.size() && P::left_in_place() == left) emptied[at] = 1;
        if constexpr (kTellsChanges)
          if (i >= 0 && at < unchanged.size() && P::changes() == changes) unchanged[at] = 1;
        return;
      }
      if (by_part->alone && walk_alone(n, *by_part)) return;
      const std::uint32_t base = this->walk_state.depth;
      part_list_ = by_part->list;
      walk_parts_ = &by_part->walk;
      filtered_ = &by_part->filtered;
      P::visit_mut_module_item(n);
      part_list_ = nullptr;
      if (by_part->filtered && !this->walk_too_deep() && by_part->shape >= 0)
        depths_[static_cast<size_t>(by_part->shape)] = list_depth_ - base;
    }
    // The module's own item list (not a namespace body, nor a list rebuilt since the pass
    // started) is walked for its marked items only, each as the list's walk walks it: for a
    // pass that keeps the default walk of item lists, and for one that walks its items
    // through walk_items() after work of its own on the list.
    void visit_mut_module_items(ast::List<ast::ModuleItem>& n) override {
      if constexpr (visit::kKeptMethods<P>.has(visit::method_bits::module_items_bit))
        if (walk_marked_items(n)) return;
      P::visit_mut_module_items(n);
    }
    void walk_items(ast::List<ast::ModuleItem>& n) {
      if (walk_marked_items(n)) return;
      if constexpr (requires { P::walk_items(n); }) P::walk_items(n);
    }
    // For a pass that walks the items of its list in a loop of its own: the items of the
    // module's own list it passes over, those not marked.
    bool passes_over(const ast::List<ast::ModuleItem>& n, size_t i) const {
      return walk && items && n.data() == items && n.size() == item_count && walk->size() == item_count && !(*walk)[i];
    }
    // As PartFilter's; a visitor that walks lists itself keeps them (walks_parts() is false).
    void visit_mut_stmts(ast::List<ast::Stmt>& n) override {
      if (!filter(n)) P::visit_mut_stmts(n);
    }
    void visit_mut_class_members(ast::List<ast::ClassMember>& n) override {
      if (!filter(n)) P::visit_mut_class_members(n);
    }

   private:
    bool walk_marked_items(ast::List<ast::ModuleItem>& n) {
      if (!walk || !items || n.data() != items || n.size() != item_count || walk->size() != item_count) return false;
      for (size_t i = 0; i < n.size(); ++i)
        if ((*walk)[i]) visit::visit_mut_with(n[i], static_cast<visit::VisitMut&>(*this));
      return true;
    }
    // The place of `n` in the item list as the pass started, if it is still there (the pass
    // keeps an item at its place until it has walked it); -1 for an item made or moved since.
    std::ptrdiff_t place_of(const ast::ModuleItem& n) const {
      const auto at = reinterpret_cast<std::uintptr_t>(&n), first = reinterpret_cast<std::uintptr_t>(items);
      if (!items || at < first || at >= first + item_count * sizeof(ast::ModuleItem)) return -1;
      const std::uintptr_t offset = at - first;
      return offset % sizeof(ast::ModuleItem) == 0 ? static_cast<std::ptrdiff_t>(offset / sizeof(ast::ModuleItem)) : -1;
    }
    ItemPartWalk* find_parts(std::ptrdiff_t i) {
      if (!parts || i < 0 || static_cast<size_t>(i) >= part_of_item.size() || part_of_item[static_cast<size_t>(i)] < 0)
        return nullptr;
      return &(*parts)[static_cast<size_t>(part_of_item[static_cast<size_t>(i)])];
    }
    template <typename L>
    bool filter(L& n) {
      if (!part_list_ || &n != part_list_) return false;
      part_list_ = nullptr;
      if (n.size() != walk_parts_->size()) return false;
      if constexpr (std::is_same_v<L, ast::List<ast::Stmt>>)
        if (!walks_stmts_by_default(static_cast<const P&>(*this), n)) return false;
      *filtered_ = true;
      list_depth_ = this->walk_state.depth;
      for (size_t j = 0; j < n.size(); ++j)
        if ((*walk_parts_)[j]) visit::visit_mut_with(n[j], static_cast<visit::VisitMut&>(*this));
      return true;
    }
    // Walks the marked parts of item `n` without the way down to them, at the depth the way
    // down reaches them (learned from an earlier item of the same shape), as filter() would
    // walk them; says whether it could. A pass with work of its own around each item's walk
    // does it around this walk too (around_item); a pass with another walk of module items
    // than the default cannot walk parts alone.
    bool walk_alone(ast::ModuleItem& n, ItemPartWalk& w) {
      constexpr bool kAround = requires(P& p, ast::ModuleItem& item) { p.around_item(item, [] {}); };
      if constexpr (!kAround && !visit::kKeptMethods<P>.has(visit::method_bits::module_item_bit)) {
        return false;
      } else {
        if (w.shape < 0 || depths_[static_cast<size_t>(w.shape)] == 0) return false;
        const std::uint32_t base = this->walk_state.depth;
        auto walk_marked = [&](auto& list) {
          this->walk_state.depth = base + depths_[static_cast<size_t>(w.shape)];
          for (size_t j = 0; j < list.size(); ++j)
            if (w.walk[j]) visit::visit_mut_with(list[j], static_cast<visit::VisitMut&>(*this));
          this->walk_state.depth = base;
        };
        auto walk_parts = [&] {
          if (w.shape & 1) walk_marked(*static_cast<ast::List<ast::ClassMember>*>(const_cast<void*>(w.list)));
          else walk_marked(*static_cast<ast::List<ast::Stmt>*>(const_cast<void*>(w.list)));
        };
        if (w.shape & 1) {
          if (static_cast<const ast::List<ast::ClassMember>*>(w.list)->size() != w.walk.size()) return false;
        } else {
          const auto& stmts = *static_cast<const ast::List<ast::Stmt>*>(w.list);
          if (stmts.size() != w.walk.size() || !walks_stmts_by_default(static_cast<const P&>(*this), stmts)) return false;
        }
        if constexpr (kAround) P::around_item(n, walk_parts);
        else walk_parts();
        w.walked_alone = true;
        return true;
      }
    }
    const void* part_list_ = nullptr;
    const std::span<const char>* walk_parts_ = nullptr;
    bool* filtered_ = nullptr;
    std::uint32_t list_depth_ = 0;  // the walk's depth where filter() met the part list
    PartDepths depths_{};
  };
  Filtered pass_;
  std::function<std::optional<ErrorChain>(P&, ast::Module&)> run_;
  std::function<void(const P&, NodeCensus&)> narrow_;
  std::optional<ErrorChain> error_;
};

// A module-level pass told which items to walk (see CensusPass::run_filtered); it may refuse
// its input as CheckedModulePass does.
// What a module pass told which items to walk (see MaskedModulePass) learns of the items, and
// tells of them.
class MaskedItems {
 public:
  MaskedItems(const std::vector<char>& walk, const std::vector<NodeCensus>* census, std::vector<char>& unchanged)
      : walk(walk), census_(census), unchanged_(unchanged) {}
  // One mark per item: the items to walk.
  const std::vector<char>& walk;
  // Whether item `i` may hold any of `c`, as far as the census knows (every item may, without
  // a census).
  bool may_hold(size_t i, const NodeCensus& c) const {
    return !census_ || i >= census_->size() || (*census_)[i].meets(c);
  }
  // Item `i` was walked and left as it was (see CensusPass::unchanged).
  void left_as_it_was(size_t i) {
    if (i < unchanged_.size()) unchanged_[i] = 1;
  }

 private:
  const std::vector<NodeCensus>* census_;
  std::vector<char>& unchanged_;
};

class MaskedModulePass final : public CensusPass {
 public:
  using Fn = std::function<std::expected<void, ErrorChain>(ast::Module&, const std::vector<char>&)>;
  // The same for a pass that reads the census of the items, or tells which it left as they
  // were (see MaskedItems).
  using ItemsFn = std::function<std::expected<void, ErrorChain>(ast::Module&, MaskedItems&)>;
  explicit MaskedModulePass(Fn fn) : fn_(std::move(fn)) {}
  explicit MaskedModulePass(ItemsFn fn) : items_fn_(std::move(fn)) {}
  void run(ast::Module& m) override { run_filtered(m, std::vector<char>(m.body.size(), 1)); }
  bool filters_items() const override { return true; }
  void know_census(const std::vector<NodeCensus>* items) override { census_ = items; }
  void run_filtered(ast::Module& m, const std::vector<char>& walk) override {
    std::expected<void, ErrorChain> r;
    if (items_fn_) {
      unchanged_.assign(m.body.size(), 0);
      MaskedItems items(walk, census_, unchanged_);
      r = items_fn_(m, items);
    } else {
      r = fn_(m, walk);
    }
    census_ = nullptr;
    if (!r) error_ = std::move(r.error());
  }
  const std::vector<char>* unchanged() const override { return items_fn_ ? &unchanged_ : nullptr; }
  std::optional<ErrorChain> take_error() override { return std::exchange(error_, std::nullopt); }
  PassPtr copy_into(PassArena& room) const override { return copy_pass_into(*this, room); }

 private:
  Fn fn_;
  ItemsFn items_fn_;
  const std::vector<NodeCensus>* census_ = nullptr;
  std::vector<char> unchanged_;
  std::optional<ErrorChain> error_;
};

// Where the census of an item's parts is kept (see PassReach::by_part): the list the parts
// are, by address (null: none known), and their stretch of the chain's part census.
struct ItemParts {
  const void* list = nullptr;
  std::uint32_t begin = 0;
  std::uint32_t count = 0;
};

// The census of each item of a module, and of each part of the items that have parts (see
// PassReach::by_part), as the chain keeps them (see CensusChain::use_first_census).
struct ModuleCensus {
  std::vector<NodeCensus> items;
  // Of each item, what it holds outside its parts (all of it, for an item whose parts are not
  // known); missing, the items' census stands for it.
  std::vector<NodeCensus> shells;
  std::vector<ItemParts> parts;         // one per item
  std::vector<NodeCensus> part_census;  // the stretches `parts` point into
  // Items whose census is to be counted again before it is used (in item order).
  std::vector<std::uint32_t> recount;
  // Set when the walk that took it could not count some item: the census is not to be used.
  bool failed = false;
};

// The reach of a fused group's first row whose walk does the work of two rows that act on
// syntax of their own apiece (see chain/joined_enter_hooks.h): it walks the items and parts that either
// reach meets, and they gain what either makes. Both rows keep to what they act on (acts_on
// set), change items in place and take nothing, and walk by part alike; `row` names the first
// in the internal error a reach that cannot be joined is.
PassReach joined_reach(RowName row, const PassReach& first, const PassReach& second);

class ChainCensus;

// A pass chain whose rows may say what their passes reach (see PassReach), with the census
// layer that walks each such pass only over what it can change.
class CensusChain : public PassChain {
 public:
  CensusChain();
  // A chain made from `plan`, a chain built once for options that many calls share and never
  // run itself: the rows and their reaches are the plan's, and a row's pass is copied from the
  // plan's when the row first runs (see PassChain::take_rows_of). Rows added afterwards, with
  // what one call alone brings, are this chain's own.
  explicit CensusChain(std::shared_ptr<const CensusChain> plan);
  // A visitor pass with its state, as PassChain's; a reach given later (reach()) steers it.
  template <typename P>
    requires std::derived_from<P, visit::VisitMut>
  CensusChain& add(RowName name, bool gate, P pass) {
    add_steerable<CensusVisitorPass<P>>(name, gate, std::move(pass));
    return *this;
  }
  // A visitor pass and what it can reach: it walks only the items it can change.
  template <typename P>
    requires std::derived_from<P, visit::VisitMut>
  CensusChain& add(RowName name, bool gate, P pass, PassReach r) {
    static_assert(visit::kKeptMethods<P>.has(visit::method_bits::module_items_bit),
                  "a pass that walks the item list itself cannot be left out item by item");
    if (r.by_part && !kWalksByPart<P>) internal_error_by_part(name);
    add_steerable<CensusVisitorPass<P>>(name, gate, std::move(pass));
    return reach(std::move(r));
  }
  // A visitor pass that acts on what its type declares (kDeclaredActsOn): `r` says the rest
  // of what it reaches, whatever acts_on it holds is replaced. A type that declares nothing
  // the census can count does not compile here; its row says what it acts on by hand.
  template <typename P>
    requires std::derived_from<P, visit::VisitMut>
  CensusChain& add_declared(RowName name, bool gate, P pass, PassReach r) {
    r.acts_on = declared_acts_on<P>();
    return add(name, gate, std::move(pass), std::move(r));
  }
  // A visitor made by `make` for the module it walks; a reach given later (reach()) steers it.
  template <typename P>
  CensusChain& add_made_for_module(RowName name, bool gate, std::function<P(ast::Module&)> make) {
    add_steerable<CensusModuleVisitorPass<P>>(name, gate, std::move(make));
    return *this;
  }
  // A visitor made by `make` for the module it walks, and what it can reach; `narrow`, when
  // given, tells from the pass's record of a run which of what the row says it may make it
  // made (see CensusPass::narrow_made).
  template <typename P>
  CensusChain& add_made_for_module(RowName name, bool gate, std::function<P(ast::Module&)> make, PassReach r,
                                   std::type_identity_t<std::function<void(const P&, NodeCensus&)>> narrow = {}) {
    if (r.by_part && !kWalksByPart<P>) internal_error_by_part(name);
    add_steerable<CensusModuleVisitorPass<P>>(name, gate, std::move(make), std::move(narrow));
    return reach(std::move(r));
  }
  // In a chain made from a plan: the pass of row `name`, one added to the plan with
  // add_made_for_module<P>, is made by `make`, which reads what this call alone brings.
  template <typename P>
  CensusChain& give_made_for_module(RowName name, std::function<P(ast::Module&)> make) {
    give_pass(name, make_pass<CensusModuleVisitorPass<P>>(std::move(make)));
    return *this;
  }
  // The same for a row added to the plan with add<P> (a visitor pass with its state), with
  // add_masked_module_pass and with add_checked_module_pass.
  template <typename P>
    requires std::derived_from<P, visit::VisitMut>
  CensusChain& give(RowName name, P pass) {
    give_pass(name, make_pass<CensusVisitorPass<P>>(std::move(pass)));
    return *this;
  }
  CensusChain& give_masked_module_pass(RowName name, MaskedModulePass::Fn fn) {
    give_pass(name, make_pass<MaskedModulePass>(std::move(fn)));
    return *this;
  }
  CensusChain& give_checked_module_pass(RowName name,
                                        std::function<std::expected<void, ErrorChain>(ast::Module&)> fn) {
    give_pass(name, make_pass<CheckedModulePass>(std::move(fn)));
    return *this;
  }
  // A visitor pass run through its own entry `run` (see ItemFilteredPass), and what it reaches:
  // it walks only the items whose census meets what it acts on, and always runs.
  template <typename P, typename F>
  CensusChain& add_item_filtered(RowName name, bool gate, P pass, F run, PassReach r) {
    return add_item_filtered(name, gate, std::move(pass), std::move(run), std::move(r),
                             std::function<void(const P&, NodeCensus&)>());
  }
  // The same, with `narrow` telling from the pass's record of a run which of what the row says
  // it may make it made (see CensusPass::narrow_made).
  template <typename P, typename F>
  CensusChain& add_item_filtered(RowName name, bool gate, P pass, F run, PassReach r,
                                 std::type_identity_t<std::function<void(const P&, NodeCensus&)>> narrow) {
    if (r.by_part && !kWalksByPart<P>) internal_error_by_part(name);
    add_steerable<ItemFilteredPass<P>>(
        name, gate, std::move(pass), std::function<std::optional<ErrorChain>(P&, ast::Module&)>(std::move(run)),
        std::move(narrow));
    return reach(std::move(r));
  }
  // The same, the pass made in place from `args`: no pass is moved into the row (moving some
  // tables allocates).
  template <typename P, typename F, typename... A>
  CensusChain& add_item_filtered_in_place(RowName name, bool gate, F run, PassReach r, A&&... args) {
    if (r.by_part && !kWalksByPart<P>) internal_error_by_part(name);
    add_steerable<ItemFilteredPass<P>>(name, gate, std::in_place,
                                       std::function<std::optional<ErrorChain>(P&, ast::Module&)>(std::move(run)),
                                       std::forward<A>(args)...);
    return reach(std::move(r));
  }
  // A module-level pass told which items to walk (see MaskedModulePass), and what it reaches.
  CensusChain& add_masked_module_pass(RowName name, bool gate, MaskedModulePass::Fn fn, PassReach r) {
    add_steerable<MaskedModulePass>(name, gate, std::move(fn));
    return reach(std::move(r));
  }
  CensusChain& add_masked_module_pass(RowName name, bool gate, MaskedModulePass::ItemsFn fn, PassReach r) {
    add_steerable<MaskedModulePass>(name, gate, std::move(fn));
    return reach(std::move(r));
  }
  // Rows as PassChain's, in the same table; an idle row acts on nothing.
  CensusChain& add_idle(RowName name) {
    PassChain::add_idle(name);
    return reach(PassReach{NodeCensus{}, NodeCensus{}, ItemChanges::None});
  }
  CensusChain& add_module_pass(RowName name, bool gate, std::function<void(ast::Module&)> fn) {
    PassChain::add_module_pass(name, gate, std::move(fn));
    return *this;
  }
  CensusChain& add_checked_module_pass(RowName name, bool gate,
                                       std::function<std::expected<void, ErrorChain>(ast::Module&)> fn) {
    PassChain::add_checked_module_pass(name, gate, std::move(fn));
    return *this;
  }
  CensusChain& add_unbuilt(RowName name, bool gate, RowGate kind) {
    PassChain::add_unbuilt(name, gate, kind);
    return *this;
  }
  // What the pass of the row added last can reach (see PassReach).
  CensusChain& reach(PassReach r);
  // Room for `n` rows and their reaches, for a table whose length is known.
  void reserve_rows(size_t n);
  // As PassChain's; the census leaves every item out of the rows named, which act on nothing
  // (what they do, the group's first row does, with the reach it was given).
  CensusChain& fused_with(std::initializer_list<RowName> rows);

  // The time the census took in the last run (counts of items, checks); zero when the run
  // was not timed.
  std::chrono::nanoseconds census_time() const;
  // For tests: with the census off, every pass walks every item.
  void use_census(bool on);
  // The census of the module as the next run() starts, taken by a walk that ran over it
  // before (see CensusCounting): the run starts from it instead of counting every item. One
  // that does not fit the module (another number of items, a failed count) is not used.
  void use_first_census(ModuleCensus census);
  // The items are counted noting the reads of classes too (see ClassReadsNoted), which some
  // row of the chain keys on; a first census given must have been taken so.
  CensusChain& count_class_reads();
  // check_after_each_pass() also counts every item afresh before each pass that the census
  // steers, and a census that misses syntax an item holds is an internal error naming the
  // pass that ran last.

 private:
  ChainCensus& census() const;
  // A row said to walk by part whose pass cannot.
  [[noreturn]] static void internal_error_by_part(RowName name);
  // A row whose pass the census can steer, the pass made in the chain's room: a reach given
  // for the row then steers that pass (see reach()).
  template <typename T, typename... A>
  void add_steerable(RowName name, bool gate, A&&... args) {
    PassPtr pass = make_pass<T>(std::forward<A>(args)...);
    last_steerable_ = static_cast<T*>(pass.get());
    add_row(name, gate, std::move(pass));
  }
  // The pass of the last row added that way.
  CensusPass* last_steerable_ = nullptr;
};

}  // namespace zek::driver
