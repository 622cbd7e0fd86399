#pragma once
// Reified generics: type arguments do not exist at run time on the JVM, so a generic function
// that uses a type parameter as a value (a cast to it, kiv_request<T> or JSON.x<T>) becomes
// inline with reified type parameters, and its casts get an explicit type token: a constant
// genericTypeT declared at the start of the body. Inside an inline function, arrows become
// labelled function expressions, whose returns leave the lambda.
#include <string>
#include <utility>
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class ReifiedGenericMarker : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ReifiedGenericMarker(bool inline_reified) : inline_reified_(inline_reified) {}
  // Marks the function; functions nested in its body are not processed.
  visit::Flow enter_function(ast::Function& n) override;
  visit::Flow enter_class_method(ast::ClassMethod& n) override;

 private:
  bool inline_reified_;
};

// One function: casts to its type parameters rewritten, token constants inserted (in the
// order of first use), the inline and reified keyword decorators added when asked.
void mark_reified_generic(ast::Function& f, bool inline_reified);

class GenericTypeTokenRewriter : public visit::VisitMut {
 public:
  explicit GenericTypeTokenRewriter(std::vector<std::string> names) : type_param_names(std::move(names)) {}
  // e as T -> ZEKObject.toGenericType<T>(e, genericTypeT), inner casts first.
  void leave_expr(ast::Expr& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;

  std::vector<std::string> type_param_names;
  // The token constant of each type parameter met, in first-use order.
  std::vector<std::pair<std::string, ast::Stmt>> token_decls;
  bool needs_reified = false;

 private:
  bool is_type_param(const std::string& name) const;
};

class LambdaReturnLabeler : public visit::SkipTypes<visit::VisitMut> {
 public:
  void enter_expr(ast::Expr& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_function(ast::Function& n) override;
  unsigned lambda_count = 0;
};

// x instanceof List<string>: the instantiation's type arguments become `unknown`.
class InstantiationTypeArgEraser : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr>();
  void leave_expr(ast::Expr& n) override;
};

// The name of the first plain type reference of `t` (through optional and parenthesized
// types and union members); empty when there is none.
std::string first_type_ref_name(const ast::TsType& t);

// The function an arrow stands for: its parameters and body (an expression body returned
// from a block), flags, type parameters and return type; the arrow's span.
ast::Function arrow_to_function(const ast::ArrowExpr& arrow);
// (p1: T1, ...) => R for parameters that can be typed; empty when one cannot (a rest
// parameter, a default value, a destructuring without annotation).
std::optional<ast::TsType> fn_type_from_params(const ast::List<ast::Param>& params,
                                               const ast::Opt<ast::Box<ast::TsTypeAnn>>& return_type);

void mark_reified_generics(ast::Module& module, bool inline_reified);
void erase_instantiation_type_args(ast::Module& module);

}  // namespace zek::kotlin
