#pragma once
// discard_result: an expression whose value nobody reads, reduced to the smallest expression
// that still performs its side effects, or to nothing.
#include <optional>

#include "transforms/optimization/effects.h"

namespace zek::opt {

// `drop_string_literals` decides whether a non-empty string literal at the top is dropped
// (directive-like statements keep theirs); nested parts always drop them.
std::optional<ast::Box<ast::Expr>> discard_result(ast::Box<ast::Expr> e, bool drop_string_literals,
                                                  const ExprContext& ctx);

}  // namespace zek::opt
