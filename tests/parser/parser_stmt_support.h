#pragma once
// Helpers of the statement-parser tests: parse a source as a module or a script and look at
// the tree, the fatal error and the recorded errors.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "parser/entries.h"
#include "parser/error.h"
#include "parser/syntax.h"

namespace zek::parser::testing {

inline SourceSyntax ts_syntax() { return SourceSyntax::typescript().with_switch(1, true); }
inline SourceSyntax tsx_syntax() { return ts_syntax().with_switch(0, true); }

// Positions in results are offsets into the source: the file starts at position 1, and the
// helpers subtract it again.
struct ParsedModule {
  std::optional<ast::Module> module;
  std::optional<Error> fatal;
  std::vector<Error> errors;
  bool ok() const { return module.has_value(); }
  // "Kind@lo-hi" for the fatal error and every recorded error, in order, blank-separated;
  // the fatal one first and marked with "!".
  std::string error_summary() const;
};
struct ParsedScript {
  std::optional<ast::Script> script;
  std::optional<Error> fatal;
  std::vector<Error> errors;
  std::string error_summary() const;
};

ParsedModule parse_module(std::string_view src, SourceSyntax syntax = ts_syntax(), uint8_t target = 9);
ParsedScript parse_script(std::string_view src, SourceSyntax syntax = ts_syntax(), uint8_t target = 9);

std::string summarize_errors(const std::optional<Error>& fatal, const std::vector<Error>& errors);
// The span as source offsets "lo-hi".
std::string offsets(SourceSpan s);

// The single statement of a module that holds exactly one statement item.
const ast::Stmt& only_stmt(const ParsedModule& m);

}  // namespace zek::parser::testing
