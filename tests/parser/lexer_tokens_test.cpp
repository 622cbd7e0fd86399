// Token streams: source text -> tokens with spans and line-break flags, by family.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "lexer_support.h"

namespace zek::parser {
namespace {

using testing::lex;
using testing::LexOptions;

using testing::check_streams;
using testing::StreamCase;

// Takes the options by value and replaces just the context, so a base or syntax set by the caller
// survives and the caller's own object stays unchanged.
LexOptions with_ctx(LexerContext ctx, LexOptions o = {}) {
  o.ctx = ctx;
  return o;
}

// An expected stream lists tokens as kind:text@lo-hi, with half-open byte offsets and `^` on a
// token that has a line break before it. The first token carries `^` too, although nothing
// precedes it.
TEST(LexerTokensTest, PunctuatorsAndDispatch) {
  // Blanks are counted in bytes, whatever their width. U+2028 takes three bytes and sets the
  // line-break flag, so b starts at 4 with `^`; U+0085 takes two and sets none. A no-break space
  // and a byte order mark add 2 + 3, putting b at 6. Text made of blanks alone gives no token, not
  // even an end marker.
  check_streams({
      {"a.b", "^id:a@0-1 .@1-2 id:b@2-3"},
      {"..", "^.@0-1 .@1-2"},
      {"...x", "^...@0-3 id:x@3-4"},
      {"a?.b", "^id:a@0-1 ?@1-2 .@2-3 id:b@3-4"},
      {"a ?? b", "^id:a@0-1 bin:??@2-4 id:b@5-6"},
      {"a ?\?= b", "^id:a@0-1 asg:?\?=@2-5 id:b@6-7"},
      {"a ^ b ^= c", "^id:a@0-1 bin:^@2-3 id:b@4-5 asg:^=@6-8 id:c@9-10"},
      {"a::b", "^id:a@0-1 :@1-2 :@2-3 id:b@3-4"},
      {"a ..b", "^id:a@0-1 .@2-3 .@3-4 id:b@4-5"},
      {"f(...b)", "^id:f@0-1 (@1-2 ...@2-5 id:b@5-6 )@6-7"},
      {"a .5", "^id:a@0-1 num:0.5|.5@2-4"},
      {"a?\n.b", "^id:a@0-1 ?@1-2 ^.@3-4 id:b@4-5"},
      {"a\n    \tb", "^id:a@0-1 ^id:b@7-8"},
      {"@d #p ~x", "^@@0-1 id:d@1-2 #@3-4 id:p@4-5 ~@6-7 id:x@7-8"},
      {"([{}]);,", "^(@0-1 [@1-2 {@2-3 }@3-4 ]@4-5 )@5-6 ;@6-7 ,@7-8"},
      {"x => y", "^id:x@0-1 =>@2-4 id:y@5-6"},
      {"a\nb", "^id:a@0-1 ^id:b@2-3"},
      {"a\r\n  b c", "^id:a@0-1 ^id:b@5-6 id:c@7-8"},
      {"a\xE2\x80\xA8" "b", "^id:a@0-1 ^id:b@4-5"},
      {"a\xC2\x85" "b", "^id:a@0-1 id:b@3-4"},
      {"a\xC2\xA0\xEF\xBB\xBF" "b", "^id:a@0-1 id:b@6-7"},
      {"", ""},
      {"   \n ", ""},
  });
  // `::` becomes one token only under the syntax with this switch turned on. The default options,
  // in the table above, and the plain syntax below both give two separate colons.
  LexOptions bind;
  bind.syntax = SourceSyntax::plain().with_switch(1, true);
  check_streams({{"a::b", "^id:a@0-1 ::@1-3 id:b@3-4"}}, bind);
  // A new options object keeps the switch set on `bind` out of this run, so the plain syntax is
  // tested with the switch untouched.
  LexOptions plain;
  plain.syntax = SourceSyntax::plain();
  check_streams({{"a::b", "^id:a@0-1 :@1-2 :@2-3 id:b@3-4"}}, plain);
}

TEST(LexerTokensTest, Operators) {
  // The longest operator that fits wins, and what is left starts the next token: seven `=` in
  // mid-line split as 3 + 3 + 1, giving `===`, `===` and `=`. They are no conflict marker here
  // because they don't start a line. For the same reason `-->` after x reads as `--` and `>`, not
  // as a comment.
  check_streams({
      {"= == === => != !== !", "^asg:=@0-1 bin:==@2-4 bin:===@5-8 =>@9-11 bin:!=@12-14 bin:!==@15-18 !@19-20"},
      {"+ += ++ - -= --", "^bin:+@0-1 asg:+=@2-4 ++@5-7 bin:-@8-9 asg:-=@10-12 --@13-15"},
      {"< <= << <<=", "^bin:<@0-1 bin:<=@2-4 bin:<<@5-7 asg:<<=@8-11"},
      {"> >= >> >>= >>> >>>=", "^bin:>@0-1 bin:>=@2-4 bin:>>@5-7 asg:>>=@8-11 bin:>>>@12-15 asg:>>>=@16-20"},
      {"* *= ** **= % %= %%", "^bin:*@0-1 asg:*=@2-4 bin:**@5-7 asg:**=@8-11 bin:%@12-13 asg:%=@14-16 bin:%@17-18 bin:%@18-19"},
      {"& &= && &&= | |= || ||=", "^bin:&@0-1 asg:&=@2-4 bin:&&@5-7 asg:&&=@8-11 bin:|@12-13 asg:|=@14-16 bin:||@17-19 asg:||=@20-23"},
      {"a &&= b", "^id:a@0-1 asg:&&=@2-5 id:b@6-7"},
      {"a &= b", "^id:a@0-1 asg:&=@2-4 id:b@5-6"},
      {"a **= b", "^id:a@0-1 asg:**=@2-5 id:b@6-7"},
      {"a >>>= b", "^id:a@0-1 asg:>>>=@2-6 id:b@7-8"},
      {"a / b /= c", "^id:a@0-1 bin:/@2-3 id:b@4-5 asg:/=@6-8 id:c@9-10"},
      {"a ======= b", "^id:a@0-1 bin:===@2-5 bin:===@5-8 asg:=@8-9 id:b@10-11"},
      {"x --> y", "^id:x@0-1 --@2-4 bin:>@4-5 id:y@6-7"},
  });
}

TEST(LexerTokensTest, WordsAndKeywords) {
  check_streams({
      {"if else null true false await", "^kw:if@0-2 kw:else@3-7 null@8-12 true@13-17 false@18-23 kw:await@24-29"},
      {"instanceof typeof enum of", "^kw:instanceof@0-10 kw:typeof@11-17 id:enum@18-22 id:of@23-25"},
      {"a constructor _$x $", "^id:a@0-1 id:constructor@2-13 id:_$x@14-17 id:$@18-19"},
      {"\xC3\xA9t\xC3\xA9 x\xE2\x80\x8D" "y", "^id:\xC3\xA9t\xC3\xA9@0-5 id:x\xE2\x80\x8Dy@6-11"},
      {"\\u0061b", "^id:ab@0-7"},
      {"a\\u{62}c", "^id:abc@0-8"},
      {"a\\x", "^err:ExpectedUnicodeEscape@0-2 id:x@2-3"},
  });
}

// Words of every length class the reader treats apart (up to eight bytes, longer, longer
// than one sixteen-byte scan step, near the end of the text), seen once and again, and
// words that a non-ASCII character or an escape continues after a long ASCII run.
TEST(LexerTokensTest, WordLengthsAndRepeats) {
  check_streams({
      {"x abcdefgh abcdefghi abcdefgh abcdefghi", "^id:x@0-1 id:abcdefgh@2-10 id:abcdefghi@11-20 id:abcdefgh@21-29 id:abcdefghi@30-39"},
      {"x abcdefghij_abcdefghij0 abcdefghij_abcdefghij1 abcdefghij_abcdefghij0",
       "^id:x@0-1 id:abcdefghij_abcdefghij0@2-24 id:abcdefghij_abcdefghij1@25-47 id:abcdefghij_abcdefghij0@48-70"},
      {"x iff classy nullish trueish returned inn", "^id:x@0-1 id:iff@2-5 id:classy@6-12 id:nullish@13-20 id:trueish@21-28 id:returned@29-37 id:inn@38-41"},
      {"x return;return(return", "^id:x@0-1 kw:return@2-8 ;@8-9 kw:return@9-15 (@15-16 kw:return@16-22"},
      {"x a_long_identifier_name\xC3\xA9x", "^id:x@0-1 id:a_long_identifier_name\xC3\xA9x@2-27"},
      {"x longer_than_sixteen\\u0061 y", "^id:x@0-1 id:longer_than_sixteena@2-27 id:y@28-29"},
      {"x abcdefghijklmnopqrstu", "^id:x@0-1 id:abcdefghijklmnopqrstu@2-23"},
      {"x ab", "^id:x@0-1 id:ab@2-4"},
  });
}

// An escaped word is decoded first and then judged by the context: if it is reserved there, the
// whole word becomes one error token, otherwise it keeps its keyword kind. `await` is therefore
// refused in async code but accepted with no flags set, and `let` and `yield` turn into errors
// under strict.
TEST(LexerTokensTest, EscapedReservedWords) {
  LexerContext async_ctx = LexerContext{}.with(LexerContext::in_async, true);
  LexerContext strict = LexerContext{}.with(LexerContext::strict, true);
  const struct {
    const char* src;
    LexerContext ctx;
    const char* tokens;
  } cases[] = {
      {"\\u0061wait", async_ctx, "^err:EscapeInReservedWord@0-10"},
      {"\\u0061wait", {}, "^kw:await@0-10"},
      {"l\\u0065t", {}, "^kw:let@0-8"},
      {"l\\u0065t", strict, "^err:EscapeInReservedWord@0-8"},
      {"\\u0065num", {}, "^err:EscapeInReservedWord@0-9"},
      {"\\u0069f", {}, "^err:EscapeInReservedWord@0-7"},
      {"n\\u0075ll", {}, "^err:EscapeInReservedWord@0-9"},
      {"yi\\u0065ld", {}, "^kw:yield@0-10"},
      {"yi\\u0065ld", strict, "^err:EscapeInReservedWord@0-10"},
      {"\\u0070ublic", strict, "^err:EscapeInReservedWord@0-11"},
  };
  for (const auto& c : cases) EXPECT_EQ(lex(c.src, with_ctx(c.ctx)).text, c.tokens) << c.src;

  // The error carries the decoded word, not the spelling with the escape, so a message can name
  // `enum`. The size is asserted first because the next line indexes the token.
  auto r = lex("\\u0065num");
  ASSERT_EQ(r.tokens.size(), 1u);
  EXPECT_EQ(r.tokens[0].token.as_error().kind().atom(), Atom("enum"));
}

TEST(LexerTokensTest, InvalidEscapedIdentifierCharacterIsRecorded) {
  // The escape decodes to the digit 0, which can't start a name. The word is still delivered
  // whole, and the complaint goes to the recorded errors with a span over the six bytes of the
  // escape, while the token spans all nine.
  auto r = lex("\\u0030abc x");
  EXPECT_EQ(r.text, "^id:0abc@0-9 id:x@10-11");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].kind().kind(), SyntaxErrorKind::InvalidIdentChar);
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(0, 6));
}

