// String literals, escapes, template parts and regular-expression literals.
#include <gtest/gtest.h>

#include <cstring>

#include "lexer_support.h"

namespace zek::parser {
namespace {

using testing::lex;

// value and raw are std::string so that a row can hold a NUL byte, as the one for '\0' does; src
// stays a C string, since strlen measures it for the span check.
struct StrCase {
  const char* src;
  std::string value;  // cooked
  std::string raw;
};

TEST(LexerStringsTest, CookedAndRawTexts) {
  // An octal escape stops before its value would pass 255: in '\400' the digits 40 make 32, a
  // blank, and the last 0 stays as text. A surrogate pair is joined however its halves are
  // written, D83D and DE00 giving 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, while a half without
  // its partner keeps its escape text in the value. The literal before "b'" is split because C++
  // would read the b as one more hex digit.
  const StrCase cases[] = {
      {"'abc'", "abc", "'abc'"},
      {"\"a'b\"", "a'b", "\"a'b\""},
      {"'a\\nb\\t\\b\\f\\v\\r'", "a\nb\t\b\f\v\r", "'a\\nb\\t\\b\\f\\v\\r'"},
      {"'a\\\\b'", "a\\b", "'a\\\\b'"},
      {"'a\\\nb'", "ab", "'a\\\nb'"},
      {"'a\\\r\nb'", "ab", "'a\\\r\nb'"},
      {"'a\\\xE2\x80\xA8" "b'", "ab", "'a\\\xE2\x80\xA8" "b'"},
      {"'\\0'", std::string("\0", 1), "'\\0'"},
      {"'\\08'", std::string("\0" "8", 2), "'\\08'"},
      {"'\\400'", " 0", "'\\400'"},
      {"'\\101'", "A", "'\\101'"},
      {"'\\8\\9'", "89", "'\\8\\9'"},
      {"'\\q\\''", "q'", "'\\q\\''"},
      {"'\\x41\\x7e'", "A~", "'\\x41\\x7e'"},
      {"'\\u0041'", "A", "'\\u0041'"},
      {"'\\u{1F600}'", "\xF0\x9F\x98\x80", "'\\u{1F600}'"},
      {"'\\u{0000000041}'", "A", "'\\u{0000000041}'"},
      {"'\\uD83D'", "\\uD83D", "'\\uD83D'"},
      {"'\\u{d83d}'", "\\u{d83d}", "'\\u{d83d}'"},
      {"'\\uD83Dx'", "\\uD83Dx", "'\\uD83Dx'"},
      {"'\\uD83D\\uDE00'", "\xF0\x9F\x98\x80", "'\\uD83D\\uDE00'"},
      {"'\\u{D83D}\\u{DE00}'", "\xF0\x9F\x98\x80", "'\\u{D83D}\\u{DE00}'"},
      {"'\\uD83D\\u{DE00}'", "\xF0\x9F\x98\x80", "'\\uD83D\\u{DE00}'"},
      {"'\\uDE00\\uD83D'", "\\uDE00\\uD83D", "'\\uDE00\\uD83D'"},
      {"'\\uD83D\\u0041'", "\\uD83DA", "'\\uD83D\\u0041'"},
      {"'\xC3\xA9\\\xC3\xA9'", "\xC3\xA9\xC3\xA9", "'\xC3\xA9\\\xC3\xA9'"},
  };
  for (const auto& c : cases) {
    auto r = lex(c.src);
    ASSERT_EQ(r.tokens.size(), 1u) << c.src;
    ASSERT_TRUE(r.tokens[0].token.is(TokenKind::Str)) << c.src << " " << r.text;
    EXPECT_EQ(r.tokens[0].token.as_str().value.str(), c.value) << c.src;
    EXPECT_EQ(r.tokens[0].token.as_str().raw.str(), c.raw) << c.src;
    EXPECT_EQ(r.tokens[0].span, SourceSpan::from(0, static_cast<uint32_t>(std::strlen(c.src)))) << c.src;
  }
}

// The context decides where the error is filed: outside strict code it goes to module_errors and
// errors stays empty, with the strict flag it goes to errors alone. The string keeps its cooked
// value, the byte 1.
TEST(LexerStringsTest, LegacyOctalEscapes) {
  auto r = lex("'\\01'");
  EXPECT_EQ(r.tokens[0].token.as_str().value.str(), "\x01");
  EXPECT_TRUE(r.errors.empty());
  ASSERT_EQ(testing::error_kinds(r.module_errors), std::vector<std::string>{"LegacyOctal"});
  EXPECT_EQ(r.module_errors[0].span(), SourceSpan::from(1, 3));

  testing::LexOptions strict;
  strict.ctx = LexerContext{}.with(LexerContext::strict, true);
  r = lex("'\\01'", strict);
  EXPECT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"LegacyOctal"});
  EXPECT_TRUE(r.module_errors.empty());

