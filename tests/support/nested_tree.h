#pragma once
// Trees nested n levels deep, built without the parser (whose nesting limit they pass), for the
// tests of deep input.
#include "ast/nodes.h"

namespace zek::testing {

// A block statement holding a block statement ... `depth` levels down to an empty one.
inline ast::Stmt nested_blocks(int depth) {
  ast::Stmt s = ast::Stmt(ast::BlockStmt{ast::SourceSpan::from(1, 2), {}});
  for (int i = 0; i < depth; ++i) {
    ast::List<ast::Stmt> body;
    body.push_back(std::move(s));
    s = ast::Stmt(ast::BlockStmt{ast::SourceSpan::from(1, 2), std::move(body)});
  }
  return s;
}

}  // namespace zek::testing
