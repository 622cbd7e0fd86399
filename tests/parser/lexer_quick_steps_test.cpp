// The quick read's steps by first byte: every byte value, straight after a token, after one
// blank and after a tab, reads as after two spaces, whose step picks the way on by the
// byte's class instead of by the step table (the same tokens, spans the blanks apart,
// errors and module-mode errors).
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "lexer_support.h"

namespace zek::parser {
namespace {

using testing::lex;

TEST(LexwQuickSteps, EveryByteReadsAsAfterTwoSpaces) {
  const std::string before = "(";
  for (const char* after : {"y ;", "= 1;", ""}) {
    for (int b = 0; b < 256; ++b) {
      const std::string token(1, static_cast<char>(b));
      const std::string ref_src = before + "  " + token + after;
      const auto ref = lex(ref_src, {}, false);
      for (const std::string sep : {"", " ", "\t"}) {
        const std::string src = before + sep + token + after;
        const auto got = lex(src, {}, false);
        const std::string what = "byte " + std::to_string(b) + " after \"" + sep + "\" then \"" + after + "\"";
        EXPECT_EQ(got.text, ref.text) << what;
        if (got.tokens.size() != ref.tokens.size()) continue;
        const uint32_t shift = static_cast<uint32_t>(2 - sep.size());
        for (size_t i = 0; i < got.tokens.size(); ++i) {
          // Tokens after the parenthesis (and a blank-led one, which may start in the blanks)
          // stand `shift` bytes earlier.
          uint32_t s = got.tokens[i].span.hi.value > before.size() ? shift : 0;
          uint32_t lo_s = ref.tokens[i].span.lo.value >= before.size() + 2 ? shift : 0;
          EXPECT_EQ(got.tokens[i].span.lo.value + lo_s, ref.tokens[i].span.lo.value) << what << " token " << i;
          EXPECT_EQ(got.tokens[i].span.hi.value + s, ref.tokens[i].span.hi.value) << what << " token " << i;
        }
        EXPECT_EQ(testing::error_kinds(got.errors), testing::error_kinds(ref.errors)) << what;
        EXPECT_EQ(testing::error_kinds(got.module_errors), testing::error_kinds(ref.module_errors)) << what;
      }
    }
  }
}

// A number of one digit is read in place when the byte after it cannot go on with the
// literal; every digit before every byte value reads as the full read (the first read of a
// text) reads it: the same tokens and errors.
TEST(LexwQuickSteps, OneDigitBeforeEveryByteReadsAsTheFullRead) {
  for (char d = '0'; d <= '9'; ++d) {
    for (int b = 0; b < 256; ++b) {
      const std::string rest = std::string(1, d) + static_cast<char>(b) + " ;";
      const auto full = lex(rest, {}, false);     // the first token goes the full way
      const auto quick = lex("(" + rest, {}, false);  // after "(", the quick way
      ASSERT_FALSE(quick.tokens.empty());
      std::string quick_text = quick.text.substr(quick.text.find(' ') + 1);  // without "("
      std::string full_text = full.text.substr(1);                            // without "^"
      const std::string what = std::string("digit ") + d + " before byte " + std::to_string(b);
      EXPECT_EQ(quick_text, full_text) << what;
      if (quick.tokens.size() == full.tokens.size() + 1) {
        for (size_t i = 0; i < full.tokens.size(); ++i) {
          EXPECT_EQ(quick.tokens[i + 1].span.lo.value, full.tokens[i].span.lo.value + 1) << what;
          EXPECT_EQ(quick.tokens[i + 1].span.hi.value, full.tokens[i].span.hi.value + 1) << what;
        }
      }
      EXPECT_EQ(testing::error_kinds(quick.errors), testing::error_kinds(full.errors)) << what;
    }
  }
}

// A comment after a token of the quick read, reached after each kind of blank, trails that
// token: it is placed at the token's end, which the quick read leaves to the full read
// that meets the comment.
TEST(LexwQuickSteps, CommentsTrailQuickTokensAfterEveryBlank) {
  const char* const tokens[] = {"b", "longer_identifier", "42", "7", "1.5", "'s'", "\"t\"", "]", "=", "!",
                                "=>", "?", ".", "...", "this", "null", "function", "class"};
  const char* const seps[] = {"", " ", "  ", "\t", "\n", "\n    ", "\n            ", "\r\n  "};
  for (const char* tok : tokens) {
    for (const char* sep : seps) {
      for (const char* comment : {" /* c */;", " // c\n;", "/* c */;"}) {
        // "[x" first, so that the token is not the first of the text and "]" does not
        // close the outermost context.
        const std::string src = std::string("[x") + sep + tok + comment;
        CommentStore store;
        testing::LexOptions o;
        o.comments = &store;
        const auto lexed = lex(src, o);
        const std::string what = std::string("token ") + tok + " after \"" + sep + "\" then \"" + comment + "\"";
        ASSERT_GE(lexed.tokens.size(), 3u) << what;
        // The token itself is the third (after "[" and "x"), unless it joined "x".
        const TokenAndSpan& t = lexed.tokens[2];
        if (std::string(sep).empty() && (tok[0] == 'b' || tok[0] == 'l' || tok[0] == '4' || tok[0] == '7' ||
                                         tok[0] == '1' || tok[0] == 't' || tok[0] == 'n' || tok[0] == 'f' ||
                                         tok[0] == 'c'))
          continue;
        EXPECT_EQ(t.span.hi.value, src.size() - std::strlen(comment)) << what;
        EXPECT_TRUE(store.has_trailing(t.span.hi)) << what;
        EXPECT_EQ(store.get_trailing(t.span.hi).size(), 1u) << what;
      }
    }
  }
}

}  // namespace
}  // namespace zek::parser
