#pragma once
// Moves the enum declarations out of a statement list (the page-component transform places
// them at the module's top).
#include "ast/nodes.h"

namespace zek::transforms {

void take_enum_decls(ast::List<ast::Stmt>& out, ast::List<ast::Stmt>& stmts);

}  // namespace zek::transforms
