/*
 * Carries source text through parsing, optional resolving, passes, optional fixing and printing,
 * then compares the result with an expected text. Modules are changed in place along the way, and
 * the Road decides which optional steps run and which printer ends the chain. Resolving and the
 * passes share one pair of marks, which belong to the hygiene store installed on the thread, so
 * whole runs happen inside run_in_hygiene_scope. In source mode the expected text takes the same
 * road without the passes before the two prints are compared.
 */
#include "tests/support/pass_harness.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "codegen/arkts/emitter.h"
#include "codegen/cpp/emitter.h"
#include "codegen/js/emitter.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/swift/emitter.h"
#include "codegen/text_writer.h"
#include "common/source_files.h"
#include "parser/entries.h"
#include "transforms/base/fixer.h"
#include "transforms/base/resolver.h"

namespace zek::pass_test {

using namespace zek::ast;

// Braced initialisers evaluate left to right, so the unresolved mark is always taken before the
// top-level one.
Marks Marks::fresh() { return Marks{HygieneMark::fresh(), HygieneMark::fresh()}; }

Module parse_module(std::string_view src, const Road& road, CommentStore* comments) {
  // Positions start at 1, which is why expect_refused subtracts 1 to index into the source text.
  SourceFile file(SourceName::anon(), std::string(src), SourcePos(1));
  std::vector<parser::Error> errors;
  auto syntax = parser::SourceSyntax::typescript().with_switch(1, true).with_switch(0, road.jsx);
  if (road.loose) syntax = syntax.with_switch(3, true);
  auto r = parser::parse_module_source(file, syntax, 9, comments, errors);
  // Reports of the allowed kind are dropped before the check below, so they alone do not fail the
  // parse. An empty allowed_report drops nothing.
  std::erase_if(errors, [&](const parser::Error& e) {
    return !road.allowed_report.empty() && e.kind().name() == road.allowed_report;
  });
  // ADD_FAILURE does not stop the test, so callers go on with the empty module.
  if (!r || !errors.empty()) {
    ADD_FAILURE() << "cannot parse: " << src;
    return Module{};
  }
  return std::move(*r);
}

void resolve(Module& m, const Marks& marks) {
  transforms::Resolver resolver(marks.unresolved, marks.top_level, true);
  resolver.visit_mut_module(m);
}

namespace {

// The JavaScript/TypeScript printer or the ArkTS printer, which take the same arguments.
template <typename PrintModule>
std::string print_text(PrintModule print, const Module& m, bool minify) {
  std::string out;
  codegen::EmitterConfig cfg;
  cfg.minify = minify;
  auto r = print(m, out, nullptr, nullptr, nullptr, cfg);
  // A printer error is returned as the text itself, so it shows up where the output would be.
  if (!r) return "<print error: " + std::string(r.error().message) + ">";
  return out;
}

std::string print_kotlin(const Module& m) {
  // The text and entries are declared before the emitter because its writer refers to them and
  // must not outlive them.
  std::string text;
  std::vector<SourceMapEntry> entries;
  codegen::kotlin::KotlinEmitter emitter(
      std::make_unique<codegen::BasicTextWriter>(text, &entries, codegen::WriterDialect::Kotlin), nullptr, nullptr);
  auto r = emitter.emit_module_body(m);
  if (!r) return "<print error: " + std::string(r.error().message) + ">";
  return text;
}

std::string print_cpp(const Module& m) {
  std::string text;
  codegen::cpp::CppEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text), nullptr, nullptr);
  auto r = emitter.emit_module(m);
  if (!r) return "<print error: " + std::string(r.error().message) + ">";
  return text;
}

std::string print_swift(const Module& m, bool minify) {
  std::string text;
  codegen::swift::EmitterConfig cfg;
  cfg.minify = minify;
  codegen::swift::SwiftEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text), nullptr, nullptr, cfg);
  auto r = emitter.emit_module_body(m);
  if (!r) return "<print error: " + std::string(r.error().message) + ">";
  return text;
}

// Kotlin and C++ take no minify flag, so their readable and minified prints are the same text.
std::string print_as(const Module& m, const Road& road, bool minify) {
  switch (road.printer) {
    case Printer::Swift: return print_swift(m, minify);
    case Printer::Kotlin: return print_kotlin(m);
    case Printer::Cpp: return print_cpp(m);
    case Printer::ArkTs: return print_text(codegen::print_arkts_module, m, minify);
    case Printer::Js: break;
  }
  return print_text(codegen::print_js_module, m, minify);
}

// With label "if branch" and source "x;" this gives "if branch", a line break, then "source: x;".
// An empty label adds no leading break, and an empty source leaves the label alone.
std::string labelled(std::string_view label, std::string_view src) {
  std::string out(label);
  if (!src.empty()) out.append(out.empty() ? "" : "\n").append("source: ").append(src);
  return out;
}

}  // namespace

