/*
 * Walks an expression once, clearing a flag at the first thing that is not plain data and adding
 * up a size on the way. The overrides reach each other through the tree: an object leads to its
 * entries, an entry to its key and value, and a value back to visit_expr. The flag is never set
 * again once cleared, and the overrides return early when they find it down, so a visitor can
 * answer for one question only.
 */
#include "utils/literal_cost.h"

#include <cmath>

namespace zek::utils {

using namespace zek::ast;

void LiteralCostVisitor::visit_expr(const Expr& e) {
  if (!is_literal) return;
  switch (e.kind()) {
    case ExprKind::Array:
      visit_array_lit(e.as<ArrayLit>());
      return;
    case ExprKind::Object:
      for (const ObjectLitItem& item : e.as<ObjectLit>().props) {
        if (!is_literal) return;
        // A spread is refused whatever it spreads, even a literal as in {...{a: 1}}.
        if (item.is<SpreadElement>()) {
          is_literal = false;
          return;
        }
        visit_prop(*item.as<Box<Prop>>());
      }
      return;
    case ExprKind::Lit: {
      const Lit& lit = e.as<Lit>();
      // A literal such as 1e999 is held as infinity, which JSON cannot write, so it passes only
      // when the caller allows such values. Numbers, strings and other simple values add nothing
      // to the cost.
      if (lit.is<Regex>()) is_literal = false;
      else if (const auto* num = lit.get_if<Number>())
        if (std::isinf(num->value) && !allow_non_json_values) is_literal = false;
      return;
    }
    case ExprKind::Tpl:
      // Without substitutions a template is a fixed string.
      if (!e.as<Tpl>().exprs.empty()) is_literal = false;
      return;
    case ExprKind::Paren: visit_expr(*e.as<ParenExpr>().expr); return;
    case ExprKind::TsTypeAssertion: visit_expr(*e.as<TsTypeAssertion>().expr); return;
    case ExprKind::TsAs: visit_expr(*e.as<TsAsExpr>().expr); return;
    case ExprKind::TsInstantiation: visit_expr(*e.as<TsInstantiation>().expr); return;
    case ExprKind::TsSatisfies: visit_expr(*e.as<TsSatisfiesExpr>().expr); return;
    case ExprKind::SuperProp:
      if (const auto* key = e.as<SuperPropExpr>().prop.get_if<ComputedPropName>()) visit_expr(*key->expr);
      return;
    case ExprKind::ZekIfExpr:
      visit::visit_children_with(e.as<IfStmt>(), *this);
      return;
    default:
      is_literal = false;
      return;
  }
}

void LiteralCostVisitor::visit_array_lit(const ArrayLit& a) {
  if (!is_literal) return;
  // Two plus one per element, holes included: [1, 2, 3] costs 5, and [[1], [2]] costs 4 + 3 + 3 =
  // 10.
  cost += a.elems.size() + 2;
  bool hole = false;
  for (const auto& el : a.elems) {
    if (el) visit_expr(*el->expr);
    else hole = true;
  }
  if (hole && !allow_non_json_values) is_literal = false;
}

void LiteralCostVisitor::visit_prop(const Prop& p) {
  if (!is_literal) return;
  // The key adds its cost in visit_prop_key and the value in visit_expr. An entry that is not a
  // key with a value, such as a shorthand or a method, is refused afterwards.
  visit::visit_children_with(p, *this);
  if (p.is<KeyValueProp>()) cost += 1;
  else is_literal = false;
}

void LiteralCostVisitor::visit_prop_key(const PropKey& k) {
  if (!is_literal) return;
  switch (k.kind()) {
    case PropKeyKind::Ident: cost += k.as<Ident>().sym.str().size() + 2; return;
    case PropKeyKind::Str: cost += k.as<Str>().value.str().size() + 2; return;
    case PropKeyKind::Num: {
      double v = k.as<Number>().value;
      if (std::isinf(v) && !allow_non_json_values) {
        is_literal = false;
        return;
      }
      // Only integral keys count; the magnitude of the fraction decides, whatever the sign.
      double fraction = std::fabs(v - std::trunc(v));
      // An infinity fails here even when non-JSON values are allowed: infinity minus itself is
      // NaN, and no comparison with NaN is true. The cost is flat, so the keys 7 and 70000 both
      // add 5.
      if (fraction < 1e-10) cost += 5;
      else is_literal = false;  // a fraction, NaN or an infinity
      return;
    }
    case PropKeyKind::Computed:
      visit_expr(*k.as<ComputedPropName>().expr);
      // Brackets rule the key out even around a constant, as in ["a"].
      is_literal = false;
      return;
    case PropKeyKind::BigInt: is_literal = false; return;
  }
}

// For {ab: [1, 2]} the key adds 4, the array 4 and the entry 1, which gives (true, 9).
std::pair<bool, uint64_t> literal_cost(const Expr& e, bool allow_non_json_values) {
  LiteralCostVisitor v(allow_non_json_values);
  v.visit_expr(e);
  return {v.is_literal, v.cost};
}

bool is_literal_expr(const Expr& e) { return literal_cost(e, true).first; }

bool is_literal_expr(const Opt<Box<Expr>>& e) { return !e || is_literal_expr(**e); }

bool is_literal_prop(const Prop& p) {
  LiteralCostVisitor v(true);
  v.visit_prop(p);
  return v.is_literal;
}

bool is_literal_props(const List<ObjectLitItem>& props) {
  // One visitor can serve the whole list because the loop leaves at the first entry that clears
  // the flag. An empty list is literal.
  LiteralCostVisitor v(true);
  for (const ObjectLitItem& item : props) {
    if (item.is<SpreadElement>()) return false;
    v.visit_prop(*item.as<Box<Prop>>());
    if (!v.is_literal) return false;
  }
  return true;
}

bool is_literal_elems(const List<Opt<ExprOrSpread>>& elems) {
  LiteralCostVisitor v(true);
  for (const auto& el : elems) {
    if (!el) continue;
    v.visit_expr(*el->expr);
    if (!v.is_literal) return false;
  }
  return true;
}

}  // namespace zek::utils
