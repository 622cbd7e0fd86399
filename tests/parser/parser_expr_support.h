#pragma once
// Test support for the expression and TypeScript parsers: a parser over a text, and a
// compact shape text of expressions, patterns and types that tests compare against.
#include <string>
#include <vector>

#include "parser/parser.h"

namespace zek::parser::testing {

struct ParseOptions {
  bool ts = true;
  bool jsx = false;
  bool module = false;  // module code (strict, module features)
  bool no_early_errors = false;
  bool allow_complex_union_type = false;
  bool allow_ts_lit_type = false;
  bool no_getter_or_setter_prop = false;
};

// Owns the text and the parser; positions start at 1.
struct ParserFixture {
  std::string text;
  SyntaxParser p;
  explicit ParserFixture(std::string src, ParseOptions o = {});
  // Every recoverable error recorded so far, with module-mode errors that are pending.
  std::vector<Error> errors();
  // Kinds of the recorded errors, by name, joined with ", ".
  std::string error_names();
  // Whether every token was consumed.
  bool at_end() { return p.cur() == nullptr; }
};

std::string shape(const ast::Expr& e);
std::string shape(const ast::Pat& p);
std::string shape(const ast::TsType& t);

// Parses one expression; on success the shape, otherwise "error: " and the message.
std::string expr_shape(const std::string& src, ParseOptions o = {});
// Parses one type (under the in-type context); the shape or "error: " and the message.
std::string type_shape(const std::string& src, ParseOptions o = {});

// The span of `lo`..`hi` in 0-based offsets of the text (positions start at 1).
inline SourceSpan text_span(uint32_t lo, uint32_t hi) { return SourceSpan(SourcePos(lo + 1), SourcePos(hi + 1)); }

}  // namespace zek::parser::testing