  // `\8` and `\9` are no octal escapes, but are refused in strict code all the same.
  r = lex("'\\0 \\8'");
  // Exactly one entry is expected, so the \0 before the blank is not reported; the span 4 to 6 is
  // the \8 itself.
  ASSERT_EQ(testing::error_kinds(r.module_errors), std::vector<std::string>{"LegacyDecimal"});
  EXPECT_EQ(r.module_errors[0].span(), SourceSpan::from(4, 6));
}

// An unterminated string still gives a Str token, with the error filed beside it. When a line
// break cuts it off, the raw text takes in the break but the span stops before it: 'ab and its
// newline are four raw bytes with the span 0 to 3, and cd follows at 4.
TEST(LexerStringsTest, UnterminatedStrings) {
  auto r = lex("'abc");
  EXPECT_EQ(r.text, "^str:abc|'abc@0-4");
  ASSERT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"UnterminatedStrLit"});
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(0, 4));

  r = lex("'ab\ncd");
  EXPECT_EQ(r.text, "^str:ab|'ab\n@0-3 ^id:cd@4-6");
  ASSERT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"UnterminatedStrLit"});
  EXPECT_EQ(r.errors[0].span(), SourceSpan::from(0, 3));

  r = lex("'ab\\q\r");
  EXPECT_EQ(r.text, "^str:abq|'ab\\q\r@0-5");
}

// Strings after another token, where the lexer's quick step reads those without escapes
// that close on their line and hands the rest on.
TEST(LexerStringsTest, StringsAfterAToken) {
  auto r = lex("x 'abc' \"a'b\" '' 'a\\nb' 'ab\ncd");
  EXPECT_EQ(r.text, "^id:x@0-1 str:abc|'abc'@2-7 str:a'b|\"a'b\"@8-13 str:|''@14-16 str:a\nb|'a\\nb'@17-23 str:ab|'ab\n@24-27 ^id:cd@28-30");
  EXPECT_EQ(testing::error_kinds(r.errors), std::vector<std::string>{"UnterminatedStrLit"});
  r = lex("x 'abc' 'abc'");
  ASSERT_EQ(r.tokens.size(), 3u);
  EXPECT_TRUE(r.tokens[1].token.as_str().raw.same_object(r.tokens[2].token.as_str().raw));
  EXPECT_EQ(lex("x 'ab").text, "^id:x@0-1 str:ab|'ab@2-5");
}

