#pragma once
// With type narrowing on, a comparison of `typeof x` with "string" or "boolean" becomes a
// type test of x (x instanceof String, which the typed printers write as `x is String`), so
// the compiler of the target narrows x's type in the guarded code; != and !== become the
// negated test. Either operand order is taken. The target's own type names are used (Swift:
// Bool; every other target the Kotlin names). A comparison with "object" keeps its runtime form: no single type of the typed
// targets holds exactly the values whose typeof is "object" (objects, arrays and null).
// Without narrowing the comparisons keep their runtime form.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class TypeofCheckRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  TypeofCheckRewriter(bool narrow, ast::TargetLanguage target) : narrow_(narrow), target_(target) {}
  // After the operands, so nested comparisons are rewritten first and chains stay iterative.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr>();
  void leave_expr(ast::Expr& e) override;

 private:
  bool narrow_;
  ast::TargetLanguage target_;
};

void rewrite_typeof_checks(ast::List<ast::ModuleItem>& items, bool narrow, ast::TargetLanguage target);

}  // namespace zek::transforms
