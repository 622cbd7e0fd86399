#pragma once
// The parse entries: a whole source file as a module or a script, or one expression.
// Each builds its own lexer and parser, hands every recoverable error to the caller's list
// (also when parsing fails) and returns the tree or the error that ended the parse.
#include <cstdint>
#include <expected>
#include <vector>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/source_map.h"
#include "parser/error.h"
#include "parser/syntax.h"

namespace zek::parser {

std::expected<ast::Module, Error> parse_module_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                      CommentStore* comments, std::vector<Error>& errors);
std::expected<ast::Script, Error> parse_script_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                      CommentStore* comments, std::vector<Error>& errors);
std::expected<ast::Box<ast::Expr>, Error> parse_expr_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                            CommentStore* comments, std::vector<Error>& errors);

// Whether `e` may stand on the left of `=` or be updated; `eval` and `arguments` are
// refused in strict code.
bool is_simple_assign_target(const ast::Expr& e, bool strict);

}  // namespace zek::parser
