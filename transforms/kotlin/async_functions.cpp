/*
 * Turns an async function with a block body into a plain one that returns wrapZEKPromise(...)
 * around an inner function holding the old statements. Each lowering first settles the declared
 * result, then has the return rewriter put a label on the values returned, and last moves the body
 * into the inner function, which carries the same label as a decorator if a return used it. The
 * order matters: the result type is worked out from the returns as written, before they become
 * label calls.
 */
#include "transforms/kotlin/async_functions.h"

#include "transforms/kotlin/result_types.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::kotlin {

using namespace zek::ast;

// Matches just the shape `ZEKAndroid.label(...)` with plain names on both sides of the dot, which
// is the shape make_labelled_value builds; a parenthesised or computed form does not match.
bool is_labelled_value_call(const Expr& e) {
  const auto* call = e.get_if<CallExpr>();
  if (!call) return false;
  const auto* callee = call->callee.get_if<Box<Expr>>();
  if (!callee) return false;
  const auto* m = (*callee)->get_if<MemberExpr>();
  if (!m) return false;
  const auto* obj = m->obj->get_if<Ident>();
  const auto* prop = m->prop.get_if<Ident>();
  return obj && prop && obj->sym.str() == "ZEKAndroid" && prop->sym.str() == "label";
}

namespace {

// Names every lowered function writes, interned once per process.
const Atom& promise_name() {
  static const Atom name("ZEKPromise");
  return name;
}

// An async function without a declared result that returns a value returns a promise of
// that value's type (a promise of nothing would not take the value).
template <typename Params>
void type_untyped_async_result(Opt<Box<TsTypeAnn>>& return_type, BlockStmt& body, const Params& params) {
  // A declared result is kept. Where no type is found the result stays empty, and wrap_async_body
  // then declares a promise of void.
  if (return_type) return;
  auto type = returned_value_type(body, params);
  if (!type) return;
  const SourceSpan s = body.span;
  List<Box<TsType>> args;
  args.push_back(std::move(*type));
  TsTypeRef ref{s, TsEntityName(Ident{s, promise_name(), false}),
                Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{s, std::move(args)})};
  return_type = Box<TsTypeAnn>(TsTypeAnn{s, Box<TsType>(TsType(std::move(ref)))});
}

Box<Expr> str_lit(Atom text) { return Box<Expr>(Expr(Lit(Str{SourceSpan(), std::move(text), std::nullopt}))); }

// The text of a label("...") decorator (callee `label` or a member named label) with exactly
// one string argument.
std::optional<std::string> label_decorator_text(const List<Decorator>& decorators) {
  // The first decorator that fits wins; one such as `label(5)` is passed over and the search goes
  // on.
  for (const Decorator& d : decorators) {
    const auto* call = d.expr->get_if<CallExpr>();
    if (!call || call->args.size() != 1) continue;
    const auto* callee = call->callee.get_if<Box<Expr>>();
    if (!callee) continue;
    bool named = false;
    if (const auto* id = (*callee)->get_if<Ident>()) named = id->sym.str() == "label";
    else if (const auto* m = (*callee)->get_if<MemberExpr>()) {
      const auto* prop = m->prop.get_if<Ident>();
      named = prop && prop->sym.str() == "label";
    }
    if (!named) continue;
    const auto* lit = call->args[0].expr->get_if<Lit>();
    if (lit && lit->is<Str>()) return std::string(lit->as<Str>().value.str());
  }
  return std::nullopt;
}

// Looks for the source's own `Promise<void>`. A ZEKPromise type made by type_untyped_async_result
// does not match, so its inner function gets the nullable result.
bool is_promise_of_void(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  if (!ref) return false;
  const auto* id = ref->type_name.get_if<Ident>();
  if (!id || id->sym.str() != "Promise" || !ref->type_params || (*ref->type_params)->params.empty()) return false;
  const auto* kw = (*ref->type_params)->params[0]->get_if<TsKeywordType>();
  return kw && kw->kind == TsKeywordKind::TsVoidKeyword;
}

}  // namespace

// Consumes `value`. With label w, `return x` gets `ZEKAndroid.label("w", x)` and a bare `return`
// gets `ZEKAndroid.label("w")`. A value that is already a label call is not wrapped again: its
// first argument is replaced and the rest stay.
Box<Expr> make_labelled_value(const Atom& label, Opt<Box<Expr>> value) {
  if (value && is_labelled_value_call(**value)) {
    auto& call = (*value)->as<CallExpr>();
    // A label call without arguments gets the label as its first one.
    if (call.args.empty()) call.args.push_back(ExprOrSpread{std::nullopt, str_lit(label)});
    else call.args[0].expr = str_lit(label);
    return std::move(*value);
  }
  List<ExprOrSpread> args;
  args.reserve(value ? 2 : 1);
  args.push_back(ExprOrSpread{std::nullopt, str_lit(label)});
  if (value) args.push_back(ExprOrSpread{std::nullopt, std::move(*value)});
  static const Atom android("ZEKAndroid"), label_prop("label");
  Box<Expr> callee = tk::member(
      {.span = SourceSpan(), .obj = tk::ident_expr({.span = SourceSpan(), .name = android}), .prop = label_prop});
  return Box<Expr>(Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), std::move(args), std::nullopt}));
}

