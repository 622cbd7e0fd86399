/*
 * Replaces equality tests between a typeof expression and a string literal with instanceof tests
 * on the tested value. rewrite_typeof_checks runs one rewriter over the module items, and
 * leave_expr edits a matching comparison in place. It returns at the first condition that fails,
 * so a comparison it does not handle stays as written.
 */
#include "transforms/common/typeof_checks.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

bool is_typeof(const Expr& e) {
  const auto* u = e.get_if<UnaryExpr>();
  return u && u->op == UnaryOperator::TypeOf;
}

const Str* str_literal(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit ? lit->get_if<Str>() : nullptr;
}

// The target's type for a typeof text, empty when the text has none.
std::string_view type_name_for(std::string_view text, TargetLanguage target) {
  // Any other text, such as "number", falls through to the empty result, and leave_expr then keeps
  // the comparison.
  if (text == "string") return "String";
  if (text == "boolean") return target == TargetLanguage::Swift ? "Bool" : "Boolean";
  return {};
}

}  // namespace

void TypeofCheckRewriter::leave_expr(Expr& e) {
  if (!narrow_) return;
  auto* b = e.get_if<BinExpr>();
  if (!b) return;
  const bool equal = b->op == BinaryOperator::EqEq || b->op == BinaryOperator::EqEqEq;
  const bool unequal = b->op == BinaryOperator::NotEq || b->op == BinaryOperator::NotEqEq;
  if (!equal && !unequal) return;
  Box<Expr>* operand = nullptr;
  const Str* text = nullptr;
  // For "string" === typeof x the first test fails and the second picks b->right; text is set by
  // whichever test matches.
  if (is_typeof(*b->left) && (text = str_literal(*b->right))) operand = &b->left;
  else if (is_typeof(*b->right) && (text = str_literal(*b->left))) operand = &b->right;
  if (!operand) return;
  std::string_view type = type_name_for(text->value.str(), target_);
  if (type.empty()) return;
  const SourceSpan span = b->span;
  Box<Expr> tested = std::move((*operand)->as<UnaryExpr>().arg);
  Box<Expr> test = tk::bin({.span = span,
                            .op = BinaryOperator::InstanceOf,
                            .left = std::move(tested),
                            .right = tk::ident_expr({.span = text->span, .name = Atom(type)})});
  if (unequal) test = tk::unary({.span = span, .op = UnaryOperator::Bang, .arg = tk::paren(span, std::move(test))});
  // b, operand and text point into e, so this assignment has to come last.
  e = std::move(*test);
}

void rewrite_typeof_checks(List<ModuleItem>& items, bool narrow, TargetLanguage target) {
  TypeofCheckRewriter pass(narrow, target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
