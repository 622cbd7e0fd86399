/*
 * Replaces identifier symbols through an atom table during one walk of the tree. The enter hooks
 * decide which identifiers count as bindings or references: some skip a subtree, others look up
 * one chosen identifier by hand. A key that must be walked but not renamed is noted in kept_,
 * which enter_ident clears when it reaches that node. Shorthand entries are rebuilt as key-value
 * pairs so that the old key survives.
 */
#include "transforms/common/ident_map.h"

namespace zek::transforms {

using namespace zek::ast;

IdentMapRenamer::IdentMapRenamer(const RenameMap& table) {
  auto atoms = std::make_shared<absl::flat_hash_map<Atom, Atom>>();
  atoms->reserve(table.size());
  for (const auto& [from, to] : table) atoms->emplace(Atom(from), Atom(to));
  // The bit number is the top six bits of a 64-bit product, so it is 0 to 63 and the shift stays
  // in range.
  for (const auto& [from, to] : *atoms) filter_ |= uint64_t{1} << filter_bit(from);
  table_ = std::move(atoms);
}

const Atom* IdentMapRenamer::renamed(const Ident& id) const {
  // A clear bit proves the name absent. A set bit may belong to another name, so the table still
  // decides.
  if (!(filter_ >> filter_bit(id.sym) & 1)) return nullptr;
  auto it = table_->find(id.sym);
  return it == table_->end() ? nullptr : &it->second;
}

visit::Flow IdentMapRenamer::enter_ident(Ident& n) {
  // Compared by address, not by name: another identifier with the same text is still renamed.
  if (&n == kept_) {
    kept_ = nullptr;
  } else if (const Atom* to = renamed(n)) {
    n.sym = *to;
  }
  return visit::Flow::Descend;
}

visit::Flow IdentMapRenamer::enter_ts_entity_name(TsEntityName& n) {
  TsEntityName* cur = &n;
  while (auto* q = cur->get_if<Box<TsQualifiedName>>()) cur = &(*q)->left;
  enter_ident(cur->as<Ident>());
  return visit::Flow::Skip;
}

visit::Flow IdentMapRenamer::enter_import_named_specifier(ImportNamedSpecifier& n) {
  enter_ident(n.local);
  return visit::Flow::Skip;
}

visit::Flow IdentMapRenamer::enter_prop_key(PropKey& n) {
  return n.is<ComputedPropName>() ? visit::Flow::Descend : visit::Flow::Skip;
}

visit::Flow IdentMapRenamer::enter_prop(Prop& n) {
  const auto* id = n.get_if<Ident>();
  const Atom* to = id ? renamed(*id) : nullptr;
  if (!to) return visit::Flow::Descend;
  // Both copies are taken before n is assigned, because id points into n.
  Ident value = *id;
  value.sym = *to;
  Ident key = *id;
  key.optional = false;
  n = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(std::move(value)))});
  // The value already has its new name. Walking it would look it up again: with a to b and b to c
  // in the table, a would end as c.
  return visit::Flow::Skip;
}

// {Array = x} binds a renamed name under the old key: {Array: ZEKArray = x}. The key is walked
// first and keeps its name; the default value is walked as any expression.
visit::Flow IdentMapRenamer::enter_object_pat_item(ObjectPatItem& n) {
  auto* ap = n.get_if<AssignPatProp>();
  if (ap && renamed(ap->key)) kept_ = &ap->key;
  return visit::Flow::Descend;
}

void IdentMapRenamer::leave_object_pat_item(ObjectPatItem& n) {
  auto* ap = n.get_if<AssignPatProp>();
  const Atom* to = ap ? renamed(ap->key) : nullptr;
  if (!to) return;
  // Everything needed is copied or moved out of ap before n is overwritten, since ap points into
  // n.
  Ident binding = ap->key;
  binding.sym = *to;
  Pat value = BindingIdent{std::move(binding), std::nullopt};
  if (ap->value) value = AssignPat{ap->span, Box<Pat>(std::move(value)), std::move(*ap->value), std::nullopt};
  Ident key = ap->key;
  key.optional = false;
  n = ObjectPatItem(KeyValuePatProp{PropKey(std::move(key)), Box<Pat>(std::move(value))});
}

visit::Flow IdentMapRenamer::enter_ts_enum_member(TsEnumMember& n) {
  if (auto* id = n.id.get_if<Ident>()) kept_ = id;
  return visit::Flow::Descend;
}

template <typename Signature>
visit::Flow IdentMapRenamer::keep_key(Signature& n) {
  if (!n.computed)
    if (auto* id = n.key->template get_if<Ident>()) kept_ = id;
  return visit::Flow::Descend;
}

visit::Flow IdentMapRenamer::enter_ts_property_signature(TsPropertySignature& n) { return keep_key(n); }
visit::Flow IdentMapRenamer::enter_ts_getter_signature(TsGetterSignature& n) { return keep_key(n); }
visit::Flow IdentMapRenamer::enter_ts_setter_signature(TsSetterSignature& n) { return keep_key(n); }
visit::Flow IdentMapRenamer::enter_ts_method_signature(TsMethodSignature& n) { return keep_key(n); }

void rename_through_map(List<ModuleItem>& items, const RenameMap& table) {
  if (table.empty()) return;
  IdentMapRenamer pass(table);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