void fix(Module& m) {
  transforms::Fixer fixer(TargetLanguage::TypeScript);
  fixer.visit_mut_module(m);
}

std::string print_module(const Module& m, const Road& road) { return print_as(m, road, road.minify); }

std::string run_road(std::string_view src, std::span<const Pass> passes, const Road& road) {
  std::string out;
  // The marks and the module live inside the scope, and only the printed string leaves it.
  run_in_hygiene_scope([&] {
    Marks marks = Marks::fresh();
    Module m = parse_module(src, road);
    if (road.resolve) resolve(m, marks);
    for (const Pass& p : passes) p(m, marks);
    if (road.fixer) fix(m);
    out = print_module(m, road);
  });
  return out;
}

void expect_module(const Module& got_module, std::string_view want, const Road& road, std::string_view label,
                   std::string_view src) {
  std::string got = print_as(got_module, road, road.minify);
  // Exact mode never parses the expected text, so it may be something the parser cannot read.
  if (road.want == Want::Text) {
    EXPECT_EQ(got, want) << labelled(label, src);
    return;
  }
  // The expected source goes the same road without passes. Both are compared minified, so
  // that generated and parsed literals (which keep their raw spelling) print alike; the
  // readable forms are shown on a difference.
  Module want_module = parse_module(want, road);
  // The expected module gets marks of its own, taken from the same hygiene store.
  if (road.resolve) resolve(want_module, Marks::fresh());
  if (road.fixer) fix(want_module);
  std::string got_min = print_as(got_module, road, true);
  std::string want_min = print_as(want_module, road, true);
  if (got_min == want_min) return;
  // When the minified prints differ but the readable ones agree, the minified pair is reported
  // instead, so the mismatch still fails.
  std::string want_text = print_as(want_module, road, road.minify);
  if (got != want_text) EXPECT_EQ(got, want_text) << labelled(label, src);
  else EXPECT_EQ(got_min, want_min) << labelled(label, src);
}

void expect_rows(std::span<const Row> rows, std::initializer_list<Pass> passes, const Road& road) {
  // The same Pass objects serve all rows, so state kept inside a callable carries over from one
  // row to the next. Passes from walk() build a new visitor on each call.
  std::vector<Pass> chain(passes);
  for (const Row& row : rows) {
    run_in_hygiene_scope([&] {
      Marks marks = Marks::fresh();
      Module m = parse_module(row.src, road);
      if (road.resolve) resolve(m, marks);
      for (const Pass& p : chain) p(m, marks);
      if (road.fixer) fix(m);
      expect_module(m, row.want, road, row.name, row.src);
    });
  }
}

void expect_pass(std::string_view src, std::string_view expected, const Pass& run, const Road& road) {
  const Row row{"", src, expected};
  expect_rows(std::span(&row, 1), {run}, road);
}

// With three items and keep 1, the last two move into the inner block, the resize drops their
// moved-from shells, and the body ends with two items. keep should not exceed the body's size,
// since the resize would then grow it.
void wrap_in_namespace(Module& m, size_t keep) {
  List<ModuleItem> inner;
  for (size_t i = keep; i < m.body.size(); ++i) inner.push_back(std::move(m.body[i]));
  m.body.resize(keep);
  TsNamespaceDecl b{SourceSpan(), false, false, Ident{SourceSpan(), Atom("B"), false},
                    Box<TsNamespaceContent>(TsNamespaceContent(TsModuleBlock{SourceSpan(), std::move(inner)}))};
  TsModuleDecl a{SourceSpan(), false, false, IdentOrStr(Ident{SourceSpan(), Atom("A"), false}),
                 TsNamespaceContent(std::move(b))};
  m.body.push_back(ModuleItem(Stmt(Decl(Box<TsModuleDecl>(std::move(a))))));
}

void run_in_hygiene_scope(const std::function<void()>& f) {
  // The store is declared before the scope that installs it, so the scope is undone first, also
  // when f throws.
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  f();
}

void expect_refused(std::string_view label, std::string_view src, const std::vector<Diagnostic>& errors,
                    std::span<const std::pair<std::string, std::string>> refused) {
  // Stops here on a count mismatch, because the loop indexes both lists together.
  ASSERT_EQ(errors.size(), refused.size()) << label;
  for (size_t i = 0; i < errors.size(); ++i) {
    EXPECT_EQ(errors[i].first_message(), refused[i].first) << label;
    auto span = errors[i].span.primary_span();
    ASSERT_TRUE(span) << label;
    // Spans are half-open and 1-based: lo 5 and hi 8 select three characters from offset 4.
    EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), refused[i].second) << label;
  }
}

}  // namespace zek::pass_test
