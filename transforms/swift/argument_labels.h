#pragma once
// Argument labels: an argument written as an assignment to a bare name, f(name = value),
// becomes the argument-label marker ZEKiOS.argumentLabel(name, value), which the Swift printer
// writes as `name: value`. Calls, constructions and optional calls alike (a constructor's
// super call too); parentheses around the argument are looked through. Compound assignments,
// member or destructuring targets and typed bindings stay as written.
#include <cstdint>
#include <optional>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

// The marker that replaces the argument `arg`, or none when it is no labelled argument. The
// assignment's parts are moved into the marker only when it gives one.
std::optional<ast::Expr> argument_label_marker(ast::Expr& arg);

class SwiftArgumentLabelRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // The arguments are rewritten first, then the callee and the arguments are walked (a
  // marker's value among them). A call's are rewritten by an enter hook, so that calls
  // nested in calls are walked in one activation.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void enter_expr(ast::Expr& e) override;
  void visit_mut_new_expr(ast::NewExpr& n) override;
  void visit_mut_opt_call(ast::OptCall& n) override;
};

}  // namespace zek::swift