// Rewrites `body` in place, from `{ S }` to `{ return wrapZEKPromise(function () { S }) }`.
// `attach` is the label decorating the inner function, null when no return uses one; `outer` is
// the label around the whole call. An empty `return_type` is filled in here, so the caller must
// infer a type before this call.
void wrap_async_body(const Atom* attach, std::optional<std::string_view> outer,
                     Opt<Box<TsTypeAnn>>& return_type, BlockStmt& body) {
  const SourceSpan s = body.span;
  Opt<Box<TsTypeAnn>> inner_return;
  if (!return_type) {
    List<Box<TsType>> args;
    args.push_back(Box<TsType>(TsType(TsKeywordType{s, TsKeywordKind::TsVoidKeyword})));
    TsTypeRef ref{s, TsEntityName(Ident{s, promise_name(), false}),
                  Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{s, std::move(args)})};
    return_type = Box<TsTypeAnn>(TsTypeAnn{s, Box<TsType>(TsType(std::move(ref)))});
  } else if (!is_promise_of_void(*(*return_type)->type_ann)) {
    // Any other declared result: the lambda returns a nullable Any.
    TsOptionalType any{s, Box<TsType>(TsType(TsKeywordType{s, TsKeywordKind::TsAnyKeyword}))};
    inner_return = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(TsType(std::move(any)))});
  }
  List<Decorator> decorators;
  if (attach) {
    // label("<attach>"), as a decorator of the inner function.
    static const Atom label_name("label");
    List<ExprOrSpread> label_args;
    label_args.reserve(1);
    label_args.push_back(ExprOrSpread{std::nullopt, str_lit(*attach)});
    Box<Expr> label_call(Expr(CallExpr{SourceSpan(), CallTarget(tk::ident_expr({.span = SourceSpan(), .name = label_name})),
                                       std::move(label_args), std::nullopt}));
    decorators.reserve(1);
    decorators.push_back(Decorator{SourceSpan(), std::move(label_call)});
  }
  // The statements are moved out here, which is why `body.stmts` is given a new list below before
  // the single return is added.
  Function inner{List<Param>(), std::move(decorators), s, BlockStmt{s, std::move(body.stmts)}, false, true, false,
                 std::nullopt, std::move(inner_return)};
  Box<Expr> fn(Expr(FnExpr{std::nullopt, Box<Function>(std::move(inner))}));
  static const Atom wrap_promise("wrapZEKPromise");
  Box<Expr> call(Expr(CallExpr{s, CallTarget(tk::ident_expr({.span = s, .name = wrap_promise})),
                               tk::args(std::move(fn)), std::nullopt}));
  // A function decorated with `label("a")` returns `ZEKAndroid.label("a", wrapZEKPromise(...))`.
  if (outer) call = make_labelled_value(Atom(*outer), std::move(call));
  body.stmts = List<Stmt>();
  body.stmts.reserve(1);
  body.stmts.push_back(tk::return_stmt(s, std::move(call)));
}

// One label for each nesting depth, made on first use and then kept: with base w, depth 0 gives
// `w`, depth 1 `w1` and depth 2 `w2`. An async function nested in another thus has a label
// different from that of the one around it.
const Atom& AsyncFunctionLowering::label() {
  if (labels_.size() <= depth_) labels_.resize(depth_ + 1);
  std::optional<Atom>& made = labels_[depth_];
  if (!made) made.emplace(depth_ == 0 ? label_base_ : label_base_ + std::to_string(depth_));
  return *made;
}

void AsyncFunctionLowering::leave_function(Function& n) {
  // Done before any early return, so that the count stays balanced for functions that are not
  // async too, and before label() is called, so that the outermost function gets depth 0.
  --depth_;
  // With no body there is nothing to wrap: the flag goes and the declared result stays as written.
  if (!n.body) {
    n.is_async = false;
    return;
  }
  if (!n.is_async) return;
  n.is_async = false;
  type_untyped_async_result(n.return_type, *n.body, n.params);
  ReturnLabelRewriter returns(label());
  visit::visit_mut_with(n.body->stmts, returns);
  std::optional<std::string> outer = label_decorator_text(n.decorators);
  // The inner function is labelled only if a return was rewritten to name the label; a body
  // without returns gets no decorator.
  wrap_async_body(returns.used ? &returns.label : nullptr,
                  outer ? std::optional<std::string_view>(*outer) : std::nullopt, n.return_type, *n.body);
}

// Follows the same steps as leave_function, for block bodies only. An arrow has no decorators to
// read, so no outer label is passed.
void AsyncFunctionLowering::leave_arrow_expr(ArrowExpr& n) {
  --depth_;
  if (!n.is_async) return;
  n.is_async = false;
  auto* block = n.body->get_if<BlockStmt>();
  if (!block) return;
  type_untyped_async_result(n.return_type, *block, n.params);
  ReturnLabelRewriter returns(label());
  visit::visit_mut_with(block->stmts, returns);
  wrap_async_body(returns.used ? &returns.label : nullptr, std::nullopt, n.return_type, *block);
}

// The returned expression is walked before it is wrapped. `used` is set for a bare return as well,
// since that names the label too.
void ReturnLabelRewriter::visit_mut_return_stmt(ReturnStmt& n) {
  visit::visit_mut_children_with(n, *this);
  n.arg = make_labelled_value(label, std::move(n.arg));
  used = true;
}

// Here and in the two accessors below only the key is walked: a return in such a body leaves the
// constructor or accessor, not the async function around it, and must not take that function's
// label.
void ReturnLabelRewriter::visit_mut_constructor(Constructor& n) { visit::visit_mut_with(n.key, *this); }
void ReturnLabelRewriter::visit_mut_getter_prop(GetterProp& n) { visit::visit_mut_with(n.key, *this); }
void ReturnLabelRewriter::visit_mut_setter_prop(SetterProp& n) { visit::visit_mut_with(n.key, *this); }

void lower_async_functions(Module& module) {
  // The base and the starting depth together make `w` the label of an outermost async function.
  AsyncFunctionLowering pass("w", 0);
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
