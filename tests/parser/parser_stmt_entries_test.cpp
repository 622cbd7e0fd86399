// The parse entries: module, script and expression sources, error hand-over and the
// suppression rules of the syntax options.
#include <gtest/gtest.h>

#include "common/source_files.h"
#include "parser/entries.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

// Runs whole sources through the parse entries and checks the result together with the errors
// handed over. The first tests call an entry with a SourceFile and their own vector, to which
// recorded errors are added; the others use the parse_module and parse_script helpers and mostly
// compare one summary string with 0-based offsets.
TEST(ParserEntries, ExpressionSourceGivesOneExpression) {
  SourceFile file(SourceName::anon(), "1, {\"a\": [true, null]}", SourcePos(1));
  std::vector<Error> errors;
  auto e = parse_expr_source(file, SourceSyntax::plain(), 7, nullptr, errors);
  ASSERT_TRUE(e) << e.error().message();
  EXPECT_TRUE((*e)->is<ast::SeqExpr>());
  EXPECT_TRUE(errors.empty());
}

TEST(ParserEntries, FailedParseStillHandsOverRecordedErrors) {
  std::vector<Error> errors;
  errors.emplace_back(SourceSpan(), SyntaxErrorKind::Eof);  // the caller's own entry stays first
  SourceFile file(SourceName::anon(), "var;\nx y", SourcePos(1));
  // `var;` records TS1009 and parsing goes on until `x y` fails. The fatal error comes back in the
  // result alone, so the vector grows by one entry and not two.
  auto m = parse_module_source(file, ts_syntax(), 9, nullptr, errors);
  ASSERT_FALSE(m);
  EXPECT_EQ(m.error().kind().kind(), SyntaxErrorKind::ExpectedSemiForExprStmt);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[1].kind().kind(), SyntaxErrorKind::TS1009);
}

TEST(ParserEntries, NoEarlyErrorsDropsEarlyErrorsButNotModuleModeOnes) {
  SourceSyntax quiet = ts_syntax().with_switch(3, true);
  EXPECT_EQ(parse_module("var;", quiet).error_summary(), "");
  EXPECT_EQ(parse_module("x\n--> c", quiet).error_summary(), "LegacyCommentInModule@2-5");
  EXPECT_EQ(parse_module("with (a) b;", quiet).error_summary(), "");
  EXPECT_EQ(parse_script("let interface\n", quiet).error_summary(), "");
}

TEST(ParserEntries, PlainSyntaxHasNoTypeScriptOrDecorators) {
  EXPECT_EQ(parse_module("let x: number = 1;", SourceSyntax::plain()).error_summary(), "TS1005@5-6");
  EXPECT_FALSE(parse_module("@d class A {}", SourceSyntax::plain()).ok());
  EXPECT_EQ(parse_module("return;", SourceSyntax::plain()).error_summary(), "ReturnNotAllowed@0-7");
}

TEST(ParserEntries, ModuleSpanRunsFromFirstTokenToLastConsumed) {
  auto m = parse_module("  a;  // tail\n");
  ASSERT_TRUE(m.ok());
  // `a` starts at offset 2 and `;` ends at 4; the leading blanks and the trailing comment stay
  // outside the span.
  EXPECT_EQ(offsets(m.module->span), "2-4");
}

}  // namespace
}  // namespace zek::parser::testing
