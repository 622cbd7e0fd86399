#pragma once
// The one place where the driver turns a loaded source file into a syntax tree: parses it as
// a TypeScript module, reports every syntax error through the given handler, and hands on no
// tree from a source that had any syntax error, recoverable or not.
#include <cstdint>
#include <expected>
#include <functional>
#include <variant>

#include "ast/nodes.h"
#include "common/comments.h"
#include "common/diagnostics.h"
#include "common/error_chain.h"
#include "common/hygiene.h"
#include "common/source_files.h"

namespace zek::parser {
class Error;
class ModuleItemSink;
}

namespace zek::loader {

// The parser's switches in TypeScript mode, in the order callers fill them.
struct SyntaxSwitches {
  bool tsx = false;
  bool decorators = true;
  bool dts = false;
  bool no_early_errors = false;
  bool disallow_ambiguous_jsx_like = false;
  bool allow_import_without_specifiers = false;
  bool no_getter_or_setter_prop = false;
  bool allow_complex_union_type = false;
  bool allow_ts_lit_type = false;
};

inline constexpr uint8_t kLanguageLevel = 9;
inline constexpr std::string_view kSyntaxError = "Syntax Error";
inline constexpr std::string_view kRecoverableContext =
    "error was recoverable, but proceeding would result in wrong codegen";

// Decides, once the module is parsed, which of its recoverable errors are forms that a pass of
// the caller's road rewrites: those are not errors there.
using RewrittenForms = std::function<bool(const ast::Module&, const parser::Error&)>;

// With `items`, the module's top-level items go to it as they are parsed (see
// parser::ModuleItemSink) and the module handed on has an empty body.
std::expected<ast::Module, ErrorChain> parse_source_file(HygieneGlobals& hygiene, SourceFileRef file,
                                                         DiagnosticHandler& handler, CommentStore* comments,
                                                         const SyntaxSwitches& switches,
                                                         parser::ModuleItemSink* items = nullptr,
                                                         const RewrittenForms& rewritten = {});

// What the bundler's module loader hands to the parse step: a module it already has, or a
// source to parse with the four switches its parse options carry (decorators on, the rest off).
struct ZekSourceToParse {
  HygieneGlobals* hygiene;
  SourceFileRef file;
  DiagnosticHandler* handler;
  CommentStore* comments;  // may be null
  bool tsx = false;
  bool no_early_errors = false;
  bool allow_complex_union_type = false;
  bool allow_ts_lit_type = false;
  RewrittenForms rewritten = {};
};
using LoaderParseInput = std::variant<ast::Module, ZekSourceToParse>;

// The module of a loader input: a given module unchanged, else the parsed source.
std::expected<ast::Module, ErrorChain> parse_zek_as_input(LoaderParseInput input);

}  // namespace zek::loader
