#pragma once
// Result types for functions that return a value but declare no type: Kotlin reads a block
// body without one as returning Unit, so such a function would not compile. The type is what
// every returned value agrees on where that is plain from the value (a literal, a typed
// parameter or local, arithmetic, a comparison), and a nullable Any otherwise.
#include <optional>
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// The result type of a body with the given parameters: none when no return of the body (its
// nested functions aside) gives a value; the type the returned values agree on, else Any?.
std::optional<ast::Box<ast::TsType>> returned_value_type(ast::BlockStmt& body, const ast::List<ast::Pat>& params);
std::optional<ast::Box<ast::TsType>> returned_value_type(ast::BlockStmt& body, const ast::List<ast::Param>& params);

// Gives the functions, methods and anonymous functions without a declared result that return
// a value their result type; where such a body gives nothing on some path (a bare return, or
// running off its end) it gives null there and the type is nullable. Async functions are typed when they are lowered (they return a
// promise of the type), generators are left alone; lambdas infer their own.
class ResultTypeFiller : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
};

// Runs the filler over a whole module.
void fill_result_types(ast::Module& module);

// The result a function type gives, when `ann` holds one.
const ast::TsTypeAnn* fn_type_result(const ast::Opt<ast::Box<ast::TsTypeAnn>>& ann);
// Gives the function or arrow that `e` is (through parentheses) the result `result`, when it
// declares none and is no async function or generator.
void expect_result(ast::Expr& e, const ast::TsTypeAnn* result);

// A function or arrow without a declared result that is returned from a function whose result
// is a function type, or initialises a declaration of a function type, returns what that type
// returns: its body alone often cannot say (a captured local, a member), and Any? there would
// not be the declared function type. Run before the filler, which leaves typed results be.
// Written over the walk `Base` (SkipTypes<VisitMut> or a visitor derived from it), so that a
// later walk can take these steps on its way: each function's expected result is read as the
// walk enters it, before anything below it is walked.
template <typename Base>
class ExpectedResultsOver : public Base {
 public:
  using Base::Base;
  void visit_mut_function(ast::Function& n) override {
    returns_.push_back(n.is_async ? nullptr : fn_type_result(n.return_type));
    Base::visit_mut_function(n);
    returns_.pop_back();
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override {
    const ast::TsTypeAnn* result = n.is_async ? nullptr : fn_type_result(n.return_type);
    if (auto* body = n.body->template get_if<ast::Box<ast::Expr>>()) expect_result(**body, result);
    returns_.push_back(result);
    Base::visit_mut_arrow_expr(n);
    returns_.pop_back();
  }
  void visit_mut_constructor(ast::Constructor& n) override {
    returns_.push_back(nullptr);
    Base::visit_mut_constructor(n);
    returns_.pop_back();
  }
  void visit_mut_return_stmt(ast::ReturnStmt& n) override {
    if (n.arg && !returns_.empty()) expect_result(**n.arg, returns_.back());
    Base::visit_mut_return_stmt(n);
  }
  void visit_mut_var_declarator(ast::VarDeclarator& n) override {
    const auto* id = n.name.template get_if<ast::BindingIdent>();
    if (id && n.init) expect_result(**n.init, fn_type_result(id->type_ann));
    Base::visit_mut_var_declarator(n);
  }

 private:
  // The result of the function type each function being walked returns, innermost last.
  std::vector<const ast::TsTypeAnn*> returns_;
};

class ExpectedResultTypes final : public ExpectedResultsOver<visit::SkipTypes<visit::VisitMut>> {};

void give_expected_result_types(ast::Module& module);

// What the filler does for one function or block-bodied lambda that declares no result type,
// from its own body alone: nested functions and lambdas neither change nor depend on it, so a
// walk may give each its type before or after walking into it.
void fill_result_type(ast::Function& n);
void fill_result_type(ast::ArrowExpr& n);

}  // namespace zek::kotlin