TEST(LexerTokensTest, KeywordAsNameBeforeEqualsInParentheses) {
  // `default` turns into a name only when it directly follows `(` and the next token is `=`. The
  // check looks past blanks and comments, as the third row shows, and must not take the start of
  // `=>` for `=`. Inside braces the word stays a keyword.
  check_streams({
      {"(default = 1)", "^(@0-1 id:default@1-8 asg:=@9-10 num:1|1@11-12 )@12-13"},
      {"f(default = 1)", "^id:f@0-1 (@1-2 id:default@2-9 asg:=@10-11 num:1|1@12-13 )@13-14"},
      {"(default /* c */ = 1)", "^(@0-1 id:default@1-8 asg:=@17-18 num:1|1@19-20 )@20-21"},
      {"(default => 1)", "^(@0-1 kw:default@1-8 =>@9-11 num:1|1@12-13 )@13-14"},
      {"{default = 1}", "^{@0-1 kw:default@1-8 asg:=@9-10 num:1|1@11-12 }@12-13"},
  });
}

TEST(LexerTokensTest, UnexpectedCharacters) {
  check_streams({
      {"\x01" "a", "^err:UnexpectedChar@0-1 id:a@1-2"},
      {"a \x7F b", "^id:a@0-1 err:UnexpectedChar@2-3 id:b@4-5"},
      {"\xC2\xA9x", "^err:UnexpectedChar@0-2 id:x@2-3"},
      {"\xFF" "a", "^err:UnexpectedChar@0-1 id:a@1-2"},
  });
  // The error inside the token has an empty span at the character's start, 2-2, although the token
  // itself spans 2-3. Code that reports positions must not assume that the two agree.
  auto r = lex("a \x7F");
  ASSERT_EQ(r.tokens.size(), 2u);
  EXPECT_EQ(r.tokens[1].token.as_error().span(), SourceSpan::from(2, 2));
  EXPECT_EQ(r.tokens[1].token.as_error().kind().character(), U'\x7F');
}

