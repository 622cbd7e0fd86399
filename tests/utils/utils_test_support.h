#pragma once
// Inputs of the utilities tests, built by the parser: an expression, a module, the
// decorators of a class, a type. A parse failure fails the test that asked for it and gives
// a placeholder, so one bad row does not hide the others.
#include <string>
#include <string_view>

#include "ast/nodes.h"

namespace zek::utils_test {

// TypeScript syntax; `jsx` switches JSX on.
ast::Box<ast::Expr> parse_expr(std::string_view src, bool jsx = false);
ast::Module parse_module(std::string_view src, bool jsx = false);
// The decorators of `class C {}` preceded by `decorators` (e.g. "@a @b(1)").
ast::List<ast::Decorator> parse_decorators(std::string_view decorators);
// The type of `let x: <type>;`.
ast::TsType parse_type(std::string_view type);
// The first statement of a module made of `src`.
ast::Stmt parse_stmt(std::string_view src, bool jsx = false);

}  // namespace zek::utils_test
