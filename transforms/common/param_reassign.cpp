#include "transforms/common/param_reassign.h"

#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

Atom reassigned_name(const Atom& name) { return Atom("reassigned" + utils::capitalize_first(name.str())); }

// name, or name = default.
void add_param(ParamTable& table, Pat& pat) {
  if (auto* id = pat.get_if<BindingIdent>()) table.emplace(id->id.sym, id);
  else if (auto* a = pat.get_if<AssignPat>(); a && a->left->is<BindingIdent>())
    table.emplace(a->left->as<BindingIdent>().id.sym, &a->left->as<BindingIdent>());
}

}  // namespace

void ParamReassignFinder::note(const Ident& id) {
  auto it = table_.find(id.sym);
  if (it == table_.end()) return;
  for (const Atom& f : found)
    if (f == id.sym) return;
  found.push_back(id.sym);
  it->second->id.sym = reassigned_name(id.sym);
}

void ParamReassignFinder::visit_assign_expr(const AssignExpr& n) {
  if (const auto* e = n.left.get_if<Box<Expr>>()) {
    if (const auto* id = (*e)->get_if<Ident>()) note(*id);
  } else if (const auto* id = n.left.as<Box<Pat>>()->get_if<BindingIdent>()) {
    note(id->id);
  }
  visit::visit_children_with(n, *this);
}

void ParamReassignFinder::visit_update_expr(const UpdateExpr& n) {
  visit::visit_children_with(n, *this);
  if (const auto* id = n.arg->get_if<Ident>()) note(*id);
}

void rewrite_reassigned_params(const ParamTable& table, List<Stmt>& body) {
  if (table.empty()) return;
  ParamReassignFinder finder(table);
  for (const Stmt& s : body) visit::visit_with(s, finder);
  if (finder.found.empty()) return;
  List<Stmt> copies;
  copies.reserve(finder.found.size() + body.size());
  for (const Atom& name : finder.found) {
    copies.push_back(tk::var_decl({.span = SourceSpan(),
                                   .kind = VarDeclKind::Var,
                                   .name = tk::binding({.span = SourceSpan(), .name = name}),
                                   .init = tk::ident_expr({.span = SourceSpan(), .name = reassigned_name(name)})}));
  }
  for (Stmt& s : body) copies.push_back(std::move(s));
  body = std::move(copies);
}

void ParamReassignRewriter::visit_mut_function(Function& n) {
  if (!n.params.empty() && n.body) {
    ParamTable table;
    for (Param& p : n.params) add_param(table, p.pat);
    rewrite_reassigned_params(table, n.body->stmts);
  }
  visit::visit_mut_children_with(n, *this);
}

void ParamReassignRewriter::visit_mut_arrow_expr(ArrowExpr& n) {
  auto* body = n.body->get_if<BlockStmt>();
  if (!n.params.empty() && body) {
    ParamTable table;
    for (Pat& p : n.params)
      if (auto* id = p.get_if<BindingIdent>()) table.emplace(id->id.sym, id);
    rewrite_reassigned_params(table, body->stmts);
  }
  visit::visit_mut_children_with(n, *this);
}

void ParamReassignRewriter::visit_mut_constructor(Constructor& n) {
  if (!n.params.empty() && n.body) {
    ParamTable table;
    for (CtorParam& p : n.params)
      if (auto* param = p.get_if<Param>()) add_param(table, param->pat);
    rewrite_reassigned_params(table, n.body->stmts);
  }
  visit::visit_mut_children_with(n, *this);
}

void copy_reassigned_params(List<ModuleItem>& items) {
  ParamReassignRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
