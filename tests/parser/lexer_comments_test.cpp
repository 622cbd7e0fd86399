// Comment placement (leading or trailing, and where), comment texts, and lexer copies.
#include <gtest/gtest.h>

#include "lexer_support.h"

namespace zek::parser {
namespace {

using testing::lex;

struct Placed {
  const char* side;  // "L" or "T"
  uint32_t pos;
  CommentKind kind;
  const char* text;
  uint32_t lo, hi;
};

struct PlacementCase {
  const char* src;
  std::vector<Placed> comments;
};

std::vector<std::string> placed(CommentStore& store, uint32_t max_pos) {
  std::vector<std::string> out;
  for (uint32_t p = 0; p <= max_pos; ++p) {
    for (const auto& c : store.get_leading(SourcePos(p)))
      out.push_back("L" + std::to_string(p) + (c.kind == CommentKind::Line ? " line:" : " block:") +
                    std::string(c.text.str()) + "@" + std::to_string(c.span.lo.value) + "-" + std::to_string(c.span.hi.value));
    for (const auto& c : store.get_trailing(SourcePos(p)))
      out.push_back("T" + std::to_string(p) + (c.kind == CommentKind::Line ? " line:" : " block:") +
                    std::string(c.text.str()) + "@" + std::to_string(c.span.lo.value) + "-" + std::to_string(c.span.hi.value));
  }
  return out;
}

TEST(LexerCommentsTest, Placement) {
  const PlacementCase cases[] = {
      {"a // c\nb", {{"T", 1, CommentKind::Line, " c", 2, 6}}},
      {"a + // c\nb", {{"L", 9, CommentKind::Line, " c", 4, 8}}},
      {"a /* c */ b", {{"T", 1, CommentKind::Block, " c ", 2, 9}}},
      {"f(/* c */ x)", {{"L", 10, CommentKind::Block, " c ", 2, 9}}},
      {"a; /* c */ b", {{"T", 2, CommentKind::Block, " c ", 3, 10}}},
      {"f() /* c */;", {{"T", 3, CommentKind::Block, " c ", 4, 11}}},
      {"f() /* c */ ;", {{"T", 3, CommentKind::Block, " c ", 4, 11}}},
      {"x = 1 /* c */\n+ 2", {{"T", 5, CommentKind::Block, " c ", 6, 13}}},
      {"a\n/* c */ b", {{"L", 10, CommentKind::Block, " c ", 2, 9}}},
      {"{ /* c */ }", {{"T", 1, CommentKind::Block, " c ", 2, 9}}},
      {"// only\n/* x */", {{"L", 0, CommentKind::Line, " only", 0, 7}, {"L", 0, CommentKind::Block, " x ", 8, 15}}},
      {"a\n// c", {{"T", 1, CommentKind::Line, " c", 2, 6}}},
      {"/**/x", {{"L", 4, CommentKind::Block, "", 0, 4}}},
      {"/** doc */x", {{"L", 10, CommentKind::Block, "* doc ", 0, 10}}},
      {"a //x\xE2\x80\xA9" "b", {{"T", 1, CommentKind::Line, "x", 2, 5}}},
  };
  for (const auto& c : cases) {
    CommentStore store;
    testing::LexOptions o;
    o.comments = &store;
    lex(c.src, o);
    std::vector<std::string> want;
    for (const auto& p : c.comments)
      want.push_back(std::string(p.side) + std::to_string(p.pos) + (p.kind == CommentKind::Line ? " line:" : " block:") +
                     p.text + "@" + std::to_string(p.lo) + "-" + std::to_string(p.hi));
    EXPECT_EQ(placed(store, 40), want) << c.src;
  }
}

TEST(LexerCommentsTest, LineCommentEndingAtParagraphSeparatorBreaksTheLine) {
  auto r = lex("a //x\xE2\x80\xA9" "b");
  EXPECT_EQ(r.text, "^id:a@0-1 ^id:b@8-9");
}

TEST(LexerCommentsTest, EqualCommentTextsShareOneText) {
  CommentStore store;
  testing::LexOptions o;
  o.comments = &store;
  lex("a // x\nb // x\n", o);
  auto first = store.get_trailing(SourcePos(1));
  auto second = store.get_trailing(SourcePos(8));
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_TRUE(first[0].text.same_object(second[0].text));
}

TEST(LexerCommentsTest, NothingReachesTheStoreBeforeTheEnd) {
  CommentStore store;
  Lexer lexer(SourceSyntax::typescript(), 9, "a /* c */ b", SourcePos(0), &store);
  lexer.next_token();
  lexer.next_token();
  EXPECT_TRUE(store.get_trailing(SourcePos(1)).empty());
  EXPECT_FALSE(lexer.next_token());
  EXPECT_EQ(store.get_trailing(SourcePos(1)).size(), 1u);
  EXPECT_FALSE(lexer.next_token());  // a second flush moves nothing
  EXPECT_EQ(store.get_trailing(SourcePos(1)).size(), 1u);
}

TEST(LexerCommentsTest, UnterminatedBlockComment) {
  auto r = lex("a /* x");
  EXPECT_EQ(r.text, "^id:a@0-1 err:UnterminatedBlockComment@1-6");
  EXPECT_EQ(r.tokens[1].token.as_error().span(), SourceSpan::from(2, 6));
  EXPECT_TRUE(r.errors.empty());
}

TEST(LexerCommentsTest, CommentsAreOnlyCollectedWithAStore) {
  Lexer lexer(SourceSyntax::typescript(), 9, "a // c\nb", SourcePos(0));
  EXPECT_FALSE(lexer.comments_buffer().has_value());
  while (lexer.next_token()) {
  }
}

TEST(LexerCommentsTest, CopiesShareErrorsButNotCursors) {
  Lexer lexer(SourceSyntax::typescript(), 9, "a 'x\nb c", SourcePos(0));
  lexer.next_token();
  Lexer copy = lexer;
  auto t = copy.next_token();  // records the unterminated string in the shared list
  ASSERT_TRUE(t);
  EXPECT_EQ(lexer.errors().size(), 1u);
  EXPECT_EQ(copy.cur_pos(), SourcePos(4));
  EXPECT_EQ(lexer.cur_pos(), SourcePos(1));
  auto again = lexer.next_token();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->token == t->token);
  EXPECT_EQ(lexer.errors().size(), 2u);
}

TEST(LexerCommentsTest, PersistentListsCopyOnlySharedItems) {
  PersistentList<std::string> a;
  a.push("1");
  a.push("2");
  PersistentList<std::string> b = a;
  a.push("3");
  EXPECT_EQ(a.take_all(), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(b.take_all(), (std::vector<std::string>{"1", "2"}));
}

TEST(LexerCommentsTest, CodePointChars) {
  const struct {
    uint32_t v;
    std::string text;
  } cases[] = {
      {0x41, "A"},
      {0xE9, "\xC3\xA9"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0xD800, std::string("\\\0ud800", 7)},
      {0x110000, std::string("\\\0u{110000}", 11)},
  };
  for (const auto& c : cases) {
    std::string out;
    code_point_chars(c.v, out);
    EXPECT_EQ(out, c.text) << c.v;
  }
}

}  // namespace
}  // namespace zek::parser
