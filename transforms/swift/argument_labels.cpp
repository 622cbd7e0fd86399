#include "transforms/swift/argument_labels.h"

#include <utility>

#include "transforms/swift/markers.h"
#include "utils/expr_predicates.h"

namespace zek::swift {

using namespace zek::ast;

std::optional<Expr> argument_label_marker(Expr& arg) {
  Expr* e = &utils::without_parens(arg);
  auto* assign = e->get_if<AssignExpr>();
  if (!assign || assign->op != AssignOperator::Assign) return std::nullopt;
  const Ident* label = nullptr;
  if (const auto* left = assign->left.get_if<Box<Expr>>()) {
    label = (*left)->get_if<Ident>();
  } else if (const auto* pat = assign->left.get_if<Box<Pat>>()) {
    const auto* binding = (*pat)->get_if<BindingIdent>();
    if (binding && !binding->type_ann) label = &binding->id;
  }
  if (!label) return std::nullopt;
  List<ExprOrSpread> args;
  args.reserve(2);
  args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Ident(*label))});
  args.push_back(ExprOrSpread{std::nullopt, std::move(assign->right)});
  Box<Expr> marker = zekios_call("argumentLabel", std::move(args));
  marker->as<CallExpr>().span = assign->span;
  return std::move(*marker);
}

namespace {

void label_args(List<ExprOrSpread>& args) {
  for (auto& a : args) {
    if (auto marker = argument_label_marker(*a.expr)) {
      a.spread.reset();
      *a.expr = std::move(*marker);
    }
  }
}

}  // namespace

void SwiftArgumentLabelRewriter::enter_expr(Expr& e) {
  if (auto* call = e.get_if<CallExpr>()) label_args(call->args);
}

void SwiftArgumentLabelRewriter::visit_mut_new_expr(NewExpr& n) {
  if (n.args) label_args(*n.args);
  visit::visit_mut_children_with(n, *this);
}

void SwiftArgumentLabelRewriter::visit_mut_opt_call(OptCall& n) {
  label_args(n.args);
  visit::visit_mut_children_with(n, *this);
}

}  // namespace zek::swift
