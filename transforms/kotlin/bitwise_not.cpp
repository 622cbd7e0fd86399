/*
 * Turns `~x` into the method call `x.inv()`, replacing the expression node in place as the walk
 * enters it.
 */
#include "transforms/kotlin/expression_rewrites.h"

#include <cmath>

#include "transforms/toolkit/build.h"

namespace zek::kotlin {

using namespace zek::ast;

void BitwiseNotLowering::enter_expr(Expr& n) {
  auto* u = n.get_if<UnaryExpr>();
  if (!u || u->op != UnaryOperator::Tilde) return;
  // Moved out first, because assigning to `n` below destroys the unary node that holds the
  // operand.
  Box<Expr> operand = std::move(u->arg);
  // A negative literal (left by an earlier pass) needs parentheses before ".inv()".
  if (const auto* lit = operand->get_if<Lit>()) {
    // signbit also catches -0.0, which a `< 0` test would miss.
    if (const auto* num = lit->get_if<Number>(); num && std::signbit(num->value))
      operand = tk::paren(SourceSpan(), std::move(operand));
  }
  static const Atom inv("inv");
  Box<Expr> callee = tk::member({.span = u->span, .obj = std::move(operand), .prop = inv});
  n = Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), List<ExprOrSpread>(), std::nullopt});
}

void lower_bitwise_not(Module& module) {
  BitwiseNotLowering pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
