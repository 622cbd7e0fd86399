#pragma once
// Async functions for Kotlin, which has none: an async function (or block-bodied async arrow)
// becomes an ordinary function that returns wrapZEKPromise applied to an async function
// expression holding the old body; the body's returns become labelled returns that leave
// that inner function, which carries the matching label.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class AsyncFunctionLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  AsyncFunctionLowering(std::string label_base, unsigned depth) : label_base_(std::move(label_base)), depth_(depth) {}
  // Nested functions are lowered first, one label step deeper (w, w1, w2...).
  visit::Flow enter_function(ast::Function&) override { return deeper(); }
  void leave_function(ast::Function& n) override;
  visit::Flow enter_arrow_expr(ast::ArrowExpr&) override { return deeper(); }
  void leave_arrow_expr(ast::ArrowExpr& n) override;

 private:
  // The label of the functions at the current depth, made once per depth.
  const Atom& label();
  // Into a function's children, and back out.
  visit::Flow deeper() {
    ++depth_;
    return visit::Flow::Descend;
  }
  std::string label_base_;
  unsigned depth_;
  std::vector<std::optional<Atom>> labels_;  // by depth
};

// Rewrites the returns of one body into labelled returns. It does not enter nested functions
// of any form (function expressions and declarations, arrows, the methods, constructors,
// getters and setters of nested classes and object literals): their returns are their own,
// and a label of the enclosing function there would not even compile. Computed keys are
// still walked, since they run in the body.
class ReturnLabelRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ReturnLabelRewriter(Atom label) : label(std::move(label)) {}
  void visit_mut_return_stmt(ast::ReturnStmt& n) override;
  void visit_mut_fn_expr(ast::FnExpr&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_fn_decl(ast::FnDecl&) override {}
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_getter_prop(ast::GetterProp& n) override;
  void visit_mut_setter_prop(ast::SetterProp& n) override;

  Atom label;
  bool used = false;
};

// Whether `e` is a ZEKAndroid.label(...) call: the value of a return that leaves a lambda.
bool is_labelled_value_call(const ast::Expr& e);

// ZEKAndroid.label("L", value): a labelled value for the printer; a value that already is
// such a call gets the label L instead of its own.
ast::Box<ast::Expr> make_labelled_value(const Atom& label, ast::Opt<ast::Box<ast::Expr>> value);

// Replaces `body` by a return of wrapZEKPromise(async function () { <body> }), giving the
// inner function the label `attach` and the call the outer label `outer`, when given.
void wrap_async_body(const Atom* attach, std::optional<std::string_view> outer,
                     ast::Opt<ast::Box<ast::TsTypeAnn>>& return_type, ast::BlockStmt& body);

// The pass as the chain runs it (label stem "w").
void lower_async_functions(ast::Module& module);

}  // namespace zek::kotlin
