#include <algorithm>
#include <cstdint>
#include <span>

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

// The names the statements of a list assign to, anywhere in them (in the functions they hold
// too: a call may come at any time).
class AssignedNames : public visit::SkipTypes<visit::Visit> {
 public:
  std::vector<Ident> names;
  void visit_assign_expr(const AssignExpr& n) override {
    if (const auto* e = n.left.get_if<Box<Expr>>()) {
      if (const auto* id = (*e)->get_if<Ident>()) names.push_back(*id);
    } else {
      utils::DeclIdCollector c;
      visit::visit_with(*n.left.as<Box<Pat>>(), c);
      for (Ident& id : c.ids) names.push_back(std::move(id));
    }
    visit::visit_children_with(n, *this);
  }
  void visit_update_expr(const UpdateExpr& n) override {
    if (const auto* id = n.arg->get_if<Ident>()) names.push_back(*id);
    visit::visit_children_with(n, *this);
  }
  bool holds(const Ident& id) const {
    return std::any_of(names.begin(), names.end(),
                       [&](const Ident& n) { return n.sym == id.sym && n.span.ctxt == id.span.ctxt; });
  }
};

// A function the code assigns another value to becomes a variable it can assign to.
Stmt const_arrow(FnDecl&& decl, bool assigned) {
  Ident name = std::move(decl.ident);
  ArrowExpr arrow = function_to_arrow(std::move(*decl.function));
  VarDeclarator d{SourceSpan(), Pat(BindingIdent{std::move(name), std::nullopt}), Box<Expr>(Expr(std::move(arrow))),
                  false, false};
  VarDecl var{SourceSpan(), assigned ? VarDeclKind::Let : VarDeclKind::Const, false, {}};
  var.decls.push_back(std::move(d));
  return Stmt(Decl(Box<VarDecl>(std::move(var))));
}

using Candidate = NestedFunctionRewriter::Candidate;

// Converts the candidates that keep their meaning as constants, and moves those to the top of
// the list (after its directives) in their order: a function declaration is there from the
// start of its scope, and no statement of the list may reach its constant before it is set.
void convert_in_list(List<Stmt>& list, std::span<const Candidate> candidates, std::vector<Atom> taken) {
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
  AssignedNames assigned;
  for (const Stmt& st : list) visit::visit_with(st, assigned);
  for (size_t i = head; i < list.size(); ++i)
    if (convert[i]) {
      FnDecl& decl = list[i].as<Decl>().as<FnDecl>();
      const bool reassigned = assigned.holds(decl.ident);
      out.push_back(const_arrow(std::move(decl), reassigned));
    }
  for (size_t i = head; i < list.size(); ++i)
    if (!convert[i]) out.push_back(std::move(list[i]));
  list = std::move(out);
}

// The names of the parameters of the function, arrow or constructor whose body a list is.
void add_param_names(const Function& f, std::vector<Atom>& out) {
  for (const Param& p : f.params) add_pattern_names(p.pat, out);
}
void add_param_names(const ArrowExpr& a, std::vector<Atom>& out) {
  for (const Pat& p : a.params) add_pattern_names(p, out);
}
void add_param_names(const Constructor& c, std::vector<Atom>& out) {
  for (const CtorParam& p : c.params) {
    if (const auto* plain = p.get_if<Param>()) {
      add_pattern_names(plain->pat, out);
    } else {
      const TsParamPropTarget& t = p.as<TsParamProp>().param;
      if (const auto* id = t.get_if<BindingIdent>()) out.push_back(id->id.sym);
      else add_pattern_names(*t.as<AssignPat>().left, out);
    }
  }
}

// Skips `n` when it is the list set aside in `skip`, which is then cleared.
template <typename L>
visit::Flow pass_over(const L*& skip, const L& n) {
  if (&n != skip) return visit::Flow::Descend;
  skip = nullptr;
  return visit::Flow::Skip;
}

}  // namespace

