/*
 * Gathers identifier names from a tree, either as plain sets or keyed by source position. The
 * position table keeps names in one vector and finds them through a slot per source byte, with a
 * hash map for positions outside the covered stretch. The stretch has to be set before the walk,
 * or the names land in the hash map.
 */
#include "utils/module_idents.h"

#include <algorithm>

namespace zek::utils {

void NameTextCollector::visit_ident(const ast::Ident& n) { names.insert(n.sym); }

void ValueNameCollector::visit_ident(const ast::Ident& n) { names.insert(n.sym); }
// A computed key is walked because the expression in its brackets can read values, as in o[k].
void ValueNameCollector::visit_member_key(const ast::MemberKey& n) {
  if (n.is<ast::ComputedPropName>()) SkipTypes::visit_member_key(n);
}
void ValueNameCollector::visit_prop_key(const ast::PropKey& n) {
  if (n.is<ast::ComputedPropName>()) SkipTypes::visit_prop_key(n);
}

void ModuleIdentCollector::collect(const ast::Module& module) {
  names_by_pos.cover(module.span);
  for (const auto& item : module.body) visit::visit_with(item, *this);
}

void ModuleIdentCollector::visit_ident(const ast::Ident& n) { names_by_pos.add(n.span.lo, n.sym); }

// The held names are read out first because their slots are relative to the old base_, then added
// again under the new one. With a span of 100 to 160, position 112 gets slot 12. An empty span
// leaves no slots, so every name is hashed. Pointers from an earlier find() do not survive this
// call.
void NamesByPos::cover(SourceSpan span) {
  std::vector<std::pair<SourcePos, Atom>> held = entries();
  names_.clear();
  others_.clear();
  base_ = span.lo.value;
  size_ = span.hi.value > span.lo.value ? span.hi.value - span.lo.value : 0;
  narrow_ = size_ < UINT16_MAX;
  narrow_slots_.clear();
  wide_slots_.clear();
  if (narrow_) narrow_slots_.resize(size_);
  else wide_slots_.resize(size_);
  // About one identifier starts in every dozen bytes of everyday code: room for that many at once.
  names_.reserve(size_ / 12);
  for (auto& [pos, name] : held) add(pos, std::move(name));
}

bool NamesByPos::add_other(SourcePos pos, const Atom& name) {
  // try_emplace leaves an existing entry alone, so the old name is still there to compare before
  // it is overwritten.
  auto [it, added] = others_.try_emplace(pos, name);
  if (added) return false;
  const bool other = it->second != name;
  it->second = name;
  return other;
}

// The index is the slot's value less one. The slot itself stays as it is, since the name keeps its
// place in names_.
bool NamesByPos::replace(uint32_t index, const Atom& name) {
  const bool other = names_[index] != name;
  names_[index] = name;
  return other;
}

std::vector<std::pair<SourcePos, Atom>> NamesByPos::entries() const {
  std::vector<std::pair<SourcePos, Atom>> out;
  for (uint32_t at = 0; at < size_; ++at)
    if (const uint32_t held = slot(at)) out.emplace_back(SourcePos(base_ + at), names_[held - 1]);
  for (const auto& [pos, name] : others_) out.emplace_back(pos, name);
  // The hashed names come in no set order. No position is in both tables, so the sort has no ties.
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

}  // namespace zek::utils