TEST(LexerTokensTest, NulByteIsReportedAndLexingGoesOn) {
  // The explicit length of 5 is needed, since a view made from the bare literal would end at the
  // first NUL. Unlike other unexpected characters, a NUL yields no token: it shows up just as a
  // recorded error with an empty span, including the one that ends the text.
  auto r = lex(std::string_view("a\0 b\0", 5));
  EXPECT_EQ(r.text, "^id:a@0-1 id:b@3-4");
  ASSERT_EQ(r.errors.size(), 2u);
  EXPECT_EQ(r.errors[0].kind(), SyntaxError::unexpected_char(0));
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(1, 1));
  EXPECT_EQ(r.errors[1].span(), SourceSpan::from(4, 4));
}

TEST(LexerTokensTest, Shebang) {
  // The shebang is recognised at the very start of the text and nowhere else. One leading space,
  // or a line before it, makes `#` and `!` ordinary tokens. Its token stops before the line break,
  // at 19, so x still gets its line-break flag.
  check_streams({
      {"#!/usr/bin/env node\nx", "#!/usr/bin/env node@0-19 ^id:x@20-21"},
      {" #!x", "^#@1-2 !@2-3 id:x@3-4"},
      {"a\n#!x", "^id:a@0-1 ^#@2-3 !@3-4 id:x@4-5"},
      {"#x", "^#@0-1 id:x@1-2"},
  });
}

