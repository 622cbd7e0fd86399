#pragma once
// Printing for the printer tests: source text is parsed (with its comments) into a module
// and printed back by the JavaScript or the ArkTS printer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codegen/js/emitter.h"
#include "parser/syntax.h"

namespace zek::codegen::testing {

enum class Printer { Js, ArkTs };

struct PrintOptions {
  Printer printer = Printer::Js;
  bool minify = false;
  bool comments = true;
  bool source_map = false;
  uint8_t target = 9;
  bool ascii_only = false;
  // TypeScript without the dialect's restrictions, so every form of the tree can be reached.
  parser::SourceSyntax syntax = parser::SourceSyntax::typescript().with_switch(1, true).with_switch(3, true);
};

struct Printed {
  std::string text;
  std::vector<SourceMapEntry> entries;
  std::string parse_errors;  // empty when the source parsed cleanly
  std::optional<std::string> print_error;
};

struct ParsedSource {
  std::shared_ptr<SourceFileMap> files;
  std::shared_ptr<CommentStore> comments;
  std::optional<ast::Module> module;
  std::string errors;  // empty when the source parsed cleanly
};

ParsedSource parse_source(std::string_view src, const PrintOptions& opts = {});
// Prints a parsed module (which a test may have changed) with the options.
Printed print_parsed(const ParsedSource& parsed, const PrintOptions& opts = {});
Printed print_source(std::string_view src, const PrintOptions& opts = {});
// The printed text, or the parse errors when the source does not parse.
std::string print_text(std::string_view src, const PrintOptions& opts = {});

// One row of a printing table: the source, its text printed normally and minified.
struct PrintCase {
  const char* src;
  const char* normal;
  const char* minified;
};
// Prints every row both ways with the options (their minify flag is set per print) and
// checks the two texts.
void run_print_cases(const PrintCase* begin, const PrintCase* end, PrintOptions opts = {});

}  // namespace zek::codegen::testing
