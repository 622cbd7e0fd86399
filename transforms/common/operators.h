#pragma once
// Operator forms that Kotlin and Swift write differently.
//
// OperatorAssignRewriter: the compound assignments <<=, >>=, >>>=, |=, ^=, &= and ??= become a
// plain assignment of the binary expression (a |= b is a = a | b). The target is evaluated
// once, as the compound form does: an object or computed key that could have effects is
// kept in a temporary (x[i++] &= 1 is x[_ref = i++] = x[_ref] & 1), declared in a `var`
// before the statement. The right operand is parenthesised where the binary expression
// would otherwise read it differently.
//
// OperatorsLowering: a function type in an optional position is parenthesised, so that
// the optional form applies to the whole type: f?: () => void becomes f?: (() => void)?.
#include "ast/nodes.h"
#include "transforms/toolkit/fresh_names.h"
#include "transforms/toolkit/injector.h"
#include "visit/visitors.h"

namespace zek::transforms {

class OperatorAssignRewriter : public visit::SkipTypes<toolkit::StmtInjector> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::AssignExpr>();
  void leave_expr(ast::Expr& e) override;

 private:
  // Builds the expanded assignment of `a` with the binary operator `op`.
  ast::Expr expand_compound_assign(ast::AssignExpr& a, ast::BinaryOperator op);
  // The target read again on the right; takes temporaries into `temps` where needed.
  ast::Box<ast::Expr> reread_target(ast::Expr& target, ast::List<ast::VarDeclarator>& temps);
  ast::Box<ast::Expr> keep_in_temp(ast::Box<ast::Expr>& slot, ast::List<ast::VarDeclarator>& temps);

  toolkit::FreshNames names_;
};

// Runs the compound-assignment expansion over every item of the module.
void expand_compound_assigns(ast::List<ast::ModuleItem>& items);

struct OperatorsLoweringSwitches {
  // Kotlin: the output option isX; Swift: isPureSwift.
  bool a = false;
  // The output option isPlugin.
  bool b = false;
  // On for Swift.
  bool c = false;
};

class OperatorsLowering : public visit::VisitMut {
 public:
  explicit OperatorsLowering(OperatorsLoweringSwitches switches) : switches_(switches) {}
  void visit_mut_param(ast::Param& n) override;
  void visit_mut_ts_property_signature(ast::TsPropertySignature& n) override;
  void visit_mut_class_prop(ast::ClassProp& n) override;

  // Wraps a function type in parentheses, and then in its optional form when asked.
  static void paren_fn_type(ast::TsTypeAnn& ann, bool make_optional);

 private:
  OperatorsLoweringSwitches switches_;
};

void lower_operators(ast::List<ast::ModuleItem>& items, OperatorsLoweringSwitches switches);

}  // namespace zek::transforms
