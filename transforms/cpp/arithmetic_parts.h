#pragma once
// The parts of an arithmetic value as C++ computes it: the value itself and, through
// parentheses, a sign and the operators + - * /, its operands, in a loop (a chain of operators
// nests as deep as it is long).
#include <absl/container/inlined_vector.h>

#include "ast/nodes.h"

namespace zek::cpp {

// Calls `f` on each part of `e` until it returns true; whether it did.
template <class F>
bool any_arithmetic_part(const ast::Expr& e, F&& f) {
  using namespace zek::ast;
  absl::InlinedVector<const Expr*, 8> todo{&e};
  while (!todo.empty()) {
    const Expr* at = todo.back();
    todo.pop_back();
    if (f(*at)) return true;
    if (const auto* p = at->get_if<ParenExpr>()) {
      todo.push_back(p->expr.get());
    } else if (const auto* u = at->get_if<UnaryExpr>()) {
      if (u->op == UnaryOperator::Minus || u->op == UnaryOperator::Plus) todo.push_back(u->arg.get());
    } else if (const auto* b = at->get_if<BinExpr>()) {
      using B = BinaryOperator;
      if (b->op != B::Add && b->op != B::Sub && b->op != B::Mul && b->op != B::Div) continue;
      todo.push_back(b->left.get());
      todo.push_back(b->right.get());
    }
  }
  return false;
}

}  // namespace zek::cpp
