/*
 * Retargets number statics and writes out the type of an integer literal under typeof, both in one
 * walk. The walk enters at rewrite_number_statics and does its work in leave_expr, which picks one
 * of the two rewrites by the kind of the node. The tree is changed in place, and whatever does not
 * match exactly is left as it was.
 */
#include "transforms/kotlin/number_statics.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "transforms/toolkit/syntax_builders.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

constexpr std::array<std::string_view, 15> kNumberStatics = {
    "from",       "isInteger",        "isFinite",  "isNaN",
    "isSafeInteger", "parseFloat",    "parseInt",  "EPSILON",
    "MAX_SAFE_INTEGER", "MAX_VALUE",  "MIN_SAFE_INTEGER", "MIN_VALUE",
    "NaN",        "NEGATIVE_INFINITY", "POSITIVE_INFINITY"};

// Number.<static> points at ZEKNumber; the object keeps its span and context.
void retarget_number_static(MemberExpr& m) {
  static const Atom number("Number");
  const auto* prop = m.prop.get_if<Ident>();
  auto* obj = m.obj->get_if<Ident>();
  if (!prop || !obj || obj->sym != number) return;
  if (std::find(kNumberStatics.begin(), kNumberStatics.end(), prop->sym.str()) == kNumberStatics.end()) return;
  static const Atom runtime_number("ZEKNumber");
  obj->sym = runtime_number;
}

// The Kotlin integer type of `typeof` operand `e` when it is an integer literal (through
// unary signs and parentheses); empty otherwise.
std::string_view integer_literal_type(const Expr& e) {
  // Signs and parentheses may nest in either order, so the loop peels one layer a turn: -(5) goes
  // from the minus to the parentheses to the literal. Another unary operator, as in !5, ends the
  // search with an empty result.
  const Expr* at = &e;
  bool negative = false;
  for (;;) {
    if (const auto* u = at->get_if<UnaryExpr>()) {
      if (u->op == UnaryOperator::Minus) negative = true;
      else if (u->op != UnaryOperator::Plus) return {};
      at = u->arg.get();
    } else if (const auto* p = at->get_if<ParenExpr>()) {
      at = p->expr.get();
    } else {
      break;
    }
  }
  const auto* lit = at->get_if<Lit>();
  const auto* num = lit ? lit->get_if<Number>() : nullptr;
  // The source text is tested because the values of 5 and 5.0 are equal; a literal without its
  // text gets no type.
  if (!num || !num->raw || num->raw->str().find('.') != std::string_view::npos) return {};
  // The sign counts before the range test: -2147483648 is Int, while 2147483648 is Long.
  double v = negative ? -num->value : num->value;
  return v >= -2147483648.0 && v <= 2147483647.0 ? "Int" : "Long";
}

}  // namespace

void NumberStaticsRewriter::leave_expr(Expr& n) {
  if (auto* m = n.get_if<MemberExpr>()) {
    retarget_number_static(*m);
    return;
  }
  if (auto* chain = n.get_if<OptChainExpr>()) {
    // The member under an optional chain is held as the chain's target and not as an Expr of its
    // own, so it is reached through the chain.
    if (auto* m = chain->base->get_if<MemberExpr>()) retarget_number_static(*m);
    return;
  }
  auto* u = n.get_if<UnaryExpr>();
  if (!u || u->op != UnaryOperator::TypeOf) return;
  std::string_view type = integer_literal_type(*u->arg);
  if (type.empty()) return;
  Box<TsType> ann(toolkit::make_ts_type_ref(type, SourceSpan()));
  Box<Expr> as(Expr(TsAsExpr{SourceSpan(), false, std::move(u->arg), std::move(ann)}));
  // A second run finds the cast under these parentheses instead of a literal, and so adds nothing.
  u->arg = Box<Expr>(Expr(ParenExpr{SourceSpan(), std::move(as)}));
}

void rewrite_number_statics(Module& module) {
  NumberStaticsRewriter pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