TEST(LexerTokensTest, TypeContextSplitsAngleBrackets) {
  // In a type each `>` must be able to close one argument list, so the pair at 5-7 comes out as
  // 5-6 and 6-7. Without the flag the same bytes form one shift operator.
  LexerContext in_type = LexerContext{}.with(LexerContext::in_type, true);
  EXPECT_EQ(lex("A<B<C>>", with_ctx(in_type)).text, "^id:A@0-1 bin:<@1-2 id:B@2-3 bin:<@3-4 id:C@4-5 bin:>@5-6 bin:>@6-7");
  EXPECT_EQ(lex("A<B<C>>").text, "^id:A@0-1 bin:<@1-2 id:B@2-3 bin:<@3-4 id:C@4-5 bin:>>@5-7");
}

TEST(LexerTokensTest, SpansCountFromTheStartPosition) {
  // The base is added to every offset: yy starts three bytes into the text and so is reported at
  // 13.
  LexOptions o;
  o.base = 10;
  EXPECT_EQ(lex("x  yy", o).text, "^id:x@10-11 id:yy@13-15");
}

TEST(LexerTokensTest, ConflictMarkers) {
  // At a line start, seven `=` are skipped along with the rest of their line. No token stands for
  // them, and the recorded error is the sole trace, spanning the seven marker bytes.
  auto r = lex("a\n=======\nb");
  EXPECT_EQ(r.text, "^id:a@0-1 ^id:b@10-11");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].kind().kind(), SyntaxErrorKind::TS1185);
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(2, 9));

  // The label after a marker is skipped but left out of the error span. The first marker line ends
  // at 14, so b is at 15; the second marker starts at 17 and is reported as 17-24.
  r = lex("a\n<<<<<<< HEAD\nb\n>>>>>>> x\nc");
  EXPECT_EQ(r.text, "^id:a@0-1 ^id:b@15-16 ^id:c@27-28");
  EXPECT_EQ(testing::error_kinds(r.errors), (std::vector<std::string>{"TS1185", "TS1185"}));
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(2, 9));
  EXPECT_EQ(r.errors[1].span(), SourceSpan::from(17, 24));

  // The `|` marker behaves differently: it also leaves an error token in the stream. That token
  // runs to 15, past the line break, so b carries no `^`. Both the token's error and the recorded
  // one keep the shorter span 2-9.
  r = lex("a\n||||||| base\nb");
  EXPECT_EQ(r.text, "^id:a@0-1 ^err:TS1185@2-15 id:b@15-16");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(2, 9));
  EXPECT_EQ(r.tokens[1].token.as_error().span(), SourceSpan::from(2, 9));
}

