// Token input, spans, statement ends, error reporting and speculation of the parser core.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "parser/parser.h"

namespace zek::parser {
namespace {

// Drives SyntaxParser one call at a time and checks what statement reading rests on: the current
// token and lookahead, spans, statement ends, when an error is recorded, held back or dropped, and
// how a failed attempt is undone. Each test builds its own Fixture, so no state passes between
// tests. The lexer numbers the text from position 1, so an expected SourcePos is the text offset
// plus one.
struct Fixture {
  // Declared before p because members are initialised in declaration order and the lexer is built
  // from this string.
  std::string text;
  SyntaxParser p;
  Fixture(std::string src, SourceSyntax syntax = SourceSyntax::typescript())
      : text(std::move(src)), p(Lexer(syntax, 9, text, SourcePos(1))) {}
};

// With `a` consumed, the position falls back to the end of that token, 2, and not to the end of
// the blanks after it, so the end-of-input error has the empty span 2-2.
TEST(ParserCore, EndOfInputFallsBackToLastToken) {
  Fixture f("a  ");
  ASSERT_NE(f.p.cur(), nullptr);
  EXPECT_EQ(f.p.cur_span(), SourceSpan(SourcePos(1), SourcePos(2)));
  f.p.bump();
  EXPECT_EQ(f.p.cur(), nullptr);
  EXPECT_EQ(f.p.current_token_text(), "<eof>");
  EXPECT_EQ(f.p.cur_pos(), SourcePos(2));
  EXPECT_EQ(f.p.cur_span(), SourceSpan(SourcePos(1), SourcePos(2)));
  auto r = f.p.require_cur();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::Eof);
  EXPECT_EQ(r.error().span(), SourceSpan(SourcePos(2), SourcePos(2)));
}

TEST(ParserCore, PeekKeepsCurrentAndBumpReadsLazily) {
  Fixture f("a b c");
  ASSERT_TRUE(f.p.is_word_atom("a"));
  ASSERT_TRUE(f.p.peek_is_word_atom("b"));
  EXPECT_TRUE(f.p.is_word_atom("a"));
  f.p.bump();
  EXPECT_EQ(f.p.last_pos(), SourcePos(2));
  EXPECT_TRUE(f.p.eat_word_atom("b"));
  EXPECT_TRUE(f.p.is_word_atom("c"));
  EXPECT_FALSE(f.p.peek());
}

TEST(ParserCore, ExpectNamesTokenAndFoundText) {
  Fixture f("x");
  auto r = f.p.expect(TokenKind::OpenBrace);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::Expected);
  EXPECT_EQ(r.error().message(), "Expected '{', got 'x'");
  EXPECT_EQ(r.error().span(), SourceSpan(SourcePos(1), SourcePos(2)));
  EXPECT_TRUE(f.p.is_word_atom("x"));  // nothing consumed
}

TEST(ParserCore, LexingErrorTokenIsConsumedByRequireCur) {
  // The blank ends the hex escape; without it the literal would start with the single character
  // 0x1A.
  Fixture f("\x01 a");
  auto r = f.p.require_cur();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind().kind(), SyntaxErrorKind::UnexpectedChar);
  EXPECT_TRUE(f.p.is_word_atom("a"));
}

TEST(ParserCore, StatementEnds) {
  struct Case {
    const char* src;
    bool ok;
  };
  const Case cases[] = {
      {"return a }", true}, {"return a\nb", true}, {"return a", true}, {"return a;", true}, {"return a b", false},
  };
  // Two tokens are consumed, `return` and `a`, so what follows decides: `;`, `}`, a line break or
  // the end of input will do, while `b` at offset 9 fails with span 10-11.
  for (const auto& c : cases) {
    Fixture f(c.src);
    f.p.cur();
    f.p.bump_take();
    f.p.cur();
    f.p.bump();
    auto r = f.p.expect_statement_end();
    EXPECT_EQ(bool(r), c.ok) << c.src;
    if (!r) {
      EXPECT_EQ(r.error().message(), "Expected ';', got 'b'");
      EXPECT_EQ(r.error().span(), SourceSpan(SourcePos(10), SourcePos(11)));
    }
  }
}

TEST(ParserCore, SpanSinceNeverInverts) {
  Fixture f("ab   cd");
  f.p.cur();
  f.p.bump();
  // `ab` ends at 3 and `cd` begins at 6, so a construct that starts here and consumes nothing
  // would run backwards from 6 to 3; the span comes out ordered as 3-6.
  SourcePos start = f.p.cur_pos();
  EXPECT_EQ(start, SourcePos(6));
  SourceSpan s = f.p.span_since(start);
  EXPECT_EQ(s.lo, SourcePos(3));
  EXPECT_EQ(s.hi, SourcePos(6));
}

