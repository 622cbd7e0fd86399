#include "transforms/swift/promises.h"

#include <utility>

#include "transforms/common/param_shapes.h"
#include "transforms/swift/markers.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "utils/returned_types.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

bool is_promise_class(const Expr& e) {
  const auto* id = e.get_if<Ident>();
  return id && (id->sym.str() == "Promise" || id->sym.str() == "ZEKPromise");
}

bool is_void(const TsType& t) {
  const auto* kw = t.get_if<TsKeywordType>();
  return kw && kw->kind == TsKeywordKind::TsVoidKeyword;
}

TsType void_type() { return TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsVoidKeyword}); }

// The type the promise of an async function carries, its result annotation made
// ZEKPromise<T> where it does not say a promise already. Without an annotation the values the
// body returns give the type (void when it returns none): a promise of nothing could not take
// them.
TsType promised_type(Function& f) {
  if (f.return_type) {
    const TsType& declared = *(*f.return_type)->type_ann;
    if (auto inner = utils::promise_inner_type(declared)) return std::move(*inner);
    TsType t = declared;
    f.return_type = Box<TsTypeAnn>(utils::zek_promise_type_ann(t));
    return t;
  }
  auto returned = utils::returned_value_type(*f.body, f.params);
  TsType t = returned ? std::move(**returned) : void_type();
  f.return_type = Box<TsTypeAnn>(utils::zek_promise_type_ann(t));
  return t;
}

// body := { return new ZEKPromise((): R => { <body> }, GENERIC_TYPE_SELF as T) }
void wrap_in_promise(Function& f) {
  TsType t = promised_type(f);
  TsType result = is_void(t) ? void_type() : tk::make_optional_any_type();
  BlockStmt statements = std::move(*f.body);
  ArrowExpr closure{SourceSpan(),
                    {},
                    Box<ArrowBody>(ArrowBody(std::move(statements))),
                    false,
                    false,
                    false,
                    std::nullopt,
                    Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(result))})};
  List<ExprOrSpread> args;
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(std::move(closure)))});
  args.push_back(tk::make_generic_self_arg(std::move(t)));
  Box<Expr> promise(Expr(NewExpr{SourceSpan(), tk::ident_expr({.span = SourceSpan(), .name = Atom("ZEKPromise")}),
                                 std::move(args), std::nullopt}));
  List<Stmt> body;
  body.push_back(tk::return_stmt(SourceSpan(), std::move(promise)));
  f.body = tk::block(SourceSpan(), std::move(body));
}

}  // namespace

void SwiftPromiseLowering::visit_mut_try_stmt(TryStmt& n) {
  const bool saved = in_try_;
  in_try_ = true;
  visit::visit_mut_with(n.block, *this);
  if (n.handler) visit::visit_mut_with(*n.handler, *this);
  // A finally block runs as a `defer` body, which cannot throw: what an await there lets out
  // goes where an error of the statement itself would. Outside another try statement and a
  // throwing function that is nowhere, as for any await there (try!); inside one, the plain
  // try is refused where the finalizer is checked.
  in_try_ = saved;
  if (n.finalizer) visit::visit_mut_with(*n.finalizer, *this);
}

void SwiftPromiseLowering::visit_mut_function(Function& n) {
  const bool saved = in_throwing_function_;
  in_throwing_function_ = n.is_throws;
  visit::visit_mut_children_with(n, *this);
  in_throwing_function_ = saved;
  if (!n.is_async) return;
  n.is_async = false;
  if (!n.body) return;
  wrap_in_promise(n);
  made_promises_ = true;
}

void SwiftPromiseLowering::leave_expr(Expr& n) {
  auto* await = n.get_if<AwaitExpr>();
  if (!await) return;
  const SourceSpan span = await->span;
  Box<Expr> wait = tk::call({.span = SourceSpan(),
                             .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom("awaitPromise")}),
                             .args = tk::args(std::move(await->arg))});
  Box<Expr> marker = try_marker(std::move(wait), in_try_ || in_throwing_function_ ? "" : "!");
  marker->as<CallExpr>().span = span;
  n = std::move(*marker);
  made_tries_ = true;
}

void SwiftPromiseLowering::visit_mut_new_expr(NewExpr& n) {
  visit::visit_mut_children_with(n, *this);
  if (!is_promise_class(*n.callee) || !n.args || n.args->empty()) return;
  Box<Expr>& first = n.args->front().expr;
  const auto* arrow = first->get_if<ArrowExpr>();
  if (!arrow) return;
  Function fn = transforms::arrow_to_function(*arrow);
  *first = Expr(FnExpr{std::nullopt, Box<Function>(std::move(fn))});
  made_functions_ = true;
}

void SwiftPromiseLowering::visit_mut_call_expr(CallExpr& n) {
  visit::visit_mut_children_with(n, *this);
  auto* callee = n.callee.get_if<Box<Expr>>();
  auto* member = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
  if (!member || !is_promise_class(*member->obj)) return;
  List<Box<TsType>> any;
  any.push_back(Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword})));
  Box<Expr> name = std::move(member->obj);
  member->obj = Box<Expr>(Expr(TsInstantiation{
      SourceSpan(), std::move(name), Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(any)})}));
  made_type_args_ = true;
}

void lower_promises(Module& module) {
  SwiftPromiseLowering pass;
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
