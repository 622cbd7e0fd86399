/*
 * Edits the items of declaration files in place: one pass deletes variables that only describe an
 * object shape, and the others simplify the value type of two-argument `Map` references.
 * DeclarationRewriter does the simplifying wherever its walk goes, while
 * DeclarationInterfaceRewriter merely finds interfaces and hands each member to it. Nested lists
 * and types are handled before the ones around them.
 */
#include "transforms/common/declaration_files.h"

#include "transforms/common/type_queries.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

const VarDecl* item_var_decl(const ModuleItem& item) {
  const Decl* decl = nullptr;
  if (const auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  if (const auto* md = item.get_if<ModuleDecl>()) {
    if (const auto* e = md->get_if<ExportDecl>()) decl = &e->decl;
  }
  const auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
  return var ? var->get() : nullptr;
}

// The first declarator binds a name typed by an object type literal and has no value.
bool is_shape_declaration(const ModuleItem& item) {
  const VarDecl* var = item_var_decl(item);
  if (!var || var->decls.empty()) return false;
  const VarDeclarator& first = var->decls.front();
  const auto* id = first.name.get_if<BindingIdent>();
  // `declare const a: { x: number }` matches, while `declare const a: A` does not, since a type
  // reference is no literal.
  return id && id->type_ann && (*id->type_ann)->type_ann->is<TsTypeLit>() && !first.init;
}

}  // namespace

void ExportDeclCollector::visit_mut_module_items(List<ModuleItem>& n) {
  // The walk brings the item list of every namespace and declared-module block back here.
  for (ModuleItem& item : n) visit::visit_mut_with(item, *this);
  std::erase_if(n, is_shape_declaration);
}

void DeclarationRewriter::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  visit::visit_mut_with(n.body, *this);
}

void DeclarationRewriter::visit_mut_ts_type_ref(TsTypeRef& n) {
  // Inner references go first, so `Map<string, Map<string, number | null> | null>` ends as
  // `Map<string, Map<string, number>>`.
  visit::visit_mut_children_with(n, *this);
  const auto* id = n.type_name.get_if<Ident>();
  if (!id || id->sym.str() != "Map" || !n.type_params || (*n.type_params)->params.size() != 2) return;
  Box<TsType>& value = (*n.type_params)->params[1];
  const auto* ui = value->get_if<TsUnionOrIntersectionType>();
  const auto* un = ui ? ui->get_if<TsUnionType>() : nullptr;
  if (!un) return;
  for (const auto& m : un->types) {
    const auto* k = m->get_if<TsKeywordType>();
    if (k && k->kind == TsKeywordKind::TsNullKeyword) continue;
    // Copied first because `m` lives in the union that the assignment replaces; the loop must end
    // there too, as the list it runs over is gone.
    TsType kept = *m;
    *value = std::move(kept);
    return;
  }
}

void DeclarationInterfaceRewriter::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  for (auto& member : n.body.body) {
    DeclarationRewriter rewriter;
    visit::visit_mut_with(member, rewriter);
  }
}

void collect_export_decls(List<ModuleItem>& items) {
  ExportDeclCollector pass;
  // Called on the list itself, since the top level must lose items as well; visiting item by item
  // would filter only nested lists.
  pass.visit_mut_module_items(items);
}

void rewrite_declaration_maps(List<ModuleItem>& items) {
  DeclarationRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

void rewrite_declaration_interfaces(List<ModuleItem>& items) {
  DeclarationInterfaceRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
