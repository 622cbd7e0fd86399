#include "transforms/common/ident_map.h"

namespace zek::transforms {

using namespace zek::ast;

IdentMapRenamer::IdentMapRenamer(const RenameMap& table) {
  auto atoms = std::make_shared<absl::flat_hash_map<Atom, Atom>>();
  atoms->reserve(table.size());
  for (const auto& [from, to] : table) atoms->emplace(Atom(from), Atom(to));
  table_ = std::move(atoms);
}

const Atom* IdentMapRenamer::renamed(const Ident& id) const {
  if (table_->empty()) return nullptr;
  auto it = table_->find(id.sym);
  return it == table_->end() ? nullptr : &it->second;
}

void IdentMapRenamer::visit_mut_ident(Ident& n) {
  if (const Atom* to = renamed(n)) n.sym = *to;
}

void IdentMapRenamer::visit_mut_ts_entity_name(TsEntityName& n) {
  TsEntityName* cur = &n;
  while (auto* q = cur->get_if<Box<TsQualifiedName>>()) cur = &(*q)->left;
  visit_mut_ident(cur->as<Ident>());
}

void IdentMapRenamer::visit_mut_import_named_specifier(ImportNamedSpecifier& n) { visit_mut_ident(n.local); }

void IdentMapRenamer::visit_mut_prop_key(PropKey& n) {
  if (auto* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void IdentMapRenamer::visit_mut_prop(Prop& n) {
  const auto* id = n.get_if<Ident>();
  const Atom* to = id ? renamed(*id) : nullptr;
  if (!to) return visit::visit_mut_children_with(n, *this);
  Ident value = *id;
  value.sym = *to;
  Ident key = *id;
  key.optional = false;
  n = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(std::move(value)))});
}

void IdentMapRenamer::visit_mut_object_pat_item(ObjectPatItem& n) {
  auto* ap = n.get_if<AssignPatProp>();
  const Atom* to = ap ? renamed(ap->key) : nullptr;
  if (!to) return visit::visit_mut_children_with(n, *this);
  if (ap->value) visit_mut_expr(**ap->value);
  Ident binding = ap->key;
  binding.sym = *to;
  Pat value = BindingIdent{std::move(binding), std::nullopt};
  if (ap->value) value = AssignPat{ap->span, Box<Pat>(std::move(value)), std::move(*ap->value), std::nullopt};
  Ident key = ap->key;
  key.optional = false;
  n = ObjectPatItem(KeyValuePatProp{PropKey(std::move(key)), Box<Pat>(std::move(value))});
}

void IdentMapRenamer::visit_mut_private_name(PrivateName&) {}

void IdentMapRenamer::visit_mut_ts_enum_member(TsEnumMember& n) {
  if (n.init) visit_mut_expr(**n.init);
}

template <typename Signature>
void IdentMapRenamer::visit_signature(Signature& n) {
  if (n.computed) return visit::visit_mut_children_with(n, *this);
  // The key is put back after the walk of the rest (types, parameters).
  auto* id = n.key->template get_if<Ident>();
  const Atom kept = id ? id->sym : Atom();
  visit::visit_mut_children_with(n, *this);
  if (id) id->sym = kept;
}

void IdentMapRenamer::visit_mut_ts_property_signature(TsPropertySignature& n) { visit_signature(n); }
void IdentMapRenamer::visit_mut_ts_getter_signature(TsGetterSignature& n) { visit_signature(n); }
void IdentMapRenamer::visit_mut_ts_setter_signature(TsSetterSignature& n) { visit_signature(n); }
void IdentMapRenamer::visit_mut_ts_method_signature(TsMethodSignature& n) { visit_signature(n); }

void rename_through_map(List<ModuleItem>& items, const RenameMap& table) {
  if (table.empty()) return;
  IdentMapRenamer pass(table);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
