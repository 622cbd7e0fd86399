/*
 * Replaces the right operand of an `instanceof` with the bare expression inside its type
 * instantiation, on the way out of each expression.
 */
#include "ast/placeholders.h"
#include "transforms/arkts/functions.h"

namespace zek::arkts {

using namespace zek::ast;

void InstanceofTypeArgsStripper::leave_expr(Expr& n) {
  auto* bin = n.get_if<BinExpr>();
  if (!bin || bin->op != BinaryOperator::InstanceOf) return;
  auto* inst = bin->right->get_if<TsInstantiation>();
  if (!inst) return;
  // Taken out first, because the assignment replaces the node that owns it.
  Expr type = take(inst->expr);
  *bin->right = std::move(type);
}

void strip_instanceof_type_args(List<ModuleItem>& items) {
  InstanceofTypeArgsStripper pass;
  for (ModuleItem& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::arkts
