#include "transforms/common/operators.h"

#include <optional>

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

std::optional<BinaryOperator> expansion_of(AssignOperator op) {
  switch (op) {
    case AssignOperator::LShiftAssign: return BinaryOperator::LShift;
    case AssignOperator::RShiftAssign: return BinaryOperator::RShift;
    case AssignOperator::ZeroFillRShiftAssign: return BinaryOperator::ZeroFillRShift;
    case AssignOperator::BitOrAssign: return BinaryOperator::BitOr;
    case AssignOperator::BitXorAssign: return BinaryOperator::BitXor;
    case AssignOperator::BitAndAssign: return BinaryOperator::BitAnd;
    case AssignOperator::NullishAssign: return BinaryOperator::NullishCoalescing;
    default: return std::nullopt;
  }
}

// Right operands that bind looser than (or mix badly with) the binary operator around them.
bool needs_parens(const Expr& e) {
  return e.is<UnaryExpr>() || e.is<BinExpr>() || e.is<CondExpr>() || e.is<AwaitExpr>() || e.is<TsAsExpr>() ||
         e.is<AssignExpr>() || e.is<ArrowExpr>() || e.is<YieldExpr>() || e.is<SeqExpr>();
}

// Reading these twice, with nothing but a read of the same kind in between, gives the same
// value: names, `this` and literal keys.
bool is_stable(const Expr& e) {
  if (e.is<Ident>() || e.is<ThisExpr>()) return true;
  if (const auto* lit = e.get_if<Lit>()) return lit->is<Str>() || lit->is<Number>();
  return false;
}

}  // namespace

Box<Expr> OperatorAssignRewriter::keep_in_temp(Box<Expr>& slot, List<VarDeclarator>& temps) {
  Ident temp = names_.make("_ref", SourceSpan());
  VarDeclarator d;
  d.name = Pat(BindingIdent{temp, std::nullopt});
  temps.push_back(std::move(d));
  Box<Expr> value(take(slot));
  Box<Expr> set = tk::assign({.span = SourceSpan(), .op = AssignOperator::Assign,
                              .left = Box<Expr>(Expr(temp)), .right = std::move(value)});
  slot = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(set)}));
  return Box<Expr>(Expr(temp));
}

Box<Expr> OperatorAssignRewriter::reread_target(Expr& target, List<VarDeclarator>& temps) {
  if (auto* paren = target.get_if<ParenExpr>()) return reread_target(*paren->expr, temps);
  if (auto* m = target.get_if<MemberExpr>()) {
    auto* key = m->prop.get_if<ComputedPropName>();
    const bool key_stable = !key || is_stable(*key->expr);
    // A key with effects could change the object's name too: both are kept then.
    Box<Expr> obj = (is_stable(*m->obj) && (key_stable || m->obj->is<ThisExpr>())) ? Box<Expr>(toolkit::clone(*m->obj))
                                                                                   : keep_in_temp(m->obj, temps);
    MemberKey prop = key_stable ? toolkit::clone(m->prop)
                                : MemberKey(ComputedPropName{key->span, keep_in_temp(key->expr, temps)});
    return Box<Expr>(Expr(MemberExpr{m->span, std::move(obj), std::move(prop)}));
  }
  if (auto* s = target.get_if<SuperPropExpr>()) {
    auto* key = s->prop.get_if<ComputedPropName>();
    if (key && !is_stable(*key->expr)) {
      Box<Expr> temp = keep_in_temp(key->expr, temps);
      return Box<Expr>(Expr(SuperPropExpr{s->span, s->obj, SuperKey(ComputedPropName{key->span, std::move(temp)})}));
    }
  }
  return Box<Expr>(toolkit::clone(target));
}

Expr OperatorAssignRewriter::expand_compound_assign(AssignExpr& a, BinaryOperator op) {
  // A name written as a pattern is read as the name.
  if (auto* pat = a.left.get_if<Box<Pat>>()) {
    if (auto* inner = (*pat)->get_if<Box<Expr>>()) a.left = AssignLeft(std::move(*inner));
    else if (auto* id = (*pat)->get_if<BindingIdent>()) a.left = AssignLeft(Box<Expr>(Expr(std::move(id->id))));
    else return Expr(std::move(a));  // no other pattern takes a compound operator
  }
  List<VarDeclarator> temps;
  Box<Expr> reread = reread_target(*a.left.as<Box<Expr>>(), temps);
  if (!temps.empty()) {
    VarDecl decl{SourceSpan(), VarDeclKind::Var, false, std::move(temps)};
    insert_before(Stmt(Decl(Box<VarDecl>(std::move(decl)))));
  }
  Box<Expr> right = std::move(a.right);
  if (needs_parens(*right)) right = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(right)}));
  Box<Expr> bin = tk::bin({.span = SourceSpan(), .op = op, .left = std::move(reread), .right = std::move(right)});
  return Expr(AssignExpr{a.span, AssignOperator::Assign, std::move(a.left), std::move(bin)});
}

void OperatorAssignRewriter::leave_expr(Expr& e) {
  auto* a = e.get_if<AssignExpr>();
  if (!a) return;
  auto op = expansion_of(a->op);
  if (!op) return;
  Expr expanded = expand_compound_assign(*a, *op);
  e = std::move(expanded);
}

void expand_compound_assigns(List<ModuleItem>& items) {
  OperatorAssignRewriter pass;
  visit::prime_walk(pass);
  pass.visit_mut_module_items(items);
}

// ---- OperatorsLowering

void OperatorsLowering::paren_fn_type(TsTypeAnn& ann, bool make_optional) {
  if (!ann.type_ann->is<TsFnOrConstructorType>()) return;
  TsType fn = std::move(*ann.type_ann);
  TsType wrapped(TsParenthesizedType{SourceSpan(), Box<TsType>(std::move(fn))});
  if (make_optional) wrapped = TsType(TsOptionalType{SourceSpan(), Box<TsType>(std::move(wrapped))});
  *ann.type_ann = std::move(wrapped);
}

void OperatorsLowering::visit_mut_param(Param& n) {
  if (auto* id = n.pat.get_if<BindingIdent>(); id && id->id.optional && id->type_ann) paren_fn_type(**id->type_ann, true);
  visit::visit_mut_children_with(n, *this);
}

void OperatorsLowering::visit_mut_ts_property_signature(TsPropertySignature& n) {
  if (n.optional && n.type_ann) paren_fn_type(**n.type_ann, true);
  visit::visit_mut_children_with(n, *this);
}

void OperatorsLowering::visit_mut_class_prop(ClassProp& n) {
  if (n.type_ann) {
    if (switches_.b && !switches_.a) paren_fn_type(**n.type_ann, n.is_optional);
    else if (n.is_optional) paren_fn_type(**n.type_ann, true);
    else if (n.definite && switches_.c) paren_fn_type(**n.type_ann, false);
  }
  visit::visit_mut_children_with(n, *this);
}

void lower_operators(List<ModuleItem>& items, OperatorsLoweringSwitches switches) {
  OperatorsLowering pass(switches);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
