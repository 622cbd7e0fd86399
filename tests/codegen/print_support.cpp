/*
 * Parses a source string into a module and prints it back through the JavaScript or the ArkTS
 * printer, so that tests can compare texts. The file map and comment store made while parsing
 * travel with the module, because the printer is handed both. Parse and print failures come back
 * as strings in the results; only the table runner checks expectations itself.
 */
#include "print_support.h"

#include <gtest/gtest.h>

#include "codegen/arkts/emitter.h"
#include "parser/entries.h"

namespace zek::codegen::testing {

ParsedSource parse_source(std::string_view src, const PrintOptions& opts) {
  ParsedSource out;
  out.files = std::make_shared<SourceFileMap>();
  out.comments = std::make_shared<CommentStore>();
  auto file = out.files->new_source_file(SourceName::custom("input.ts"), std::string(src));
  if (!file) {
    out.errors = "file not registered";
    return out;
  }
  std::vector<parser::Error> errors;
  auto m = parser::parse_module_source(**file, opts.syntax, opts.target, out.comments.get(), errors);
  // The error that stopped the parse is named first, before the collected ones. Any error at all
  // leaves the module unset.
  if (!m) errors.insert(errors.begin(), m.error());
  for (const parser::Error& e : errors) {
    if (!out.errors.empty()) out.errors += ' ';
    out.errors += e.kind().name();
  }
  if (m && errors.empty()) out.module = std::move(*m);
  return out;
}

Printed print_parsed(const ParsedSource& parsed, const PrintOptions& opts) {
  Printed out;
  out.parse_errors = parsed.errors;
  if (!parsed.module) return out;
  EmitterConfig cfg;
  cfg.minify = opts.minify;
  cfg.target = opts.target;
  cfg.ascii_only = opts.ascii_only;
  // The store is shared, not copied: comments taken by one print are gone for the next print of
  // the same ParsedSource.
  std::shared_ptr<CommentStore> store = opts.comments ? parsed.comments : nullptr;
  auto* entries = opts.source_map ? &out.entries : nullptr;
  auto r = opts.printer == Printer::Js ? print_js_module(*parsed.module, out.text, entries, parsed.files, store, cfg)
                                       : print_arkts_module(*parsed.module, out.text, entries, parsed.files, store, cfg);
  if (!r) out.print_error = r.error().message;
  return out;
}

Printed print_source(std::string_view src, const PrintOptions& opts) {
  return print_parsed(parse_source(src, opts), opts);
}

std::string print_text(std::string_view src, const PrintOptions& opts) {
  Printed p = print_source(src, opts);
  if (!p.parse_errors.empty()) return "<parse error: " + p.parse_errors + ">";
  return p.text;
}

// The options are taken by value, so setting minify per print does not reach the caller.
void run_print_cases(const PrintCase* begin, const PrintCase* end, PrintOptions opts) {
  for (const PrintCase* c = begin; c != end; ++c) {
    opts.minify = false;
    EXPECT_EQ(print_text(c->src, opts), c->normal) << c->src;
    opts.minify = true;
    EXPECT_EQ(print_text(c->src, opts), c->minified) << c->src << " (minified)";
  }
}

}  // namespace zek::codegen::testing