TEST(LexerTokensTest, HtmlLikeComments) {
  // A `-->` that starts a line opens a comment, which is legal in a script but not in a module.
  // The complaint is therefore held in `module_errors`, and `errors` stays empty as long as the
  // context isn't a module.
  auto r = lex("x\n-->comment\ny");
  EXPECT_EQ(r.text, "^id:x@0-1 ^id:y@13-14");
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(testing::error_kinds(r.module_errors), (std::vector<std::string>{"LegacyCommentInModule"}));
  EXPECT_EQ(r.module_errors[0].span(), SourceSpan::from(2, 5));

  // When the lexer starts out in a module context there is nothing to wait for, so the same
  // complaint goes straight to `errors`.
  LexerContext module = LexerContext{}.with(LexerContext::module, true);
  r = lex("x\n-->comment\ny", with_ctx(module));
  EXPECT_EQ(testing::error_kinds(r.errors), (std::vector<std::string>{"LegacyCommentInModule"}));
  EXPECT_TRUE(r.module_errors.empty());

  // Unlike `-->`, the opening `<!--` starts a comment after other code on its line too. The break
  // that ends it still counts, so x is flagged.
  r = lex("a <!-- c\nx");
  EXPECT_EQ(r.text, "^id:a@0-1 ^id:x@9-10");
  EXPECT_EQ(testing::error_kinds(r.module_errors), (std::vector<std::string>{"LegacyCommentInModule"}));
}

TEST(LexerTokensTest, ModuleErrorsMoveWhenTheContextBecomesModule) {
  // Errors build up as tokens are read, so the loop has to drain the text before either list is
  // inspected.
  Lexer lexer(SourceSyntax::typescript(), 9, "x\n-->c\n07", SourcePos(0));
  while (lexer.next_token()) {
  }
  // TS1085 is recorded at once; the comment and the legacy octal wait for module code.
  EXPECT_EQ(testing::error_kinds(lexer.errors()), (std::vector<std::string>{"TS1085"}));
  EXPECT_EQ(testing::error_kinds(lexer.module_errors()), (std::vector<std::string>{"LegacyCommentInModule", "LegacyOctal"}));
  // Strict mode alone must not release the held errors; the next context change, to module, does.
  lexer.set_context(LexerContext{}.with(LexerContext::strict, true));
  EXPECT_EQ(lexer.module_errors().size(), 2u);
  lexer.set_context(LexerContext{}.with(LexerContext::module, true));
  EXPECT_TRUE(lexer.module_errors().empty());
  // Moved errors are appended behind those already recorded, so the list isn't in source order:
  // TS1085 belongs to `07` on the last line, yet it stands before the comment from the line above.
  EXPECT_EQ(testing::error_kinds(lexer.errors()), (std::vector<std::string>{"TS1085", "LegacyCommentInModule", "LegacyOctal"}));
}

TEST(LexerTokensTest, IgnoreErrorsDropsRecordedButNotDeferredErrors) {
  // The unterminated string and the TS1085 for `07` are dropped under this flag, but the legacy
  // octal is still held for module code. A caller that ignores errors can therefore still find
  // entries in `module_errors`.
  LexerContext ignore = LexerContext{}.with(LexerContext::ignore_errors, true);
  auto r = lex("'abc\n07", with_ctx(ignore));
  EXPECT_TRUE(r.errors.empty());
  EXPECT_EQ(testing::error_kinds(r.module_errors), (std::vector<std::string>{"LegacyOctal"}));
}

