#pragma once
// Fresh alias identifiers for expressions, for lowering passes that store a value in a
// temporary: `a.b` gives `_a_b`, `foo()` gives `_foo`, `this` gives `_this`. The alias has
// the positions of the expression and its context with a fresh mark applied, so it can never
// resolve to an existing binding, even when its text coincides with one. Needs the hygiene
// globals of the calling thread.
#include <string_view>
#include <utility>

#include "ast/nodes.h"

namespace zek::utils {

// An alias named after `e`, or after `fallback` when `e` gives no name; the text is made a
// valid identifier and starts with "_".
ast::Ident alias_ident_for(const ast::Expr& e, std::string_view fallback);

// An identifier stands for itself: (a copy of it, false); anything else gets an alias:
// (alias, true).
std::pair<ast::Ident, bool> alias_if_required(const ast::Expr& e, std::string_view fallback);

}  // namespace zek::utils
