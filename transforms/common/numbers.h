#pragma once
// Numeric values and their type made explicit for Kotlin and Swift: an untyped variable or
// class property with a numeric initial value gets the annotation number (number[] for an
// array of numbers), the left operand of a division is cast to number when numeric (1 / 2
// would divide integers), and with the number-object switch (Kotlin's enableZekNumber)
// Number becomes the runtime class ZEKNumber and numeric initial values are wrapped in
// new ZEKNumber(...).
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// The division rule alone.
class NumberLiteralRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr>();
  void leave_expr(ast::Expr& e) override;
};

class NumberLowering : public visit::VisitMut {
 public:
  explicit NumberLowering(bool number_objects) : number_objects_(number_objects) {}
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr, ast::CallExpr, ast::NewExpr>();
  void leave_expr(ast::Expr& e) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  visit::Flow enter_key_value_prop(ast::KeyValueProp& n) override;
  visit::Flow enter_class_prop(ast::ClassProp& n) override;
  void leave_class_prop(ast::ClassProp& n) override;

 private:
  bool number_objects_;
};

// number, number[] or nothing, by what the expression is.
ast::Opt<ast::Box<ast::TsTypeAnn>> infer_number_type_ann(const ast::Expr& e);
// new ZEKNumber(e)
ast::Box<ast::Expr> wrap_in_new_zek_number(ast::Box<ast::Expr> e);
void wrap_number_elements(ast::List<ast::Opt<ast::ExprOrSpread>>& elems);

void lower_numbers(ast::List<ast::ModuleItem>& items, bool number_objects);

}  // namespace zek::transforms