TEST(ParserCore, RecoverableErrorsFollowSuppressionRules) {
  struct Case {
    SourceSyntax syntax;
    bool ignore;
    size_t recorded;
  };
  // no_early_errors drops the error only under TypeScript syntax, so the plain row still records
  // one; ignore_errors drops it without that switch.
  const Case cases[] = {
      {SourceSyntax::typescript(), false, 1},
      {SourceSyntax::typescript().with_switch(syntax_switch::no_early_errors, true), false, 0},
      {SourceSyntax::plain().with_switch(syntax_switch::no_early_errors, true), false, 1},
      {SourceSyntax::typescript(), true, 0},
  };
  for (const auto& c : cases) {
    Fixture f("a", c.syntax);
    f.p.set_ctx(f.p.ctx().with(flag::ignore_errors, c.ignore));
    f.p.emit_error(SourceSpan(SourcePos(1), SourcePos(2)), SyntaxErrorKind::InvalidPat);
    EXPECT_EQ(f.p.lexer.errors().size(), c.recorded);
  }
}

TEST(ParserCore, ModuleModeErrorsWaitForModuleCode) {
  Fixture f("a", SourceSyntax::typescript().with_switch(syntax_switch::no_early_errors, true));
  f.p.emit_module_mode_error(SourceSpan(SourcePos(1), SourcePos(2)), SyntaxErrorKind::InvalidPat);
  EXPECT_TRUE(f.p.lexer.errors().empty());
  // Setting the module flag moves the held error into the lexer's list; after that such errors are
  // recorded at once.
  f.p.set_ctx(f.p.ctx().with(flag::module, true));
  EXPECT_EQ(f.p.lexer.errors().size(), 1u);
  f.p.emit_module_mode_error(SourceSpan(SourcePos(1), SourcePos(2)), SyntaxErrorKind::InvalidPat);
  EXPECT_EQ(f.p.lexer.errors().size(), 2u);
}

TEST(ParserCore, WithContextRestoresOnFailure) {
  Fixture f("a");
  LexerContext before = f.p.ctx();
  PResult<int> r = f.p.with_flag(flag::in_type, true, [&]() -> PResult<int> {
    EXPECT_TRUE(f.p.has(flag::in_type));
    return std::unexpected(f.p.eof_error());
  });
  EXPECT_FALSE(r);
  EXPECT_EQ(f.p.ctx(), before);
}

TEST(ParserCore, SpeculationKeepsErrorsOnlyWhenAdopted) {
  Fixture f("a b");
  f.p.cur();
  // Both attempts do the same work; returning an empty optional is what makes this one roll back
  // its bump and its error.
  auto failed = f.p.speculate([](SyntaxParser& p) -> std::optional<int> {
    p.bump();
    p.emit_error(p.cur_span(), SyntaxErrorKind::InvalidPat);
    return std::nullopt;
  });
  EXPECT_FALSE(failed);
  EXPECT_TRUE(f.p.is_word_atom("a"));
  EXPECT_TRUE(f.p.lexer.errors().empty());

  auto adopted = f.p.speculate([](SyntaxParser& p) -> std::optional<int> {
    p.bump();
    p.emit_error(p.cur_span(), SyntaxErrorKind::InvalidPat);
    return 1;
  });
  EXPECT_TRUE(adopted);
  EXPECT_TRUE(f.p.is_word_atom("b"));
  EXPECT_EQ(f.p.lexer.errors().size(), 1u);
}

TEST(ParserCore, NestingLevelsBoundDepth) {
  Fixture f("a");
  // Each level counts towards depth while it lives. A deque grows at the end without moving
  // earlier elements, and clearing it must bring depth back to zero.
  std::deque<SyntaxParser::NestingLevel> levels;
  for (uint32_t i = 0; i < kMaxNestingDepth; ++i) {
    ASSERT_TRUE(f.p.may_nest()) << i;
    levels.emplace_back(f.p);
  }
  ASSERT_FALSE(f.p.may_nest());
  Error over = f.p.nesting_refused();
  EXPECT_EQ(over.kind().kind(), SyntaxErrorKind::Unexpected);
  EXPECT_NE(over.message().find("nesting limit"), std::string::npos);
  levels.clear();
  EXPECT_EQ(f.p.depth, 0u);
}

}  // namespace
}  // namespace zek::parser
