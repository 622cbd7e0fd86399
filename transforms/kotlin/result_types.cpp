#include "transforms/kotlin/result_types.h"

#include <vector>

#include "transforms/kotlin/async_functions.h"
#include "transforms/kotlin/switches.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "utils/expr_predicates.h"
#include "utils/returned_types.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// A value a labelled return already carries out of a lambda is not the body's own.
utils::BodyReturns body_facts(BlockStmt& body) { return utils::body_returns(body, is_labelled_value_call); }

Box<TsTypeAnn> annotation(Box<TsType> type) { return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), std::move(type)}); }

// A body that returns values on some paths and nothing on others (a bare return, or running
// off its end) gives null on those: Kotlin wants a value on every path of a typed body.
Box<TsType> typed_paths(BlockStmt& body, utils::BodyReturns& facts, Box<TsType> type) {
  const bool runs_off = stmts_complete_normally(body.stmts);
  if (facts.bare.empty() && !runs_off) return type;
  for (ReturnStmt* r : facts.bare) r->arg = tk::null_expr(SourceSpan());
  if (runs_off) body.stmts.push_back(tk::return_stmt(SourceSpan(), tk::null_expr(SourceSpan())));
  if (type->is<TsOptionalType>()) return type;
  return Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(type)}));
}

std::optional<Box<TsType>> result_type(BlockStmt& body, const List<Pat>& params) {
  utils::BodyReturns facts = body_facts(body);
  auto type = utils::agreed_returned_type(facts, params);
  if (!type) return std::nullopt;
  return typed_paths(body, facts, std::move(*type));
}

}  // namespace

std::optional<Box<TsType>> returned_value_type(BlockStmt& body, const List<Pat>& params) {
  return utils::agreed_returned_type(body_facts(body), params);
}

std::optional<Box<TsType>> returned_value_type(BlockStmt& body, const List<Param>& params) {
  return returned_value_type(body, utils::param_pats(params));
}

void fill_result_type(Function& n) {
  if (n.return_type || !n.body || n.is_async || n.is_generator) return;
  if (auto type = result_type(*n.body, utils::param_pats(n.params))) n.return_type = annotation(std::move(*type));
}

void fill_result_type(ArrowExpr& n) {
  if (n.return_type || n.is_async || n.is_generator) return;
  auto* body = n.body->get_if<BlockStmt>();
  if (!body) return;
  utils::BodyReturns facts = body_facts(*body);
  auto type = utils::agreed_returned_type(facts, n.params);
  if (!type) return;
  // A body that only returns a value its statements cannot type (a member, a call): Kotlin
  // infers the type of an expression body (fun(x) = x.name), where Any? would not be the
  // type a caller expects (the R of map(f: (T) -> R)).
  const auto* any = (*type)->get_if<TsOptionalType>();
  const auto* kw = any ? any->type_ann->get_if<TsKeywordType>() : nullptr;
  if (kw && kw->kind == TsKeywordKind::TsAnyKeyword && body->stmts.size() == 1) {
    if (auto* r = body->stmts[0].get_if<ReturnStmt>(); r && r->arg) {
      Box<Expr> value = std::move(*r->arg);
      *n.body = ArrowBody(std::move(value));
      return;
    }
  }
  n.return_type = annotation(typed_paths(*body, facts, std::move(*type)));
}

void ResultTypeFiller::visit_mut_function(Function& n) {
  visit::visit_mut_children_with(n, *this);
  fill_result_type(n);
}

void ResultTypeFiller::visit_mut_arrow_expr(ArrowExpr& n) {
  visit::visit_mut_children_with(n, *this);
  fill_result_type(n);
}

const TsTypeAnn* fn_type_result(const Opt<Box<TsTypeAnn>>& ann) {
  if (!ann) return nullptr;
  const auto* f = (*ann)->type_ann->get_if<TsFnOrConstructorType>();
  const auto* fn = f ? f->get_if<TsFnType>() : nullptr;
  return fn ? fn->type_ann.get() : nullptr;
}

void expect_result(Expr& e, const TsTypeAnn* result) {
  if (!result) return;
  Expr* cur = &utils::without_parens(e);
  Opt<Box<TsTypeAnn>>* slot = nullptr;
  if (auto* a = cur->get_if<ArrowExpr>(); a && !a->is_async && !a->is_generator) slot = &a->return_type;
  if (auto* f = cur->get_if<FnExpr>(); f && !f->function->is_async && !f->function->is_generator) slot = &f->function->return_type;
  if (!slot || *slot) return;
  *slot = Box<TsTypeAnn>(toolkit::clone(*result));
}

void give_expected_result_types(Module& module) {
  ExpectedResultTypes pass;
  visit::visit_mut_with(module, pass);
}

void fill_result_types(Module& module) {
  ResultTypeFiller pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
