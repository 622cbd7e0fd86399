#pragma once
// Shorthands for the reaches a road's rows give their passes (see PassReach): a pass acting on
// syntax that most modules hold only here and there walks only the items that hold it; an item
// it walked is counted afresh afterwards unless the row says what the pass makes.
//
//   using namespace row_reach;
//   chain.add("SwiftDateRewriter", true, SwiftDateRewriter{},
//             by_part_alone(acting_on(census_of_names({"Date"}), NodeCensus{})));
#include <initializer_list>
#include <optional>
#include <utility>

#include "chain/census/census_chain.h"

namespace zek::driver::row_reach {

inline PassReach acting_on(NodeCensus acts_on) {
  return PassReach{std::move(acts_on), std::nullopt, ItemChanges::None};
}
inline PassReach acting_on(NodeCensus acts_on, NodeCensus creates) {
  return PassReach{std::move(acts_on), std::move(creates), ItemChanges::None};
}
// A row whose pass this road gives nothing to act on: it walks no item.
inline PassReach acting_on_nothing() { return PassReach{NodeCensus{}, NodeCensus{}, ItemChanges::None}; }
// A pass acting on what its type declares (see CensusChain::add_declared). The rows that say
// what their pass acts on by hand know more than its type: a trait of the nodes, a name, the
// kind of a value, or a pass whose type declares nothing the census counts.
inline PassReach as_declared(std::optional<NodeCensus> creates = std::nullopt) {
  return PassReach{std::nullopt, std::move(creates), ItemChanges::None};
}
// What a pass that makes assignments with these operators makes: them, and (for all the
// census knows) assignments to parameters.
inline NodeCensus assignments(std::initializer_list<ast::AssignOperator> ops) {
  return census_of_assign(ops) | census_of_traits({CensusTrait::ParamAssigned});
}
// A pass whose work on a statement of a function's body, or a member of a class, depends only
// on that part and what encloses it (see PassReach::by_part).
inline PassReach by_part(PassReach r) {
  r.by_part = true;
  return r;
}
// A pass by part whose work on a part depends on the part alone and stays in it (see
// PassReach::parts_alone).
inline PassReach by_part_alone(PassReach r) {
  r.by_part = true;
  r.parts_alone = true;
  return r;
}
// A pass that takes members out of a class's member list and leaves the others as they were.
inline PassReach removing_parts(PassReach r) {
  r.removes_parts = true;
  return r;
}
// A pass that rewrites a class's members from the class (or a function's body from the
// function) and walks into a member or statement only for what it acts on there: nested
// classes, say. Every part of an item it walked may gain what it makes.
inline PassReach by_part_from_enclosing(PassReach r) {
  r.by_part = true;
  r.touches_all_parts = true;
  return r;
}
// A pass that acts only on items holding some of `also` besides what it acts on (see
// PassReach::acts_also_on).
inline PassReach acting_also_on(PassReach r, NodeCensus also) {
  r.acts_also_on = also;
  return r;
}
// A pass that takes syntax out of the items it walks (see PassReach::takes).
inline PassReach taking(PassReach r, NodeCensus takes) {
  r.takes = takes;
  return r;
}
// A pass over the item list that may add items of its own (hoisted declarations, imports).
inline PassReach inserting_items_acting_on(std::optional<NodeCensus> acts_on,
                                           std::optional<NodeCensus> creates = std::nullopt) {
  return PassReach{std::move(acts_on), std::move(creates), ItemChanges::Inserts};
}
// A pass over the item list that may also remove or reorder items.
inline PassReach changing_items_acting_on(std::optional<NodeCensus> acts_on) {
  return PassReach{std::move(acts_on), std::nullopt, ItemChanges::Any};
}

// The entry of an item-filtered pass (see CensusChain::add_item_filtered) that cannot refuse
// its input.
template <typename F>
auto walking(F f) {
  return [f](auto& p, ast::Module& m) -> std::optional<ErrorChain> {
    f(p, m);
    return std::nullopt;
  };
}

}  // namespace zek::driver::row_reach
