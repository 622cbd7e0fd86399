#include "utils/decl_ids.h"

namespace zek::utils {

using namespace zek::ast;

void DeclIdCollector::visit_pat(const Pat& p) {
  visit::visit_children_with(p, *this);
  if (const auto* b = p.get_if<BindingIdent>()) ids.push_back(b->id);
}

void DeclIdCollector::visit_assign_pat_prop(const AssignPatProp& p) {
  // `{ key = default }`: the default is evaluated before the key is bound.
  if (p.value) visit_expr(**p.value);
  ids.push_back(p.key);
}

void DeclIdCollector::visit_var_decl(const VarDecl& d) {
  if (d.declare) return;
  visit::visit_children_with(d, *this);
}

void DeclIdCollector::visit_fn_decl(const FnDecl& d) {
  ids.push_back(d.ident);
  visit::visit_children_with(*d.function, *this);
}

void DeclIdCollector::visit_assign_expr(const AssignExpr& e) { visit_expr(*e.right); }

List<Ident> collect_decls(const Stmt& s) {
  DeclIdCollector c;
  c.visit_stmt(s);
  return std::move(c.ids);
}

List<Ident> collect_decls(const Box<Stmt>& s) { return collect_decls(*s); }

std::optional<VarDecl> hoist_declared_ids(const Stmt& s) {
  List<Ident> ids = collect_decls(s);
  if (ids.empty()) return std::nullopt;
  VarDecl decl{SourceSpan(), VarDeclKind::Var, false, {}};
  decl.decls.reserve(ids.size());
  for (Ident& id : ids) {
    SourceSpan span = id.span;
    decl.decls.push_back(VarDeclarator{span, Pat(BindingIdent{std::move(id), std::nullopt}), std::nullopt, false, false});
  }
  return decl;
}

std::optional<VarDecl> hoist_declared_ids(const Box<Stmt>& s) { return hoist_declared_ids(*s); }

}  // namespace zek::utils
