#include "transforms/common/ident_map.h"

namespace zek::transforms {

using namespace zek::ast;

IdentMapRenamer::IdentMapRenamer(const RenameMap& table) {
  auto atoms = std::make_shared<absl::flat_hash_map<Atom, Atom>>();
  atoms->reserve(table.size());
  for (const auto& [from, to] : table) atoms->emplace(Atom(from), Atom(to));
  table_ = std::move(atoms);
}

void IdentMapRenamer::visit_mut_ident(Ident& n) {
  if (table_->empty()) return;
  auto it = table_->find(n.sym);
  if (it != table_->end()) n.sym = it->second;
}

void IdentMapRenamer::visit_mut_member_expr(MemberExpr& n) { visit::visit_mut_with(*n.obj, *this); }

void IdentMapRenamer::visit_mut_ts_entity_name(TsEntityName& n) {
  TsEntityName* cur = &n;
  while (auto* q = cur->get_if<Box<TsQualifiedName>>()) cur = &(*q)->left;
  visit_mut_ident(cur->as<Ident>());
}

void IdentMapRenamer::visit_mut_import_named_specifier(ImportNamedSpecifier& n) { visit_mut_ident(n.local); }

void rename_through_map(List<ModuleItem>& items, const RenameMap& table) {
  if (table.empty()) return;
  IdentMapRenamer pass(table);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
