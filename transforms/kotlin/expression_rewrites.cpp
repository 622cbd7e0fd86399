/*
 * Rewrites single expressions and object properties in place, with one small visitor per form and
 * a function that runs it over a module. Replacements are built from parts moved out of the old
 * node, so those parts must be taken before the node is assigned. rewrite_optional_chains has to
 * run before rewrite_optional_index_gets, which finishes the index accesses that the first one
 * makes optional.
 */
#include "transforms/kotlin/expression_rewrites.h"

#include <cmath>

#include "ast/span.h"
#include "transforms/toolkit/build.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

Box<Stmt> branch_block(Box<Expr> e) {
  // The span is read first because e is moved away on the way into the block.
  SourceSpan s = span_of(*e);
  List<Stmt> stmts;
  stmts.push_back(tk::expr_stmt(s, std::move(e)));
  return Box<Stmt>(tk::block_stmt(s, std::move(stmts)));
}

// x?.[k] as the call x?.get(k); false when `n` is no optional index access.
bool index_to_get_call(Expr& n) {
  auto* chain = n.get_if<OptChainExpr>();
  if (!chain) return false;
  auto* member = chain->base->get_if<MemberExpr>();
  if (!member) return false;
  auto* computed = member->prop.get_if<ComputedPropName>();
  if (!computed) return false;
  // The key must leave the member before the new property name overwrites the node that holds it.
  Box<Expr> key = std::move(computed->expr);
  SourceSpan key_span = computed->span;
  member->prop = MemberKey(Ident{key_span, Atom("get"), false});
  // The whole chain, now x?.get, becomes the callee, and n is then refilled with the call around
  // it.
  Box<Expr> callee(std::move(n));
  n = Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), tk::args(std::move(key)), std::nullopt});
  return true;
}

template <typename V>
void run(Module& module) {
  V pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace

void CondExprRewriter::enter_expr(Expr& n) {
  auto* c = n.get_if<CondExpr>();
  if (!c) return;
  // Built apart from n, since c points into n and assigning to n ends the node it reads.
  IfStmt made{c->span, std::move(c->test), branch_block(std::move(c->cons)), branch_block(std::move(c->alt))};
  n = Expr(std::move(made));
}

void BitwiseNotLowering::enter_expr(Expr& n) {
  auto* u = n.get_if<UnaryExpr>();
  if (!u || u->op != UnaryOperator::Tilde) return;
  Box<Expr> operand = std::move(u->arg);
  // A negative literal (left by an earlier pass) needs parentheses before ".inv()".
  if (const auto* lit = operand->get_if<Lit>()) {
    // In Kotlin a postfix call binds tighter than unary minus: -1.inv() is -(1.inv()), which is 2,
    // while (-1).inv() is 0. signbit also catches -0.0, which a test for less than zero would
    // miss.
    if (const auto* num = lit->get_if<Number>(); num && std::signbit(num->value))
      operand = tk::paren(SourceSpan(), std::move(operand));
  }
  Box<Expr> callee = tk::member({.span = u->span, .obj = std::move(operand), .prop = Atom("inv")});
  n = Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), List<ExprOrSpread>(), std::nullopt});
}

void MethodPropLowering::visit_mut_prop(Prop& n) {
  visit::visit_mut_children_with(n, *this);
  if (auto* m = n.get_if<MethodProp>()) {
    PropKey key = std::move(m->key);
    Box<Expr> value(Expr(FnExpr{std::nullopt, std::move(m->function)}));
    n = Prop(KeyValueProp{std::move(key), std::move(value)});
    return;
  }
  if (auto* kv = n.get_if<KeyValueProp>()) {
    if (auto* fn = kv->value->get_if<FnExpr>()) fn->ident.reset();
  }
}

void OptionalChainRewriter::leave_expr(Expr& n) {
  // Objects are handled before the members on them, so optionality spreads outwards: in a?.b.c.d
  // the access to c becomes optional first, and d then sees a chain as its object.
  if (auto* m = n.get_if<MemberExpr>()) {
    const Expr& obj = *m->obj;
    bool after_chain = obj.is<OptChainExpr>();
    // An object such as x?.get(k) is a call whose callee is the chain, so the chain is looked for
    // one level down.
    if (const auto* call = obj.get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      after_chain = callee && (*callee)->is<OptChainExpr>();
    }
    if (!after_chain) return;
    MemberExpr member = std::move(*m);
    // The property is kept as it was: a?.b[k] becomes a?.b?.[k], still an index access, which
    // OptionalIndexGetRewriter later turns into a get call.
    n = Expr(OptChainExpr{SourceSpan(), SourceSpan(), Box<OptChainTarget>(OptChainTarget(std::move(member)))});
    return;
  }
  index_to_get_call(n);
}

void OptionalIndexGetRewriter::leave_expr(Expr& n) { index_to_get_call(n); }

void rewrite_cond_exprs(Module& module) { run<CondExprRewriter>(module); }
void lower_bitwise_not(Module& module) { run<BitwiseNotLowering>(module); }
void lower_method_props(Module& module) { run<MethodPropLowering>(module); }
void rewrite_optional_chains(Module& module) { run<OptionalChainRewriter>(module); }
void rewrite_optional_index_gets(Module& module) { run<OptionalIndexGetRewriter>(module); }

}  // namespace zek::kotlin
