/*
 * Builds the nodes of bridge functions and of class instances made from an object literal. A
 * bridge either returns its result directly or, when the result is a promise, takes an extra
 * completion handler and reports through then and catch callbacks. Those callbacks call the
 * handler by the same name that the added parameter bears, so the two must change together.
 */
#include "transforms/swift/completion_handlers.h"

#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

constexpr std::string_view kHandler = "zekCompletionHandler";

Box<Expr> name_expr(std::string_view name) { return tk::ident_expr({.span = SourceSpan(), .name = Atom(name)}); }

Box<TsTypeAnn> optional_any_ann() { return Box<TsTypeAnn>(tk::make_optional_any_type_ann()); }

// @argumentLabel("zekCompletionHandler") zekCompletionHandler: (res: any?, err: any?) => void
Param completion_param() {
  List<TsFnTypeParam> fn_params;
  // Both parameters are optional because each callback passes null for the one it has no value
  // for.
  for (std::string_view p : {"res", "err"})
    fn_params.push_back(TsFnTypeParam(BindingIdent{Ident{SourceSpan(), Atom(p), false}, optional_any_ann()}));
  TsFnType fn{SourceSpan(), std::move(fn_params), std::nullopt,
              Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsKeywordType{
                                                         SourceSpan(), TsKeywordKind::TsVoidKeyword}))})};
  BindingIdent handler{Ident{SourceSpan(), Atom(kHandler), false},
                       Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsFnOrConstructorType(std::move(fn))))})};
  List<Decorator> decorators;
  decorators.push_back(tk::make_call_with_str_arg("argumentLabel", kHandler));
  return Param{SourceSpan(), std::move(decorators), Pat(std::move(handler))};
}

Function bridge(List<Param> params, List<Stmt> body, Opt<Box<TsTypeAnn>> return_type) {
  return Function{std::move(params), {},    SourceSpan(), tk::block(SourceSpan(), std::move(body)), false, false,
                  false,             std::nullopt, std::move(return_type)};
}

}  // namespace

CallExpr swift_completion_callback_call(std::string_view name, Box<Expr> receiver) {
  // Any name but then is taken as the failure case. For then the callback is (res) => {
  // zekCompletionHandler(res, null) }, and for catch it is (err) => { zekCompletionHandler(null,
  // err) }.
  const bool then = name == "then";
  const std::string_view param = then ? "res" : "err";
  List<ExprOrSpread> handler_args =
      then ? tk::args(name_expr("res"), tk::null_expr(SourceSpan())) : tk::args(tk::null_expr(SourceSpan()), name_expr("err"));
  List<Stmt> body;
  body.push_back(tk::expr_stmt(SourceSpan(),
                               tk::call({.span = SourceSpan(), .callee = name_expr(kHandler), .args = std::move(handler_args)})));
  List<Pat> params;
  params.push_back(tk::binding({.span = SourceSpan(), .name = Atom(param)}));
  Box<Expr> callback = tk::arrow({.span = SourceSpan(),
                                  .params = std::move(params),
                                  .body = ArrowBody(tk::block(SourceSpan(), std::move(body))),
                                  .is_async = false});
  return CallExpr{SourceSpan(),
                  CallTarget(tk::member({.span = SourceSpan(), .obj = std::move(receiver), .prop = Atom(name)})),
                  tk::args(std::move(callback)), std::nullopt};
}

Function swift_make_bridge_function(bool is_async, const List<Param>& params, Box<Expr> result,
                                    Opt<Box<TsTypeAnn>> return_type, List<Stmt>& statements) {
  // An async function counts even when its return type is missing or is no promise, so its result
  // expression must offer then all the same.
  const bool completion = is_async || (return_type && utils::promise_inner_type(*(*return_type)->type_ann));
  if (!completion) {
    // The closing statement is appended to the caller's own list and the function is built from a
    // copy, so the caller is left with the longer list.
    statements.push_back(tk::return_stmt(SourceSpan(), std::move(result)));
    return bridge(params, statements, std::move(return_type));
  }
  Box<Expr> then(Expr(swift_completion_callback_call("then", std::move(result))));
  // With the result load(id) the statement is load(id).then(...).catch(...). Since catch is
  // chained onto what then returns, a rejection passes through then and reaches the handler as
  // err.
  statements.push_back(tk::expr_stmt(SourceSpan(), Box<Expr>(Expr(swift_completion_callback_call("catch", std::move(then))))));
  List<Param> with_handler = params;
  with_handler.push_back(completion_param());
  // The return type is dropped, as the value now travels through the handler, which comes after
  // the caller's own parameters.
  return bridge(std::move(with_handler), statements, std::nullopt);
}

Expr swift_make_class_instance(SourceSpan span, std::string_view name, Opt<Box<TsTypeParamInstantiation>> type_args,
                               const List<ObjectLitItem>& props) {
  // A dotted name such as pkg.Options becomes a member chain, giving new pkg.Options({...}). The
  // literal is passed even when there are no props, as an empty object.
  Box<Expr> callee = name.find('.') != std::string_view::npos
                         ? Box<Expr>(tk::make_member_chain_from_path(name, span))
                         : tk::ident_expr({.span = span, .name = Atom(name)});
  Box<Expr> literal(Expr(ObjectLit{SourceSpan(), props}));
  return Expr(NewExpr{SourceSpan(), std::move(callee), tk::args(std::move(literal)), std::move(type_args)});
}

}  // namespace zek::swift
