#pragma once
// Where minified output still needs a space: whether a printed expression, pattern or
// statement begins with a letter, digit, "_" or "$" (so a keyword before it needs one), and
// whether an operator would run into the operator that begins its operand.
#include "ast/nodes.h"

namespace zek::codegen {

bool expr_starts_with_word_char(const ast::Expr& e);
bool pat_starts_with_word_char(const ast::Pat& p);
bool stmt_starts_with_word_char(const ast::Stmt& s);
bool needs_space_before_operand(const ast::UnaryExpr& u);
bool needs_space_before_rhs(const ast::Expr& right, ast::BinaryOperator op);

// Whether the printed text of a for-in/for-of head or of a pattern may end with a word
// character (false only where it surely ends with punctuation).
bool for_head_ends_with_word_char(const ast::ForHead& h);
bool pat_ends_with_word_char(const ast::Pat& p);

}  // namespace zek::codegen
