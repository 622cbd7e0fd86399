/*
 * Records a module's declarations in tables by name, as copies that do not depend on the tree
 * afterwards. Classes are walked inside as well, while interfaces and type aliases are recorded
 * without a walk into their bodies.
 */
#include "utils/module_names.h"

namespace zek::utils {

using namespace zek::ast;

void ModuleNameSetBuilder::visit_class_decl(const ClassDecl& n) {
  // Classes nested in the class (in methods, property values) are recorded first.
  visit::visit_children_with(n, *this);
  // Recording after the walk lets an outer class win over a nested one of the same name.
  class_decls.insert_or_assign(n.ident.sym, *n.class_);
}

void ModuleNameSetBuilder::visit_ts_interface_decl(const TsInterfaceDecl& n) {
  interface_decls.insert_or_assign(n.id.sym, n);
}

void ModuleNameSetBuilder::visit_ts_type_alias_decl(const TsTypeAliasDecl& n) {
  const TsType& aliased = *n.type_ann;
  if (const auto* fn = aliased.get_if<TsFnOrConstructorType>()) {
    if (const auto* f = fn->get_if<TsFnType>()) fn_type_aliases.insert_or_assign(n.id.sym, *f);
  } else if (const auto* lit = aliased.get_if<TsTypeLit>()) {
    type_lit_aliases.insert_or_assign(n.id.sym, lit->members);
  }
}

void ModuleNameSetBuilder::visit_named_export(const NamedExport& n) {
  if (n.asserts) visit::visit_with(**n.asserts, *this);
  for (const ExportSpec& spec : n.specifiers) {
    const auto* named = spec.get_if<ExportNamedSpecifier>();
    // For export { a as b } this records b; export { a } has no alias and adds nothing, and a
    // string alias is passed over below.
    if (!named || !named->exported) continue;
    if (const auto* alias = named->exported->get_if<Ident>()) export_names.insert(alias->sym);
  }
}

}  // namespace zek::utils
