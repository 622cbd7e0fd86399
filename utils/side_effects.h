#pragma once
// Side-effect extraction: from an expression whose value is no longer needed, the parts whose
// evaluation may have an effect, in evaluation order, for the optimizer to keep in its place.
#include "ast/nodes.h"
#include "utils/static_eval.h"

namespace zek::utils {

// Appends to `effects` the sub-expressions of `e` that may have side effects, in evaluation
// order, and drops the rest. Calls, assignments, member reads and the like are kept whole;
// wrappers, unary operators, sequences, array and template literals give their operands'
// effects; logical operators are kept whole since their right operand runs conditionally, and
// `in` and `instanceof` since they throw for a right side of the wrong kind. typeof of a bare
// name gives nothing; a tagged template gives its substitutions' effects when its tag is free
// of effects, else it is kept whole. Used by the lowering passes and the optimizer alike.
void extract_side_effects_to(const PurityContext& ctx, ast::List<ast::Box<ast::Expr>>& effects, ast::Expr e);
void extract_side_effects_to(const PurityContext& ctx, ast::List<ast::Box<ast::Expr>>& effects, ast::Box<ast::Expr> e);

}  // namespace zek::utils
