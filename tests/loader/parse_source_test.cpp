// The source parsing step: diagnostics for every syntax error, and no tree after any of them.
#include <gtest/gtest.h>

#include "loader/parse_source.h"

using namespace zek;
using namespace zek::loader;

namespace {
// Both halves of a run are kept, since errors reach the test by two routes: the single diagnostics
// go through the handler's emitter, and the result carries only the error chain.
struct ParseRun {
  std::vector<Diagnostic> diagnostics;
  std::expected<ast::Module, ErrorChain> result;
};

ParseRun parse(std::string text) {
  // Static, so the map and its registered files are still there after the call returns the module
  // made from them.
  static SourceFileMap map;
  auto file = *map.new_source_file(SourceName::anon(), std::move(text));
  auto emitter = std::make_unique<CollectingEmitter>();
  // The handler takes ownership of the emitter, so this plain pointer must be taken before the
  // move and is good only while the handler lives; the diagnostics are collected before the
  // function leaves that scope.
  CollectingEmitter* sink = emitter.get();
  DiagnosticHandler handler(std::move(emitter));
  HygieneGlobals hygiene;
  auto result = parse_source_file(hygiene, file, handler, nullptr, SyntaxSwitches{});
  return ParseRun{sink->take(), std::move(result)};
}
}  // namespace

TEST(ParseSourceFile, CleanSourceGivesModuleAndNoDiagnostics) {
  ParseRun r = parse("export const a: number = 1;\nclass C { m(): void {} }\n");
  ASSERT_TRUE(r.result.has_value());
  EXPECT_EQ(r.result->body.size(), 2u);
  EXPECT_TRUE(r.diagnostics.empty());
}

TEST(ParseSourceFile, FatalErrorIsEmittedLastAndFailsWithSyntaxError) {
  ParseRun r = parse("let x = ;");
  ASSERT_FALSE(r.result.has_value());
  EXPECT_EQ(r.result.error().chain, std::vector<std::string>{"Syntax Error"});
  ASSERT_FALSE(r.diagnostics.empty());
  EXPECT_EQ(r.diagnostics.back().level, DiagnosticLevel::Error);
}

TEST(ParseSourceFile, RecoverableErrorsOnlyFailWithTheContext) {
  // A duplicate label is an error the parser steps over.
  ParseRun r = parse("a: a: ;");
  ASSERT_FALSE(r.result.has_value());
  // The chain runs from the outer context to the cause, so its last entry is the same text a fatal
  // error gives alone.
  EXPECT_EQ(r.result.error().chain,
            (std::vector<std::string>{"error was recoverable, but proceeding would result in wrong codegen",
                                      "Syntax Error"}));
  EXPECT_EQ(r.diagnostics.size(), 1u);
}

TEST(ParseSourceFile, PreviousHygieneGlobalsAreRestored) {
  HygieneGlobals outer;
  // Makes the outer globals current; parse() then works with its own. One run succeeds and one
  // fails, so putting the outer ones back is checked on both ways out.
  HygieneGlobals::Scope scope(outer);
  ParseRun ok = parse("1;");
  ParseRun bad = parse("(");
  EXPECT_EQ(HygieneGlobals::current(), &outer);
}

TEST(ParseZekAsInput, GivenModulesPassAndSourcesParseWithTheLoaderSwitches) {
  static SourceFileMap map;
  struct Case {
    const char* source;
    bool tsx;
    bool parses;
  };
  // The first two rows share one text, so the tsx flag alone decides between them; the third shows
  // that type annotations need no flag.
  const Case cases[] = {
      {"let a = <div/>;", true, true},
      {"let a = <div/>;", false, false},
      {"let a: number = 1;", false, true},
  };
  for (const auto& c : cases) {
    auto file = *map.new_source_file(SourceName::anon(), c.source);
    DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
    HygieneGlobals hygiene;
    auto r = parse_zek_as_input(ZekSourceToParse{&hygiene, file, &handler, nullptr, c.tsx});
    EXPECT_EQ(r.has_value(), c.parses) << c.source;
  }
  // A finished module takes the other input form, and its package name serves as the mark by which
  // the same module is recognised in the result.
  ast::Module given;
  given.package = SharedText("given");
  auto r = parse_zek_as_input(std::move(given));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->package->str(), "given");
}
