/*
 * Helpers for rewriting expressions: they build small literal nodes, recognize simple ones, and
 * keep side effects when a new value replaces the expressions it came from. make_expr_context
 * prepares the settings passed to the effect queries, and its unresolved_context is what marks a
 * name as a global, both when NaN is built and when is_global_named tests for one.
 * is_literal_value and is_literal_value_prop call each other to descend through arrays and
 * objects, and answer false for any form they do not list.
 */
#include "transforms/optimization/effects.h"

#include <cmath>

#include "common/diagnostics.h"
#include "utils/side_effects.h"

namespace zek::opt {

using namespace zek::ast;

ExprContext make_expr_context(HygieneMark unresolved_mark, std::vector<Atom> pure_names, bool assume_pure) {
  ExprContext ctx;
  ctx.pure_names = std::move(pure_names);
  // Identifiers carrying exactly this context count as undeclared globals. Reading one may throw,
  // so such reads are not marked pure below.
  ctx.unresolved_context = HygieneContext::empty().apply_mark(unresolved_mark);
  ctx.unresolved_refs_are_pure = false;
  ctx.assume_no_side_effects = assume_pure;
  return ctx;
}

Box<Expr> num_lit(double value, SourceSpan span) { return Box<Expr>(Expr(Lit(Number{span, value, std::nullopt}))); }
Box<Expr> bool_lit(bool value, SourceSpan span) { return Box<Expr>(Expr(Lit(Bool{span, value}))); }
Box<Expr> str_lit(std::string_view value, SourceSpan span) {
  return Box<Expr>(Expr(Lit(Str{span, Atom(value), std::nullopt})));
}
Box<Expr> void_zero(SourceSpan span) {
  return Box<Expr>(Expr(UnaryExpr{span, UnaryOperator::Void, num_lit(0, span)}));
}
Box<Expr> nan_ident(SourceSpan span, const ExprContext& ctx) {
  return Box<Expr>(Expr(Ident{span.with_ctxt(ctx.unresolved_context), Atom("NaN"), false}));
}
Box<Expr> number_expr(double value, SourceSpan span, const ExprContext& ctx) {
  return Box<Expr>(number_value(value, span, ctx));
}
Expr num_lit_value(double value, SourceSpan span) { return Expr(Lit(Number{span, value, std::nullopt})); }
Expr str_lit_value(std::string_view value, SourceSpan span) { return Expr(Lit(Str{span, Atom(value), std::nullopt})); }
Expr number_value(double value, SourceSpan span, const ExprContext& ctx) {
  // NaN is tested first because its sign bit may be set, which would send it into the minus
  // branch. The unresolved context makes the identifier mean the global NaN, not a local binding
  // of that name.
  if (std::isnan(value)) return Expr(Ident{span.with_ctxt(ctx.unresolved_context), Atom("NaN"), false});
  // A negative value becomes a minus around a positive literal: -5 turns into -(5). signbit also
  // catches negative zero, which a test for value < 0 would miss.
  if (std::signbit(value)) return Expr(UnaryExpr{span, UnaryOperator::Minus, num_lit(-value, span)});
  return num_lit_value(value, span);
}

bool is_num_lit(const Expr& e, double* value) {
  const Lit* l = e.get_if<Lit>();
  if (!l || !l->is<Number>()) return false;
  // value may be null, and it is left untouched when the result is false. A negative number from
  // number_value is a unary expression, so it does not match here.
  if (value) *value = l->as<Number>().value;
  return true;
}
bool is_str_lit(const Expr& e) {
  const Lit* l = e.get_if<Lit>();
  return l && l->is<Str>();
}
bool is_ident_named(const Expr& e, std::string_view name) {
  const Ident* i = e.get_if<Ident>();
  // The name alone decides, so a local variable with this name matches too; is_global_named also
  // takes the context into account.
  return i && i->sym.str() == name;
}
bool is_global_named(const Expr& e, const ExprContext& ctx, std::string_view name) {
  return utils::is_unresolved_ident_named(e, ctx.unresolved_context, name);
}

Box<Expr> preserve_effects(SourceSpan span, Box<Expr> value, List<Box<Expr>> sources, const ExprContext& ctx) {
  List<Box<Expr>> effects;
  for (Box<Expr>& s : sources) utils::extract_side_effects_to(ctx, effects, std::move(s));
  // Without effects the value is returned bare and span goes unused. Otherwise the value comes
  // last, so the sequence still evaluates to it: the effect f() and the value 3 give (f(), 3).
  if (effects.empty()) return value;
  effects.push_back(std::move(value));
  return Box<Expr>(Expr(SeqExpr{span, std::move(effects)}));
}

// ---- literal test

namespace {

bool literal_key(const PropKey& k) {
  switch (k.kind()) {
    case PropKey::Kind::Ident:
    case PropKey::Kind::Str: return true;
    case PropKey::Kind::Num: {
      double v = k.as<Number>().value;
      // Only whole numbers pass: 2 does, 1.5 does not. The finite test is needed because infinity
      // equals its own truncation.
      return std::isfinite(v) && v == std::trunc(v);
    }
    default: return false;
  }
}

}  // namespace

bool is_literal_value_prop(const ObjectLitItem& item, bool allow_non_json) {
  const Box<Prop>* bp = item.get_if<Box<Prop>>();
  if (!bp) return false;
  const KeyValueProp* kv = (*bp)->get_if<KeyValueProp>();
  // Spreads, shorthands, methods and accessors are not key-value properties and have already
  // failed by this point.
  return kv && literal_key(kv->key) && is_literal_value(*kv->value, allow_non_json);
}

bool is_literal_value(const Expr& start, bool allow_non_json) {
  const Expr* e = &start;
  for (;;) {
    switch (e->kind()) {
      case Expr::Kind::Lit: {
        const Lit& l = e->as<Lit>();
        if (l.is<Regex>()) return false;
        // JSON has no form for infinity or NaN, nor for the array holes tested below, so the
        // caller's flag decides.
        if (const Number* n = l.get_if<Number>(); n && !std::isfinite(n->value)) return allow_non_json;
        return true;
      }
      case Expr::Kind::Tpl: return e->as<Tpl>().exprs.empty();
      case Expr::Kind::Array:
        for (const Opt<ExprOrSpread>& el : e->as<ArrayLit>().elems) {
          if (!el) {
            if (!allow_non_json) return false;
            continue;
          }
          if (el->spread || !is_literal_value(*el->expr, allow_non_json)) return false;
        }
        return true;
      case Expr::Kind::Object:
        for (const ObjectLitItem& item : e->as<ObjectLit>().props)
          if (!is_literal_value_prop(item, allow_non_json)) return false;
        return true;
      // Parentheses and type-only wrappers do not change the value, so the loop steps inside them;
      // recursion is used only for array elements and properties.
      case Expr::Kind::Paren: e = e->as<ParenExpr>().expr.get(); continue;
      case Expr::Kind::TsAs: e = e->as<TsAsExpr>().expr.get(); continue;
      case Expr::Kind::TsSatisfies: e = e->as<TsSatisfiesExpr>().expr.get(); continue;
      case Expr::Kind::TsTypeAssertion: e = e->as<TsTypeAssertion>().expr.get(); continue;
      case Expr::Kind::TsInstantiation: e = e->as<TsInstantiation>().expr.get(); continue;
      default: return false;
    }
  }
}

bool prop_name_eq(const PropKey& key, std::string_view name) {
  switch (key.kind()) {
    case PropKey::Kind::Ident: return key.as<Ident>().sym.str() == name;
    case PropKey::Kind::Str: return key.as<Str>().value.str() == name;
    case PropKey::Kind::Computed: {
      const Expr& x = *key.as<ComputedPropName>().expr;
      // The name a matches the keys a, "a" and ["a"]. False does not prove that the names differ:
      // a computed key such as [k] may still evaluate to the name, and numeric keys are not
      // compared.
      return is_str_lit(x) && x.as<Lit>().as<Str>().value.str() == name;
    }
    default: return false;
  }
}

}  // namespace zek::opt