TEST(LexerTokensTest, TokenEqualityAndCopies) {
  // Number tokens compare by value and by raw text, so 1 and 1.0 differ although their values are
  // equal. The two tokens for `1` even share one raw text object, which the lexer reuses for a
  // repeated literal.
  auto a = lex("1 1.0 1");
  ASSERT_EQ(a.tokens.size(), 3u);
  EXPECT_FALSE(a.tokens[0].token == a.tokens[1].token);
  EXPECT_TRUE(a.tokens[0].token == a.tokens[2].token);
  EXPECT_TRUE(a.tokens[0].token.as_num().raw.same_object(a.tokens[2].token.as_num().raw));
  // Values compare as floating-point numbers do: NaN is unequal even to its own clone, while 0.0
  // equals -0.0 when the raw texts match. Token equality is thus not reflexive, which matters to
  // anyone searching for a token with it.
  Token nan1 = Token::num(std::nan(""), SharedText("NaN"));
  EXPECT_FALSE(nan1 == nan1.clone());
  EXPECT_TRUE(Token::num(0.0, SharedText("0")) == Token::num(-0.0, SharedText("0")));
  auto e = lex("\x01");
  Token copy = e.tokens[0].token.clone();
  EXPECT_TRUE(copy == e.tokens[0].token);
  EXPECT_FALSE(Token::keyword(Keyword::If) == Token::keyword(Keyword::In));
  EXPECT_FALSE(Token::ident(Atom("a")) == Token::keyword(Keyword::In));
  EXPECT_TRUE(Token::binary(BinaryOpToken::Add) == Token::binary(BinaryOpToken::Add));
  EXPECT_FALSE(Token::assign(ast::AssignOperator::Assign) == Token::assign(ast::AssignOperator::AddAssign));
}

TEST(LexerTokensTest, DisplayTexts) {
  // Literals show their value followed by their raw text, which keeps 1.5 apart from its spelling
  // 1.50. A shebang prints just its two-character mark and leaves out the text it holds.
  const struct {
    Token token;
    const char* text;
  } cases[] = {
      {Token::keyword(Keyword::InstanceOf), "instanceof"},
      {Token::word(Word{WordKind::Null}), "null"},
      {Token(TokenKind::Backtick), "`"},
      {Token(TokenKind::DollarBrace), "${"},
      {Token(TokenKind::Spread), "..."},
      {Token::binary(BinaryOpToken::NullishCoalescing), "??"},
      {Token::assign(ast::AssignOperator::ZeroFillRShiftAssign), ">>>="},
      {Token::str(Atom("a"), SharedText("'a'")), "string literal (a, 'a')"},
      {Token::num(1.5, SharedText("1.50")), "numeric literal (1.5, 1.50)"},
      {Token::bigint(BigIntValue::from_u64(7), SharedText("7n")), "bigint literal (7, 7n)"},
      {Token::regex(SharedText("a+"), SharedText("g")), "regexp literal (a+, g)"},
      {Token::template_part(SharedText("x"), SharedText("x")), "template token (x)"},
      {Token::jsx_name(Atom("div")), "jsx name (div)"},
      {Token::jsx_text(SharedText("hi")), "jsx text (hi)"},
      {Token(TokenKind::JSXTagStart), "< (jsx tag start)"},
      {Token(TokenKind::JSXTagEnd), "> (jsx tag end)"},
      {Token::shebang(SharedText("node")), "#!"},
      {Token::error(Error(SourceSpan::from(0, 0), SyntaxErrorKind::Eof)),
       "<lexing error: Error { error: (Span { lo: BytePos(0), hi: BytePos(0), ctxt: #0 }, Eof) }>"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.token.display(), c.text);
}

TEST(LexerTokensTest, ReservedWordsTable) {
  // Each context is derived from `none`, so it has exactly one flag set. This shows that the flags
  // don't imply one another: `strict` doesn't reserve `await`, and `module` alone doesn't reserve
  // `yield`, although real module code is strict as well.
  LexerContext none{};
  LexerContext strict = none.with(LexerContext::strict, true);
  LexerContext module = none.with(LexerContext::module, true);
  LexerContext async_ctx = none.with(LexerContext::in_async, true);
  LexerContext gen = none.with(LexerContext::in_generator, true);
  EXPECT_TRUE(is_reserved_word(none, Atom("enum")));
  EXPECT_TRUE(is_reserved_word(none, Atom("true")));
  EXPECT_FALSE(is_reserved_word(none, Atom("let")));
  EXPECT_TRUE(is_reserved_word(strict, Atom("let")));
  EXPECT_TRUE(is_reserved_word(strict, Atom("interface")));
  EXPECT_FALSE(is_reserved_word(none, Atom("await")));
  EXPECT_TRUE(is_reserved_word(module, Atom("await")));
  EXPECT_TRUE(is_reserved_word(async_ctx, Atom("await")));
  EXPECT_FALSE(is_reserved_word(strict, Atom("await")));
  EXPECT_TRUE(is_reserved_word(gen, Atom("yield")));
  EXPECT_TRUE(is_reserved_word(strict, Atom("yield")));
  EXPECT_FALSE(is_reserved_word(module, Atom("yield")));
  EXPECT_FALSE(is_reserved_word(strict, Atom("foo")));
}

TEST(LexerTokensTest, WordAtoms) {
  EXPECT_EQ(Word::make_keyword(Keyword::Class).to_atom(), Atom("class"));
  EXPECT_EQ(Word{WordKind::True}.to_atom(), Atom("true"));
  EXPECT_EQ(keyword_atom(Keyword::Delete).kind(), Atom::Kind::Static);
  // The loop treats the Keyword values as running without gaps from 0 to kKeywordCount - 1. Each
  // one's text must lex, with default options, to a single token of that same keyword, so a new
  // keyword missing from the word lookup fails here.
  for (size_t i = 0; i < kKeywordCount; ++i) {
    auto k = static_cast<Keyword>(i);
    auto r = lex(keyword_text(k));
    ASSERT_EQ(r.tokens.size(), 1u);
    EXPECT_TRUE(r.tokens[0].token.is_keyword(k)) << keyword_text(k);
  }
}

}  // namespace
}  // namespace zek::parser

