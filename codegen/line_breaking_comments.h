#pragma once
// Whether a comment written in front of an expression would end the line it stands on: a
// printer that writes `return` or `throw` then puts the argument in parentheses, so that the
// line end does not end the statement.
#include "ast/nodes.h"
#include "common/comments.h"

namespace zek::codegen {

// Looks at the leading comments (without taking them) of the expression and of its leftmost
// parts, outside in: true at a line comment or a block comment holding a line break (or
// U+2028, U+2029); also true at any comment before a call's `super` or `import`, a `super`
// property access or an assignment. A loop: a long left-nested chain costs no stack.
// `every_comment_breaks`: for a printer that ends the line after every comment it writes, a
// block comment on one line too; then any leading comment counts.
bool has_line_breaking_comment(const CommentStore& comments, const ast::Expr& e, bool every_comment_breaks = false);

}  // namespace zek::codegen
