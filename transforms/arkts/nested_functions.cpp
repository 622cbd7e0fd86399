#include <algorithm>

#include "transforms/arkts/functions.h"
#include "utils/decl_ids.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

void add_pattern_names(const Pat& p, std::vector<Atom>& out) {
  utils::DeclIdCollector c;
  visit::visit_with(p, c);
  for (const Ident& id : c.ids) out.push_back(id.sym);
}

const FnDecl* fn_decl_of(const Stmt& s) {
  const auto* d = s.get_if<Decl>();
  return d ? d->get_if<FnDecl>() : nullptr;
}

// The names a statement of a list declares in the list's scope, other than a function's.
void add_declared_names(const Stmt& s, std::vector<Atom>& out) {
  const auto* d = s.get_if<Decl>();
  if (!d) return;
  switch (d->kind()) {
    case Decl::Kind::Var:
      for (const VarDeclarator& v : d->as<Box<VarDecl>>()->decls) add_pattern_names(v.name, out);
      return;
    case Decl::Kind::Class: out.push_back(d->as<ClassDecl>().ident.sym); return;
    case Decl::Kind::TsEnum: out.push_back(d->as<Box<TsEnumDecl>>()->id.sym); return;
    default: return;
  }
}

// A directive ("use strict") must stay the first statement of its body.
bool is_directive(const Stmt& s) {
  const auto* e = s.get_if<ExprStmt>();
  const auto* lit = e ? e->expr->get_if<Lit>() : nullptr;
  return lit && lit->is<Str>();
}

Stmt const_arrow(FnDecl&& decl) {
  Ident name = std::move(decl.ident);
  ArrowExpr arrow = function_to_arrow(std::move(*decl.function));
  VarDeclarator d{SourceSpan(), Pat(BindingIdent{std::move(name), std::nullopt}), Box<Expr>(Expr(std::move(arrow))),
                  false, false};
  VarDecl var{SourceSpan(), VarDeclKind::Const, false, {}};
  var.decls.push_back(std::move(d));
  return Stmt(Decl(Box<VarDecl>(std::move(var))));
}

struct Candidate {
  size_t index;
  CallContextUses::Uses uses;
};

// Converts the candidates that keep their meaning as constants, and moves those to the top of
// the list (after its directives) in their order: a function declaration is there from the
// start of its scope, and no statement of the list may reach its constant before it is set.
void convert_in_list(List<Stmt>& list, const std::vector<Candidate>& candidates, std::vector<Atom> taken) {
  for (size_t i = 0; i < list.size(); ++i)
    if (!fn_decl_of(list[i])) add_declared_names(list[i], taken);
  std::vector<Atom> fn_names;
  for (const Candidate& c : candidates) fn_names.push_back(fn_decl_of(list[c.index])->ident.sym);
  auto count = [](const std::vector<Atom>& v, const Atom& a) { return std::count(v.begin(), v.end(), a); };

  std::vector<char> convert(list.size(), 0);
  bool any = false;
  for (const Candidate& c : candidates) {
    const FnDecl& decl = *fn_decl_of(list[c.index]);
    const Atom& name = decl.ident.sym;
    if (!CallContextWalk::arrow_keeps_meaning(*decl.function, c.uses) || count(taken, name) != 0 ||
        count(fn_names, name) != 1)
      continue;
    convert[c.index] = 1;
    any = true;
  }
  if (!any) return;

  List<Stmt> out;
  out.reserve(list.size());
  size_t head = 0;
  while (head < list.size() && !convert[head] && is_directive(list[head])) out.push_back(std::move(list[head++]));
  for (size_t i = head; i < list.size(); ++i)
    if (convert[i]) out.push_back(const_arrow(std::move(list[i].as<Decl>().as<FnDecl>())));
  for (size_t i = head; i < list.size(); ++i)
    if (!convert[i]) out.push_back(std::move(list[i]));
  list = std::move(out);
}

}  // namespace

void NestedFunctionRewriter::visit_mut_function(Function& n) {
  uses_.enter();
  // The functions outside every body are not converted: their parameters and decorators are
  // not looked into.
  if (depth_ > 0) {
    visit::visit_mut_with(n.params, *this);
    visit::visit_mut_with(n.decorators, *this);
  }
  if (n.body) {
    body_params_.clear();
    for (const Param& p : n.params) add_pattern_names(p.pat, body_params_);
    ++depth_;
    visit::visit_mut_with(n.body->stmts, *this);
    --depth_;
  }
  last_ = uses_.leave();
}

void NestedFunctionRewriter::visit_mut_arrow_expr(ArrowExpr& n) {
  if (depth_ > 0) visit::visit_mut_with(n.params, *this);
  ++depth_;
  if (auto* block = n.body->get_if<BlockStmt>()) {
    body_params_.clear();
    for (const Pat& p : n.params) add_pattern_names(p, body_params_);
    visit::visit_mut_with(block->stmts, *this);
  } else {
    visit::visit_mut_with(*n.body, *this);
  }
  --depth_;
}

void NestedFunctionRewriter::visit_mut_constructor(Constructor& n) {
  uses_.enter();
  visit::visit_mut_with(n.key, *this);
  visit::visit_mut_with(n.params, *this);
  if (n.super_expr) visit::visit_mut_with(*n.super_expr, *this);
  visit::visit_mut_with(n.decorators, *this);
  if (n.body) {
    body_params_.clear();
    for (const CtorParam& p : n.params) {
      if (const auto* plain = p.get_if<Param>()) {
        add_pattern_names(plain->pat, body_params_);
      } else {
        const TsParamPropTarget& t = p.as<TsParamProp>().param;
        if (const auto* id = t.get_if<BindingIdent>()) body_params_.push_back(id->id.sym);
        else add_pattern_names(*t.as<AssignPat>().left, body_params_);
      }
    }
    visit::visit_mut_with(n.body->stmts, *this);
  }
  uses_.leave();
}

void NestedFunctionRewriter::visit_mut_switch_case(SwitchCase& n) {
  if (n.test) visit::visit_mut_with(**n.test, *this);
  case_list_ = true;
  visit::visit_mut_with(n.cons, *this);
}

void NestedFunctionRewriter::visit_mut_stmts(List<Stmt>& n) {
  const bool convert = depth_ > 0 && !case_list_;
  case_list_ = false;
  std::vector<Atom> params = std::move(body_params_);
  body_params_.clear();
  std::vector<Candidate> candidates;
  for (size_t i = 0; i < n.size(); ++i) {
    visit::visit_mut_with(n[i], *this);
    // The declaration's walk ends with its function's: last_ is what that function used.
    if (convert && fn_decl_of(n[i])) candidates.push_back(Candidate{i, last_});
  }
  if (!candidates.empty()) convert_in_list(n, candidates, std::move(params));
}

void nested_functions_to_arrows(List<ModuleItem>& items) {
  NestedFunctionRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
