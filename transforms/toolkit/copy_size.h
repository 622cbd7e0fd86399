#pragma once
// The size of a copy of some statements: their expressions and statements at any depth
// (functions and closures included). Passes that copy bodies bound what they copy with it.
#include <cstddef>

#include "ast/nodes.h"

namespace zek::toolkit {

size_t copy_size(ast::List<ast::Stmt>& stmts);

}  // namespace zek::toolkit
