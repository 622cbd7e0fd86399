/*
 * Runs the parser entry points on a string and packs the outcome into plain structs that tests can
 * compare as text. The tree or the fatal error comes from the returned result, while recoverable
 * errors arrive through the vector passed in, so a tree may come with errors.
 */
#include "parser_stmt_support.h"

#include <gtest/gtest.h>

#include "common/source_files.h"

namespace zek::parser::testing {

std::string offsets(SourceSpan s) { return std::to_string(s.lo.value - 1) + "-" + std::to_string(s.hi.value - 1); }

std::string summarize_errors(const std::optional<Error>& fatal, const std::vector<Error>& errors) {
  std::string out;
  auto add = [&](const Error& e, bool is_fatal) {
    if (!out.empty()) out += ' ';
    if (is_fatal) out += '!';
    out += e.kind().name();
    out += '@';
    out += offsets(e.span());
  };
  if (fatal) add(*fatal, true);
  for (const Error& e : errors) add(e, false);
  return out;
}

std::string ParsedModule::error_summary() const { return summarize_errors(fatal, errors); }
std::string ParsedScript::error_summary() const { return summarize_errors(fatal, errors); }

ParsedModule parse_module(std::string_view src, SourceSyntax syntax, uint8_t target) {
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  ParsedModule out;
  // `out.errors` is filled during the parse, before it is known whether a tree or a fatal error
  // follows.
  auto r = parse_module_source(file, syntax, target, nullptr, out.errors);
  if (r) out.module = std::move(*r);
  else out.fatal = std::move(r.error());
  return out;
}

ParsedScript parse_script(std::string_view src, SourceSyntax syntax, uint8_t target) {
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  ParsedScript out;
  auto r = parse_script_source(file, syntax, target, nullptr, out.errors);
  if (r) out.script = std::move(*r);
  else out.fatal = std::move(r.error());
  return out;
}

const ast::Stmt& only_stmt(const ParsedModule& m) {
  // Static, so the fallback reference outlives the call; ADD_FAILURE does not stop the caller. On
  // success the reference points into `m`, which must stay alive.
  static const ast::Stmt empty;
  if (!m.module || m.module->body.size() != 1 || !m.module->body[0].is<ast::Stmt>()) {
    ADD_FAILURE() << "expected one statement; errors: " << m.error_summary();
    return empty;
  }
  return m.module->body[0].as<ast::Stmt>();
}

}  // namespace zek::parser::testing
