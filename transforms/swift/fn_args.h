#pragma once
// Function arguments as closures: a function expression passed straight to a call (behind
// assignments and parentheses: f(done = function () {...})) becomes an arrow function with
// its parameters, body, types and flags, as Swift writes closures. A function whose meaning
// an arrow would change stays a function: one that names itself inside its body, or reads
// its own `this` or `arguments` (an arrow takes those of the code around it).
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftFnArgToArrowRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The arguments are converted first; then the callee and the arguments are walked, so calls
  // inside a new arrow are handled too.
  void visit_mut_call_expr(ast::CallExpr& n) override;
};

// Whether turning the function expression into an arrow keeps its meaning: it does not name
// itself (when it has a name) and reads no `this` or `arguments` of its own.
bool arrow_keeps_meaning(const ast::FnExpr& fn);

}  // namespace zek::swift