visit::Flow NestedFunctionRewriter::enter_function(Function& n) {
  uses_.enter();
  // The functions outside every body are not converted: their parameters and decorators are
  // not looked into.
  skip_params_ = depth_ == 0 ? &n.params : nullptr;
  skip_decorators_ = depth_ == 0 ? &n.decorators : nullptr;
  ++depth_;
  if (n.body) pending_.push_back(Pending{&n.body->stmts, Owner::Function, &n});
  return visit::Flow::Descend;
}

void NestedFunctionRewriter::leave_function(Function&) {
  skip_params_ = nullptr;
  skip_decorators_ = nullptr;
  --depth_;
  last_ = uses_.leave();
}

visit::Flow NestedFunctionRewriter::enter_arrow_expr(ArrowExpr& n) {
  skip_pats_ = depth_ == 0 ? &n.params : nullptr;
  ++depth_;
  if (auto* block = n.body->get_if<BlockStmt>()) pending_.push_back(Pending{&block->stmts, Owner::Arrow, &n});
  return visit::Flow::Descend;
}

void NestedFunctionRewriter::leave_arrow_expr(ArrowExpr&) {
  skip_pats_ = nullptr;
  --depth_;
}

visit::Flow NestedFunctionRewriter::enter_constructor(Constructor& n) {
  uses_.enter();
  if (n.body) pending_.push_back(Pending{&n.body->stmts, Owner::Constructor, &n});
  return visit::Flow::Descend;
}

visit::Flow NestedFunctionRewriter::enter_switch_case(SwitchCase& n) {
  pending_.push_back(Pending{&n.cons, Owner::Case, &n});
  return visit::Flow::Descend;
}

visit::Flow NestedFunctionRewriter::enter_params(List<Param>& n) { return pass_over(skip_params_, n); }

visit::Flow NestedFunctionRewriter::enter_decorators(List<Decorator>& n) { return pass_over(skip_decorators_, n); }

visit::Flow NestedFunctionRewriter::enter_pats(List<Pat>& n) { return pass_over(skip_pats_, n); }

visit::Flow NestedFunctionRewriter::enter_stmts(List<Stmt>& n) {
  Frame f{&n, Owner::None, nullptr, false, candidates_.size()};
  // A body's list comes after the parameters of its node, whose own bodies are left by then.
  if (!pending_.empty() && pending_.back().list == &n) {
    f.owner = pending_.back().owner;
    f.node = pending_.back().node;
    pending_.pop_back();
  }
  f.convert = depth_ > 0 && f.owner != Owner::Case;
  frames_.push_back(f);
  return visit::Flow::Descend;
}

void NestedFunctionRewriter::leave_stmt(Stmt& n) {
  if (frames_.empty() || !frames_.back().convert || !fn_decl_of(n)) return;
  // Only an element of the list counts, not a statement nested in one.
  const List<Stmt>& list = *frames_.back().list;
  const auto at = reinterpret_cast<std::uintptr_t>(&n), first = reinterpret_cast<std::uintptr_t>(list.data());
  if (at < first || at >= first + list.size() * sizeof(Stmt)) return;
  // The declaration's walk ends with its function's: last_ is what that function used.
  candidates_.push_back(Candidate{static_cast<size_t>(&n - list.data()), last_});
}

void NestedFunctionRewriter::leave_stmts(List<Stmt>& n) {
  const Frame f = frames_.back();
  frames_.pop_back();
  if (candidates_.size() == f.first_candidate) return;
  std::vector<Atom> params;
  switch (f.owner) {
    case Owner::Function: add_param_names(*static_cast<const Function*>(f.node), params); break;
    case Owner::Arrow: add_param_names(*static_cast<const ArrowExpr*>(f.node), params); break;
    case Owner::Constructor: add_param_names(*static_cast<const Constructor*>(f.node), params); break;
    case Owner::None:
    case Owner::Case: break;
  }
  convert_in_list(n, std::span<const Candidate>(candidates_).subspan(f.first_candidate), std::move(params));
  candidates_.resize(f.first_candidate);
}

void nested_functions_to_arrows(List<ModuleItem>& items) {
  NestedFunctionRewriter pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
