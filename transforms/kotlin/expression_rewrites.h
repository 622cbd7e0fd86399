#pragma once
// Expression forms Kotlin writes differently: conditionals become if-expressions, `~x`
// becomes x.inv(), object-literal methods become function-valued properties, and optional
// index accesses become `?.get(k)` calls.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// test ? a : b -> if (test) { a } else { b }, the branches walked after the rewrite.
class CondExprRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::CondExpr>();
  void enter_expr(ast::Expr& n) override;
};

// ~x -> x.inv(); the new call's parts are walked, so ~~x gives x.inv().inv().
class BitwiseNotLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::UnaryExpr>();
  void enter_expr(ast::Expr& n) override;
};

// { m() {} } -> { m: function () {} }; a named function value loses its name.
class MethodPropLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  void leave_prop(ast::Prop& n) override;
};

// A member access after an optional chain becomes optional too; x?.[k] -> x?.get(k).
class OptionalChainRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::MemberExpr, ast::OptChainExpr>();
  void leave_expr(ast::Expr& n) override;
};

// x?.[k] -> x?.get(k) again, for the optional index accesses the previous pass made.
class OptionalIndexGetRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::OptChainExpr>();
  void leave_expr(ast::Expr& n) override;
};

// The block `{ e }` that a branch of an if-expression is.
ast::Box<ast::Stmt> branch_block(ast::Box<ast::Expr> e);

void rewrite_cond_exprs(ast::Module& module);
void lower_bitwise_not(ast::Module& module);
void lower_method_props(ast::Module& module);
void rewrite_optional_chains(ast::Module& module);
void rewrite_optional_index_gets(ast::Module& module);

}  // namespace zek::kotlin