TEST(LexerStringsTest, EscapeErrorsEndTheToken) {
  const struct {
    const char* src;
    SyntaxError kind;
    SourceSpan span;
  } cases[] = {
      {"'\\x4'", SyntaxError::bad_character_escape_sequence("2 hex characters"), SourceSpan::from(1, 4)},
      {"'\\xg'", SyntaxError::bad_character_escape_sequence("2 hex characters"), SourceSpan::from(1, 3)},
      {"'\\u12'", SyntaxError::bad_character_escape_sequence("4 hex characters"), SourceSpan::from(5, 5)},
      {"'\\u{}'", SyntaxError::bad_character_escape_sequence("1-6 hex characters"), SourceSpan::from(4, 4)},
      {"'\\u{110000}'", SyntaxError::bad_character_escape_sequence("1-6 hex characters in the range 0 to 10FFFF."),
       SourceSpan::from(10, 10)},
      {"'\\u{41'", SyntaxErrorKind::InvalidUnicodeEscape, SourceSpan::from(4, 6)},
      {"'\\", SyntaxErrorKind::InvalidStrEscape, SourceSpan::from(1, 1)},
  };
  for (const auto& c : cases) {
    auto r = lex(c.src);
    ASSERT_FALSE(r.tokens.empty()) << c.src;
    ASSERT_TRUE(r.tokens[0].token.is(TokenKind::Error)) << c.src << " " << r.text;
    EXPECT_EQ(r.tokens[0].token.as_error().kind(), c.kind) << c.src;
    EXPECT_EQ(r.tokens[0].token.as_error().span(), c.span) << c.src;
  }
}

TEST(LexerStringsTest, EqualRawTextsShareOneText) {
  // Raw texts include the quotes, so 'a' and "a" differ there although their cooked values are
  // equal.
  auto r = lex("'a' 'a' \"a\"");
  ASSERT_EQ(r.tokens.size(), 3u);
  EXPECT_TRUE(r.tokens[0].token.as_str().raw.same_object(r.tokens[1].token.as_str().raw));
  EXPECT_FALSE(r.tokens[0].token.as_str().raw == r.tokens[2].token.as_str().raw);
  EXPECT_TRUE(r.tokens[0].token.as_str().value == r.tokens[2].token.as_str().value);
}

// A part is a token even when it is empty, as at 1-1 and 5-5 in `${x}`. A bad escape does not end
// the part: the cooked side holds the error, shown after "!", and the raw text remains. In \01\x
// the later error is the one kept, while the good \x41 after \01 does not clear it. In `a${{}}b`
// the brace at 5 closes the inner block and the one at 6 closes the ${.
TEST(LexerStringsTest, Templates) {
  const struct {
    const char* src;
    const char* tokens;
  } cases[] = {
      {"`a${x}b`", "^`@0-1 tpl:a|a@1-2 ${@2-4 id:x@4-5 }@5-6 tpl:b|b@6-7 `@7-8"},
      {"`${x}`", "^`@0-1 tpl:|@1-1 ${@1-3 id:x@3-4 }@4-5 tpl:|@5-5 `@5-6"},
      {"``", "^`@0-1 tpl:|@1-1 `@1-2"},
      {"`a\\01`", "^`@0-1 tpl:!LegacyOctal|a\\01@1-5 `@5-6"},
      {"`\\01\\x`", "^`@0-1 tpl:!BadCharacterEscapeSequence|\\01\\x@1-6 `@6-7"},
      {"`\\01\\x41`", "^`@0-1 tpl:!LegacyOctal|\\01\\x41@1-8 `@8-9"},
      {"`a\\`b\\${c`", "^`@0-1 tpl:a`b${c|a\\`b\\${c@1-9 `@9-10"},
      {"`$a $ {`", "^`@0-1 tpl:$a $ {|$a $ {@1-7 `@7-8"},
      {"`a${`b${c}`}d`", "^`@0-1 tpl:a|a@1-2 ${@2-4 `@4-5 tpl:b|b@5-6 ${@6-8 id:c@8-9 }@9-10 tpl:|@10-10 `@10-11 }@11-12 tpl:d|d@12-13 `@13-14"},
      {"`a${{}}b`", "^`@0-1 tpl:a|a@1-2 ${@2-4 {@4-5 }@5-6 }@6-7 tpl:b|b@7-8 `@8-9"},
      {"`abc", "^`@0-1 err:UnterminatedTpl@1-4"},
      {"`a${x", "^`@0-1 tpl:a|a@1-2 ${@2-4 id:x@4-5"},
  };
  for (const auto& c : cases) EXPECT_EQ(lex(c.src).text, c.tokens) << c.src;

  // The token covers only the part, 1 to 4, but the error's own span goes back to the backquote at
  // 0.
  auto r = lex("`abc");
  EXPECT_EQ(r.tokens[1].token.as_error().span(), SourceSpan::from(0, 4));
}

