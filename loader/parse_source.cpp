/*
 * Runs the parser over a source file and turns its outcome into either a module or an error chain.
 * The details of each syntax error go to the diagnostic handler, while the returned chain only
 * carries a general message. parse_zek_as_input is the entry for input that may already be parsed,
 * and it delegates to parse_source_file when it is not.
 */
#include "loader/parse_source.h"

#include <vector>

#include "parser/entries.h"
#include "parser/error.h"
#include "parser/syntax.h"

namespace zek::loader {

std::expected<ast::Module, ErrorChain> parse_source_file(HygieneGlobals& hygiene, SourceFileRef file,
                                                         DiagnosticHandler& handler, CommentStore* comments,
                                                         const SyntaxSwitches& s,
                                                         parser::ModuleItemSink* items,
                                                         const RewrittenForms& rewritten) {
  HygieneGlobals::Scope hygiene_scope(hygiene);
  // The position is the switch number given to with_switch: tsx is 0 and allow_ts_lit_type is 8,
  // so reordering the list would set the wrong switches.
  const bool flags[] = {s.tsx,
                        s.decorators,
                        s.dts,
                        s.no_early_errors,
                        s.disallow_ambiguous_jsx_like,
                        s.allow_import_without_specifiers,
                        s.no_getter_or_setter_prop,
                        s.allow_complex_union_type,
                        s.allow_ts_lit_type};
  parser::SourceSyntax syntax = parser::SourceSyntax::typescript();
  for (unsigned i = 0; i < std::size(flags); ++i) syntax = syntax.with_switch(i, flags[i]);

  std::vector<parser::Error> recoverable;
  auto module = parser::parse_module_source(*file, syntax, kLanguageLevel, comments, recoverable, items);
  // The predicate needs the tree, so it is asked only when there is one. Errors it accepts are
  // neither reported nor able to fail the parse.
  if (module && rewritten) std::erase_if(recoverable, [&](const parser::Error& e) { return rewritten(*module, e); });
  for (auto& e : recoverable) handler.emit(std::move(e).into_diagnostic());
  if (!module) {
    handler.emit(std::move(module.error()).into_diagnostic());
    return std::unexpected(ErrorChain::message(std::string(kSyntaxError)));
  }
  // Emitting moved the errors' contents but not the vector's size, so this test still holds. One
  // remaining error discards the tree.
  if (!recoverable.empty()) {
    return std::unexpected(ErrorChain::message(std::string(kSyntaxError)).context(std::string(kRecoverableContext)));
  }
  return std::move(*module);
}

std::expected<ast::Module, ErrorChain> parse_zek_as_input(LoaderParseInput input) {
  // A ready module is moved out of the input, with no parse and no diagnostics.
  if (auto* module = std::get_if<ast::Module>(&input)) return std::move(*module);
  auto& src = std::get<ZekSourceToParse>(input);
  SyntaxSwitches sw;
  sw.tsx = src.tsx;
  sw.no_early_errors = src.no_early_errors;
  sw.allow_complex_union_type = src.allow_complex_union_type;
  sw.allow_ts_lit_type = src.allow_ts_lit_type;
  return parse_source_file(*src.hygiene, src.file, *src.handler, src.comments, sw, nullptr, src.rewritten);
}

}  // namespace zek::loader
