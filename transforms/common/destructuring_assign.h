#pragma once
// Destructuring assignments (and for-in/for-of heads that assign to a pattern) become plain
// assignments that read through temporaries: [a, b] = [b, a] is
// (_ref = [b, a], a = _ref[0], b = _ref[1], _ref), so the right side is read once, before any
// target is written, and the expression keeps its value. Object rest elements copy the
// remaining properties as the declaration lowering does, computed keys are evaluated once
// (they are also the excluded keys of a rest element), and defaults test `== null` like the
// declaration lowering's. The temporaries are declared in a `var` before the statement.
// With `declared_heads` (the Kotlin and Swift bundles, whose targets take no declaration without
// a type or a value), a loop head's temporary is declared by the head itself instead:
// for ([a, b] of pairs) is for (const _ref of pairs) { a = _ref[0], b = _ref[1]; }, and the
// temporaries of a nested pattern there are declared in the body, before that statement.
#include <cstdint>

#include "ast/nodes.h"
#include "transforms/toolkit/fresh_names.h"
#include "transforms/toolkit/injector.h"
#include "visit/visitors.h"

namespace zek::transforms {

class DestructuringAssignLowering : public visit::SkipTypes<toolkit::StmtInjector> {
 public:
  explicit DestructuringAssignLowering(bool declared_heads = false) : declared_heads_(declared_heads) {}
  void leave_expr(ast::Expr& e) override;
  void leave_stmt(ast::Stmt& s) override;

 private:
  // Appends to `out` the assignments that take `value` apart into `pat`. `value_is_temp`:
  // `value` is a temporary of this lowering, read as often as needed.
  void assign_pattern(ast::Pat& pat, ast::Box<ast::Expr> value, bool value_is_temp, ast::List<ast::Box<ast::Expr>>& out);
  ast::Ident temp(ast::List<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> value);
  // The sequence that assigns `value` to the pattern, ending with the value when `keep_value`.
  // Its temporaries are declared before the statement, or handed to `declared_in_body`.
  ast::Box<ast::Expr> lower(ast::Pat& pat, ast::Box<ast::Expr> value, bool value_is_temp, bool keep_value,
                            ast::List<ast::VarDeclarator>* declared_in_body = nullptr);

  toolkit::FreshNames names_;
  ast::List<ast::VarDeclarator> temps_;
  uint32_t depth_ = 0;
  bool declared_heads_;
};

void lower_destructuring_assigns(ast::List<ast::ModuleItem>& items, bool declared_heads = false);

}  // namespace zek::transforms
