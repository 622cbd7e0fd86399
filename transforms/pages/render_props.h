#pragma once
// The render and setup functions build virtual nodes with h(type, props, ...children). The
// native targets have no untyped object literals, so the props object of every such call,
// and every object literal inside it, becomes a runtime map: _zM([["key", value], ...]).
// An object literal cast with `as` stays a literal (a typed construction); the literals in its
// values are still converted.
#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "visit/visitors.h"

namespace zek::pages {

// Finds the calls of h and converts their second argument when it is an object literal.
class KvueSetupExprRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit KvueSetupExprRewriter(components::Refusals& refusals) : refusals_(refusals) {}
  void visit_mut_call_expr(ast::CallExpr& n) override;

 private:
  components::Refusals& refusals_;
};

// Converts an object literal and every object literal inside it, innermost first.
class KvueExprRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::ObjectLit>();
  explicit KvueExprRewriter(components::Refusals& refusals) : refusals_(refusals) {}
  void leave_expr(ast::Expr& n) override;
  void visit_mut_ts_as_expr(ast::TsAsExpr& n) override;

 private:
  components::Refusals& refusals_;
};

// Runs KvueSetupExprRewriter over the function; a walk stopped by the depth guard is refused.
void rewrite_render_props(ast::Function& fn, components::Refusals& refusals);

}  // namespace zek::pages