namespace zek::parser {
namespace {

TEST(LexerCursorTest, IdentifierStartTest) {
  // U+037A and U+309B have Unicode's ID_Start property but not XID_Start, so building the check on
  // the narrower set would fail here.
  for (char32_t c : {U'$', U'_', U'A', U'z', char32_t{0xAA}, char32_t{0x37A}, char32_t{0x309B}})
    EXPECT_TRUE(is_ident_start(c)) << static_cast<uint32_t>(c);
  // Digits and U+200C may continue a name but can't begin one, so this check must not be merged
  // with the one for later characters.
  for (char32_t c : {U'0', U'@', U' ', char32_t{0xA9}, char32_t{0x200C}})
    EXPECT_FALSE(is_ident_start(c)) << static_cast<uint32_t>(c);
}

TEST(LexerCursorTest, PeekNextChar) {
  // The peek steps over the whole current character, not one byte: after the two-byte é it finds
  // x. With no character following, or an empty text, the result is empty. A sequence cut off by
  // the end of the text reads as U+FFFD instead of running past the end.
  EXPECT_EQ(Lexer(SourceSyntax::typescript(), 9, "a", SourcePos(0)).peek_next_char(), std::nullopt);
  EXPECT_EQ(Lexer(SourceSyntax::typescript(), 9, "", SourcePos(0)).peek_next_char(), std::nullopt);
  EXPECT_EQ(Lexer(SourceSyntax::typescript(), 9, "\xC3\xA9x", SourcePos(0)).peek_next_char(), U'x');
  EXPECT_EQ(Lexer(SourceSyntax::typescript(), 9, "a\xE2\x82\xAC", SourcePos(0)).peek_next_char(), char32_t{0x20AC});
  EXPECT_EQ(Lexer(SourceSyntax::typescript(), 9, "a\xE2\x82", SourcePos(0)).peek_next_char(), char32_t{0xFFFD});
}

TEST(LexerCursorTest, MultiByteCharactersAdvancePositionsByTheirLength) {
  // With base 1 the ten letters span 1-11, the three-byte euro sign 11-14, and after the blank b
  // is at 15. In the second text the four-byte letter and x make one name of five bytes, 1-6.
  testing::LexOptions o;
  o.base = 1;
  EXPECT_EQ(lex("aaaaaaaaaa\xE2\x82\xAC b", o).text, "^id:aaaaaaaaaa@1-11 err:UnexpectedChar@11-14 id:b@15-16");
  EXPECT_EQ(lex("\xF0\x9D\x90\x80x y", o).text, "^id:\xF0\x9D\x90\x80x@1-6 id:y@7-8");
}

}  // namespace
}  // namespace zek::parser

