/*
 * Rewrites optional chains on the way out of each expression, so an inner link is settled before
 * the outer one looks at it. OptionalChainRewriter carries the optional mark on to a member that
 * follows a chain and also turns index accesses into get calls; OptionalIndexGetRewriter does the
 * second alone.
 */
#include "transforms/kotlin/expression_rewrites.h"

#include "transforms/toolkit/build.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// x?.[k] as the call x?.get(k); false when `n` is no optional index access.
bool index_to_get_call(Expr& n) {
  auto* chain = n.get_if<OptChainExpr>();
  if (!chain) return false;
  auto* member = chain->base->get_if<MemberExpr>();
  if (!member) return false;
  auto* computed = member->prop.get_if<ComputedPropName>();
  if (!computed) return false;
  // The key is moved out first, since assigning member->prop below destroys the computed name that
  // holds it.
  Box<Expr> key = std::move(computed->expr);
  SourceSpan key_span = computed->span;
  member->prop = MemberKey(Ident{key_span, Atom("get"), false});
  Box<Expr> callee(std::move(n));
  n = Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), tk::args(std::move(key)), std::nullopt});
  return true;
}

}  // namespace

void OptionalChainRewriter::leave_expr(Expr& n) {
  if (auto* m = n.get_if<MemberExpr>()) {
    const Expr& obj = *m->obj;
    bool after_chain = obj.is<OptChainExpr>();
    // A call made through a chain counts too: x?.[k].y has become x?.get(k).y by now, and ends as
    // x?.get(k)?.y.
    if (const auto* call = obj.get_if<CallExpr>()) {
      const auto* callee = call->callee.get_if<Box<Expr>>();
      after_chain = callee && (*callee)->is<OptChainExpr>();
    }
    if (!after_chain) return;
    // m points into n, so the member is moved out before n is overwritten.
    MemberExpr member = std::move(*m);
    n = Expr(OptChainExpr{SourceSpan(), SourceSpan(), Box<OptChainTarget>(OptChainTarget(std::move(member)))});
    return;
  }
  index_to_get_call(n);
}

void OptionalIndexGetRewriter::leave_expr(Expr& n) { index_to_get_call(n); }

void rewrite_optional_chains(Module& module) {
  OptionalChainRewriter pass;
  visit::visit_mut_with(module, pass);
}

void rewrite_optional_index_gets(Module& module) {
  OptionalIndexGetRewriter pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
