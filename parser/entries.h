#pragma once
// The parse entries: a whole source file as a module or a script, or one expression.
// Each builds its own lexer and parser, hands every recoverable error to the caller's list
// (also when parsing fails) and returns the tree or the error that ended the parse.
#include <cstdint>
#include <expected>
#include <vector>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/source_files.h"
#include "parser/error.h"
#include "parser/syntax.h"

namespace zek::parser {

// Takes a module's top-level items one at a time, as the parser finishes each, in place of the
// module's body list. A caller that only writes the tree out can handle each item while its
// nodes are still in the cache and free it, so that the next item is built in the same memory,
// instead of holding the whole tree and walking it cold afterwards.
class ModuleItemSink {
 public:
  virtual ~ModuleItemSink() = default;
  // A parse attempt begins; the module's span will start at `start`. Items taken before belong
  // to an abandoned attempt (a parse retried on a larger stack) and are to be forgotten.
  virtual void begin(SourcePos start) = 0;
  virtual void take(ast::ModuleItem&& item) = 0;
};

// With a sink, the top-level items go to it and the module returned has an empty body; on
// failure, what the sink took is not a module.
std::expected<ast::Module, Error> parse_module_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                      CommentStore* comments, std::vector<Error>& errors,
                                                      ModuleItemSink* sink = nullptr);
std::expected<ast::Script, Error> parse_script_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                      CommentStore* comments, std::vector<Error>& errors);
std::expected<ast::Box<ast::Expr>, Error> parse_expr_source(const SourceFile& file, SourceSyntax syntax, uint8_t target,
                                                            CommentStore* comments, std::vector<Error>& errors);

// Whether `e` may stand on the left of `=` or be updated; `eval` and `arguments` are
// refused in strict code.
bool is_simple_assign_target(const ast::Expr& e, bool strict);

}  // namespace zek::parser
