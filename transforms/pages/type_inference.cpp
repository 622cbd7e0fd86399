/*
 * Derives a type annotation from the syntactic shape of an expression, and on request pairs it
 * with a copy of the expression to emit. The main function steps through unary operators to the
 * operand, then picks a rule by node kind. Array literals and ref-like calls recurse into it for
 * their elements or first argument, asking for types only. An empty result from a nested step
 * means that no rule applied, and the callers either pass it on or fall back to the optional any
 * type.
 */
#include "transforms/pages/type_inference.h"

#include <algorithm>
#include <utility>

#include "transforms/common/param_shapes.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

TsTypeAnn ann(TsType type) { return TsTypeAnn{SourceSpan(), Box<TsType>(std::move(type))}; }

// Copies `value` only when asked, which keeps the rule that a value is present exactly when one
// was wanted.
std::optional<InferredType> result(TsType type, bool want_value, const Expr& value) {
  InferredType r{ann(std::move(type)), std::nullopt};
  if (want_value) r.value = value;
  return r;
}

// Gives none when the parameters can't be turned into a function type, and the caller then infers
// nothing for the whole function.
std::optional<TsType> fn_type(const List<Param>& params, const Opt<Box<TsTypeAnn>>& return_type) {
  auto t = transforms::fn_type_from_params(params, return_type ? &**return_type : nullptr);
  if (!t) return std::nullopt;
  return TsType(TsFnOrConstructorType(std::move(*t)));
}

bool is_listed(const std::vector<Atom>& names, const Atom& name) { return std::ranges::find(names, name) != names.end(); }

// this.p (or this["p"]) for a listed prop p becomes this.$props["p"].
Expr read_listed_prop(Expr inner, const std::vector<Atom>* prop_names) {
  if (!prop_names || prop_names->empty()) return inner;
  auto* member = inner.get_if<MemberExpr>();
  // Only a member read directly on `this` qualifies, so with `title` listed `this.title` becomes
  // `this.$props["title"]`, while `this.form.title` stays as it is.
  if (!member || !member->obj->is<ThisExpr>()) return inner;
  Opt<Str> key;
  if (const auto* id = member->prop.get_if<Ident>()) {
    if (is_listed(*prop_names, id->sym)) key = Str{SourceSpan(), id->sym, std::nullopt};
  } else if (const auto* c = member->prop.get_if<ComputedPropName>()) {
    const auto* lit = c->expr->get_if<Lit>();
    if (lit && lit->is<Str>() && is_listed(*prop_names, lit->as<Str>().value)) key = lit->as<Str>();
  }
  // No key means an unlisted name or a computed key that isn't a string literal; such an access is
  // returned unchanged.
  if (!key) return inner;
  Box<Expr> props(MemberExpr{SourceSpan(), member->obj, MemberKey(Ident{SourceSpan(), Atom("$props"), false})});
  ComputedPropName computed{SourceSpan(), Box<Expr>(Lit(std::move(*key)))};
  return MemberExpr{SourceSpan(), std::move(props), MemberKey(std::move(computed))};
}

// Holes and elements without a rule don't take part in the comparison. `[1, , 2]` gives an array
// of number; `[1, "a"]` sets `differs` and gives an array of the optional any type, as does an
// empty array, where no candidate is ever found.
std::optional<InferredType> infer_array(const ArrayLit& array, const std::vector<Atom>* prop_names, bool want_value,
                                        const Expr& operand) {
  std::optional<TsType> candidate;
  bool differs = false;
  for (const auto& elem : array.elems) {
    if (!elem) continue;
    auto t = infer_expr_type(*elem->expr, prop_names, false);
    if (!t) continue;
    if (!candidate) candidate = *t->type_ann.type_ann;
    else if (!(*candidate == *t->type_ann.type_ann)) differs = true;
  }
  TsType elem_type = candidate && !differs ? std::move(*candidate) : toolkit::make_optional_any_type();
  return result(TsType(TsArrayType{SourceSpan(), Box<TsType>(std::move(elem_type))}), want_value, operand);
}

std::optional<InferredType> infer_call(const CallExpr& call, bool want_value, const Expr& enclosing) {
  const auto* callee = call.callee.get_if<Box<Expr>>();
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  // Only a plain identifier callee with at least one argument is considered, which also makes
  // reading `call.args[0]` below valid.
  if (!id || call.args.empty()) return std::nullopt;
  const std::string_view name = id->sym.str();
  if (name == "Number") return result(toolkit::make_keyword_type(TsKeywordKind::TsNumberKeyword), want_value, enclosing);
  const bool ref_like = name == "ref" || name == "reactive";
  // An explicit type argument wins over the argument's own type: `ref<Foo>(null)` gives Foo.
  // `useModel` has no other rule, so without a type argument it gives none.
  if ((ref_like || name == "useModel") && call.type_args && !(*call.type_args)->params.empty())
    return result(*(*call.type_args)->params[0], want_value, Expr(call));
  if (!ref_like) return std::nullopt;
  // Only the type is used here, so no prop names are passed. `ref(0)` is typed as number, the
  // wrapped type, while its value stays the whole call.
  auto inner = infer_expr_type(*call.args[0].expr, nullptr, false);
  if (!inner) return std::nullopt;
  return result(std::move(*inner->type_ann.type_ann), want_value, Expr(call));
}

