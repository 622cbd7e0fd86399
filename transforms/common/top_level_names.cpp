/*
 * Qualifies references inside classes where a class member has the same name as a top-level
 * declaration. qualify_shadowed_top_level_refs first records the declarations of all items and
 * then walks them, so a class may refer to a declaration that comes after it. For a class with
 * clashing members the scanner hands those members to a TopLevelRefQualifier, which replaces the
 * matching identifiers. collect_export_names is independent of this.
 */
#include "transforms/common/top_level_names.h"

#include "transforms/toolkit/syntax_builders.h"

namespace zek::transforms {

using namespace zek::ast;

void TopLevelShadowScanner::record_name(const Atom& name, HygieneContext ctxt) {
  top_level_names_.insert(name);
  names_by_context_[ctxt].insert(name);
}

// Only declarations that stand directly as statements are recorded, and of variables only plain
// bindings; a destructuring pattern adds no name.
void TopLevelShadowScanner::record_top_level_decl(const ModuleItem& item) {
  const auto* stmt = item.get_if<Stmt>();
  const auto* decl = stmt ? stmt->get_if<Decl>() : nullptr;
  if (!decl) return;
  auto rec = [&](const Ident& id) { record_name(id.sym, id.span.ctxt); };
  if (const auto* c = decl->get_if<ClassDecl>()) rec(c->ident);
  else if (const auto* f = decl->get_if<FnDecl>()) rec(f->ident);
  else if (const auto* i = decl->get_if<Box<TsInterfaceDecl>>()) rec((*i)->id);
  else if (const auto* t = decl->get_if<Box<TsTypeAliasDecl>>()) rec((*t)->id);
  else if (const auto* e = decl->get_if<Box<TsEnumDecl>>()) rec((*e)->id);
  else if (const auto* v = decl->get_if<Box<VarDecl>>()) {
    for (const auto& d : (*v)->decls)
      if (const auto* b = d.name.get_if<BindingIdent>()) rec(b->id);
  }
}

void TopLevelShadowScanner::visit_mut_class_members(List<ClassMember>& n) {
  if (top_level_names_.empty()) return visit::visit_mut_children_with(n, *this);
  absl::flat_hash_set<Atom> shadowed;
  for (const auto& member : n) {
    const PropKey* key = nullptr;
    if (const auto* p = member.get_if<ClassProp>()) key = &p->key;
    else if (const auto* m = member.get_if<ClassMethod>()) key = &m->key;
    const auto* id = key ? key->get_if<Ident>() : nullptr;
    if (id && top_level_names_.contains(id->sym)) shadowed.insert(id->sym);
  }
  if (shadowed.empty()) return visit::visit_mut_children_with(n, *this);
  // The qualifier keeps references to both sets and a view of the qualifier text, so it must not
  // outlive this call.
  TopLevelRefQualifier qualifier(names_by_context_, qualifier_.str(), shadowed);
  for (auto& member : n) visit::visit_mut_with(member, qualifier);
}

void TopLevelRefQualifier::leave_expr(Expr& n) {
  const auto* id = n.get_if<Ident>();
  if (!id || !shadowed_.contains(id->sym)) return;
  // With the qualifier pkg, foo becomes pkg.foo if foo was recorded under the same context; a
  // parameter foo has another context and stays.
  auto it = names_.find(id->span.ctxt);
  if (it == names_.end() || !it->second.contains(id->sym)) return;
  std::string path(qualifier_);
  path.push_back('.');
  path.append(id->sym.str());
  n = toolkit::make_member_chain_from_path(path, id->span);
}

void qualify_shadowed_top_level_refs(TopLevelShadowScanner& state, Module& module) {
  for (const auto& item : module.body) state.record_top_level_decl(item);
  for (auto& item : module.body) visit::visit_mut_with(item, state);
}

void ArkTsEmitScanner::collect_export_names(std::vector<std::string>& out, const NamedExport& decl) {
  for (const auto& spec : decl.specifiers) {
    const auto* named = spec.get_if<ExportNamedSpecifier>();
    if (!named) continue;
    // For export { a as b, c } this takes b and then c.
    const IdentOrStr& name = named->exported ? *named->exported : named->orig;
    if (const auto* id = name.get_if<Ident>()) out.push_back(id->sym.to_string());
  }
}

}  // namespace zek::transforms