#include "common/log.h"

namespace zek::parser {
namespace {

// Keeps one string per event, copying the message so it outlives the call. The level is reduced to
// a prefix, so an event logged at another level shows up as a mismatch.
struct RecordingSink : LogSink {
  std::vector<std::string> events;
  void log(const LogEvent& e) override {
    events.push_back(std::string(e.level == LogLevel::Warn ? "warn " : "other ") + std::string(e.message));
  }
};

TEST(LexerLogTest, EveryRecordedErrorIsAWarningEvent) {
  // The sink is declared before the scope that refers to it, so it is destroyed after that scope
  // ends.
  RecordingSink sink;
  ScopedLogSink scope(&sink);
  auto r = testing::lex("'abc");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(sink.events, std::vector<std::string>{"warn Lexer error at Span { lo: BytePos(0), hi: BytePos(4), ctxt: #0 }"});
  // An ignored error must not reach the log either: the same faulty text is read again and the
  // event count stays at one.
  testing::LexOptions ignore;
  ignore.ctx = LexerContext{}.with(LexerContext::ignore_errors, true);
  testing::lex("'abc", ignore);
  EXPECT_EQ(sink.events.size(), 1u);
}

}  // namespace
}  // namespace zek::parser

namespace zek::parser {
namespace {

TEST(LexerTokensTest, WordsMadeOnlyOfFailedEscapes) {
  // 0x110000 lies just above the last Unicode code point, so the escape fails and adds nothing to
  // the word. The result is an identifier with empty text over the nine bytes before `}`, which
  // then becomes a token itself. The repeat checks that an empty word reads the same the second
  // time.
  auto r = testing::lex("\\u{110000} \\u{110000} a");
  EXPECT_EQ(r.text, "^id:@0-9 }@9-10 id:@11-20 }@20-21 id:a@22-23");
  EXPECT_EQ(testing::error_kinds(r.errors), (std::vector<std::string>{"InvalidIdentChar", "InvalidIdentChar"}));
}

// Each thread keeps its word table from lexer to lexer. Words met by earlier lexers, lexers
// alive at the same time, and a table started afresh after many words must all read the same
// as on a thread that has met nothing.
TEST(LexerTokensTest, KeptWordTableReadsLikeAFreshOne) {
  // The text puts keywords beside names that begin with them, such as `return_value` and `classy`,
  // so a table entry matched by its head alone would change the stream.
  const std::string src = "class Aa extends Bb { return_value: string; classy = null; m() { return true; } }";
  std::string fresh;
  // A new thread has met no words, so its result serves as the reference. The join has to come
  // before any use of `fresh`, which the thread writes through a reference.
  std::thread([&] { fresh = lex(src).text; }).join();

  EXPECT_EQ(lex(src).text, fresh);
  EXPECT_EQ(lex(src).text, fresh);  // the second lexer reuses what the first one met
  {
    // A lexer still alive keeps the table; another one gets a table of its own.
    Lexer held(SourceSyntax::typescript(), 9, "return_value classy Bb", SourcePos(0));
    TokenAndSpan t;
    // The held lexer is stopped between two words while another one reads the same names, then
    // continues. Its next token must still be `classy`, so neither lexer may disturb the entries
    // the other is using.
    ASSERT_TRUE(held.next_token(t));
    EXPECT_EQ(lex(src).text, fresh);
    ASSERT_TRUE(held.next_token(t));
    EXPECT_EQ(testing::describe(t, false), "id:classy");
  }
  // Many distinct words: the table is started afresh on the way and still reads right.
  std::string many;
  for (int i = 0; i < 70000; ++i) many += "w" + std::to_string(i) + " ";
  // The second round starts with whatever table the first one left behind, so both a filling table
  // and an already used one must give the last word, at index 69999, its right text.
  for (int round = 0; round < 2; ++round) {
    testing::Lexed l = lex(many, {}, false);
    ASSERT_EQ(l.tokens.size(), 70000u);
    EXPECT_EQ(testing::describe(l.tokens[69999], false), "id:w69999");
  }
  // The words of this text were met before the flood of new ones, so this read fails if an entry
  // from before the table's new start is still used wrongly.
  EXPECT_EQ(lex(src).text, fresh);
}

}  // namespace
}  // namespace zek::parser