// Only the annotation is unwrapped; the emitted cast keeps its written type. With `count` listed,
// `this.count as Ref<number>` is typed number and its value is `this.$props["count"] as
// Ref<number>`.
std::optional<InferredType> infer_cast(const TsAsExpr& cast, const std::vector<Atom>* prop_names, bool want_value) {
  Expr inner = read_listed_prop(*cast.expr, prop_names);
  TsType type = unwrap_ref_type(*cast.type_ann).value_or(*cast.type_ann);
  InferredType r{ann(std::move(type)), std::nullopt};
  if (want_value) r.value = Expr(TsAsExpr{cast.span, cast.optional, Box<Expr>(std::move(inner)), cast.type_ann});
  return r;
}

}  // namespace

std::optional<InferredType> infer_expr_type(const Expr& e, const std::vector<Atom>* prop_names, bool want_value) {
  const Expr* enclosing = &e;
  const Expr* operand = &e;
  // Literal rules look at the operand but return the enclosing expression, so `-1` is typed number
  // and its value keeps the minus sign.
  while (const auto* unary = operand->get_if<UnaryExpr>()) {
    enclosing = operand;
    operand = &*unary->arg;
  }
  if (const auto* lit = operand->get_if<Lit>()) {
    if (lit->is<Str>()) return result(toolkit::make_keyword_type(TsKeywordKind::TsStringKeyword), want_value, *enclosing);
    if (lit->is<Bool>()) return result(toolkit::make_keyword_type(TsKeywordKind::TsBooleanKeyword), want_value, *enclosing);
    if (lit->is<Null>()) return result(toolkit::make_optional_any_type(), want_value, *enclosing);
    if (lit->is<Number>()) return result(toolkit::make_keyword_type(TsKeywordKind::TsNumberKeyword), want_value, *enclosing);
    return std::nullopt;
  }
  if (operand->is<Tpl>()) return result(toolkit::make_keyword_type(TsKeywordKind::TsStringKeyword), want_value, *operand);
  if (operand->is<ObjectLit>())
    return result(toolkit::make_ts_type_ref("ZEKJSONObject", SourceSpan()), want_value, *operand);
  if (const auto* array = operand->get_if<ArrayLit>()) return infer_array(*array, prop_names, want_value, *operand);
  if (const auto* fn = operand->get_if<FnExpr>()) {
    auto t = fn_type(fn->function->params, fn->function->return_type);
    if (!t) return std::nullopt;
    return result(std::move(*t), want_value, *operand);
  }
  if (const auto* arrow = operand->get_if<ArrowExpr>()) {
    // Arrow functions hold bare patterns, which are converted to parameters first so that both
    // function forms share one rule.
    auto t = fn_type(transforms::pats_to_params(arrow->params), arrow->return_type);
    if (!t) return std::nullopt;
    return result(std::move(*t), want_value, *operand);
  }
  if (const auto* call = operand->get_if<CallExpr>()) return infer_call(*call, want_value, *enclosing);
  if (const auto* n = operand->get_if<NewExpr>()) {
    // The class name doubles as the type name, together with any type arguments: `new Map<string,
    // number>()` gives `Map<string, number>`. A callee such as `a.B` gives none.
    const auto* id = n->callee->get_if<Ident>();
    if (!id) return std::nullopt;
    return result(TsType(TsTypeRef{SourceSpan(), TsEntityName(*id), n->type_args}), want_value, *operand);
  }
  if (const auto* cast = operand->get_if<TsAsExpr>()) return infer_cast(*cast, prop_names, want_value);
  return std::nullopt;
}

// Removes one Ref layer only, so `Ref<Ref<T>>` gives `Ref<T>`. None means that no Ref with a type
// argument was found, and the cast rule then keeps the written type.
std::optional<TsType> unwrap_ref_type(const TsType& type) {
  if (const auto* ref = type.get_if<TsTypeRef>()) {
    const auto* id = ref->type_name.get_if<Ident>();
    if (id && id->sym.str() == "Ref" && ref->type_params && !(*ref->type_params)->params.empty())
      return *(*ref->type_params)->params[0];
    return std::nullopt;
  }
  if (const auto* opt = type.get_if<TsOptionalType>()) return unwrap_ref_type(*opt->type_ann);
  if (const auto* u = type.get_if<TsUnionOrIntersectionType>()) {
    const auto* union_type = u->get_if<TsUnionType>();
    if (!union_type) return std::nullopt;
    // The first member that unwraps decides: `null | Ref<string>` gives string. Intersections are
    // turned away above.
    for (const Box<TsType>& member : union_type->types)
      if (auto inner = unwrap_ref_type(*member)) return inner;
  }
  return std::nullopt;
}

}  // namespace zek::pages
