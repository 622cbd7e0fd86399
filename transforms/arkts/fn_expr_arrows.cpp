#include "transforms/arkts/functions.h"

#include "transforms/common/bound_names.h"

namespace zek::arkts {

using namespace zek::ast;

visit::Flow FnExprToArrowRewriter::enter_fn_expr(FnExpr& n) {
  // The name is the function's own: only a use inside counts.
  pending_name_ = n.ident ? n.ident->sym : Atom();
  return visit::Flow::Descend;
}

visit::Flow FnExprToArrowRewriter::enter_function(Function&) {
  uses_.enter(std::exchange(pending_name_, Atom()));
  return visit::Flow::Descend;
}

namespace {

void parenthesize_arrow(Box<Expr>& e) {
  if (!e->is<ArrowExpr>()) return;
  const SourceSpan span = e->as<ArrowExpr>().span;
  Box<Expr> arrow = std::move(e);
  e = Box<Expr>(Expr(ParenExpr{span, std::move(arrow)}));
}

// Whether a name is bound anywhere in what the walk of `BoundNamesOver` met.
bool bound_in(const transforms::BoundNames& b, const Atom& name) {
  return b.others.contains(name) || b.functions.contains(name) || b.classes.contains(name) ||
         b.enums.contains(name) || b.namespaces.contains(name) || b.shorthand_pattern_keys.contains(name);
}

// The reads of a function expression's own name, made reads of the constant it is the value of.
class OwnNameToConstant : public visit::SkipTypes<visit::VisitMut> {
 public:
  OwnNameToConstant(Atom own, const Ident& constant) : own_(std::move(own)), constant_(constant) {}

  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, Ident>();
  void enter_expr(Expr& n) override { read_constant(n.as<Ident>()); }
  visit::Flow enter_prop(Prop& n) override {
    // {g} reads the name: it becomes {g: f}.
    auto* id = n.get_if<Ident>();
    if (!id || id->sym != own_) return visit::Flow::Descend;
    Ident key = *id;
    Ident value = *id;
    read_constant(value);
    n = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(std::move(value)))});
    return visit::Flow::Skip;
  }

 private:
  void read_constant(Ident& id) const {
    if (id.sym != own_) return;
    id.sym = constant_.sym;
    id.span.ctxt = constant_.span.ctxt;
  }
  Atom own_;
  const Ident& constant_;
};

// Makes the reads of the function expression's own name read `constant`, where that keeps
// what each read names: neither name is bound inside the function. False, and nothing changed,
// where it does not.
bool own_name_reads_constant(FnExpr& fn, const Ident& constant) {
  const Atom& own = fn.ident->sym;
  if (own == constant.sym) return true;
  transforms::BoundNamesOver<visit::SkipTypes<visit::VisitMut>> bound;
  bound.visit_mut_function(*fn.function);
  if (bound_in(bound.bound.names, own) || bound_in(bound.bound.names, constant.sym)) return false;
  OwnNameToConstant walk(own, constant);
  visit::visit_mut_with(*fn.function, walk);
  return true;
}

}  // namespace

visit::Flow ConstFnExprToArrowRewriter::enter_var_decl(VarDecl& n) {
  if (n.kind != VarDeclKind::Const) return visit::Flow::Descend;
  for (const VarDeclarator& d : n.decls) {
    const auto* name = d.name.get_if<BindingIdent>();
    const auto* fn = d.init ? (*d.init)->get_if<FnExpr>() : nullptr;
    if (name && fn && fn->ident) const_values_.push_back(ConstValue{&n, &**d.init, name->id});
  }
  return visit::Flow::Descend;
}

void ConstFnExprToArrowRewriter::leave_var_decl(VarDecl& n) {
  while (!const_values_.empty() && const_values_.back().decl == &n) const_values_.pop_back();
}

void FnExprToArrowRewriter::leave_expr(Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::Call:
      if (auto* callee = n.as<CallExpr>().callee.get_if<Box<Expr>>()) parenthesize_arrow(*callee);
      return;
    case Expr::Kind::Member: return parenthesize_arrow(n.as<MemberExpr>().obj);
    case Expr::Kind::OptChain:
      if (auto* m = n.as<OptChainExpr>().base->get_if<MemberExpr>()) parenthesize_arrow(m->obj);
      return;
    case Expr::Kind::TaggedTpl: return parenthesize_arrow(n.as<TaggedTpl>().tag);
    default: break;
  }
  // The function expression's walk ended just now: last_ is what its function used.
  auto* fn = n.get_if<FnExpr>();
  if (!fn) return;
  CallContextUses::Uses uses = last_;
  const Ident* constant = nullptr;
  if (uses.own_name) {
    for (size_t i = const_values_.size(); i-- > 0 && !constant;)
      if (const_values_[i].value == &n) constant = &const_values_[i].name;
    if (!constant) return;
    uses.own_name = false;
  }
  const bool plain = arrow_keeps_meaning(*fn->function, uses);
  if (!plain && !arrow_with_rest_keeps_meaning(*fn->function, uses)) return;
  if (constant && !own_name_reads_constant(*fn, *constant)) return;
  Function f = std::move(*fn->function);
  n = Expr(plain ? function_to_arrow(std::move(f)) : function_to_arrow_with_rest(std::move(f)));
}

void fn_exprs_to_arrows(List<ModuleItem>& items) {
  ConstFnExprToArrowRewriter pass;
  visit::visit_mut_with(items, pass);
}

}  // namespace zek::arkts