// Cooked text has \n for each kind of break, while the raw text here keeps the \r\n pair. On a
// template part, had_line_break tells of a break inside it, and U+2029 counts as one.
TEST(LexerStringsTest, TemplateLineBreaks) {
  auto r = lex("`a\r\nb\rc\nd`");
  ASSERT_EQ(r.tokens.size(), 3u);
  const auto& p = r.tokens[1].token.as_template();
  EXPECT_EQ(std::get<SharedText>(p.cooked).str(), "a\nb\nc\nd");
  EXPECT_EQ(p.raw.str(), "a\r\nb\nc\nd");
  EXPECT_TRUE(r.tokens[1].had_line_break);
  EXPECT_FALSE(lex("`ab`").tokens[1].had_line_break);
  EXPECT_TRUE(lex("`a\xE2\x80\xA9" "b`").tokens[1].had_line_break);
}

// Drives the lexer as the parser does: a slash where an expression starts is re-read as a
// regular expression from the slash's position.
std::string lex_regex(std::string_view src, std::vector<Error>* errors = nullptr) {
  Lexer lexer(SourceSyntax::typescript(), 9, src, SourcePos(0));
  std::string out;
  bool expect_operand = true;
  for (int guard = 0; guard < 100; ++guard) {
    auto t = lexer.next_token();
    if (!t) break;
    // A regular expression whose body begins with = first comes out as /=, so both tokens count as
    // a slash. In x = /=a/gi the /= is read at 6, then read again from there as the body =a with
    // flags gi.
    bool slash = t->token.is_binary(BinaryOpToken::Div) ||
                 (t->token.is(TokenKind::Assign) && t->token.as_assign() == ast::AssignOperator::DivAssign);
    if (slash && expect_operand) {
      // The request is cleared right after this one read, and its result replaces the slash token,
      // which then never reaches the output.
      lexer.state().pending_regexp = t->span.lo;
      auto re = lexer.next_token();
      lexer.state().pending_regexp.reset();
      if (!re) break;
      t = std::move(re);
    }
    if (!out.empty()) out += ' ';
    out += testing::describe(*t);
    // Just enough of the grammar for the sources below. After an Error token no operand is
    // expected, so the slash left over in the row with the escaped line break stays a division.
    expect_operand = t->token.is(TokenKind::Assign) || t->token.is(TokenKind::OpenParen) || t->token.is(TokenKind::Comma);
  }
  if (errors) *errors = lexer.take_errors();
  return out;
}

// Spans start after the opening slash, so /[/]/g runs from 1 to 6. A slash in brackets or after a
// backslash does not close the body; a line break ends it even after a backslash, and the error
// stops before the break.
TEST(LexerStringsTest, RegularExpressions) {
  const struct {
    const char* src;
    const char* tokens;
  } cases[] = {
      {"/[/]/g", "^re:[/]|g@1-6"},
      {"/a\\/b/", "^re:a\\/b|@1-6"},
      {"x = /=a/gi", "^id:x@0-1 asg:=@2-3 re:=a|gi@6-10"},
      {"f(/a/, /b/m)", "^id:f@0-1 (@1-2 re:a|@3-5 ,@5-6 re:b|m@8-11 )@11-12"},
      {"/a/\xC3\xA9 x", "^re:a|\xC3\xA9@1-5 id:x@6-7"},
      {"/[a\\]/]/", "^re:[a\\]/]|@1-8"},
      {"/abc\nx", "^err:UnterminatedRegExp@1-4 ^id:x@5-6"},
      {"/a\\\n/", "^err:UnterminatedRegExp@1-3 ^bin:/@4-5"},
      {"/abc", "^err:UnterminatedRegExp@1-4"},
  };
  for (const auto& c : cases) EXPECT_EQ(lex_regex(c.src), c.tokens) << c.src;
}

}  // namespace
}  // namespace zek::parser
