// A token tells in one byte whether it holds something to release (holds_no_reference),
// which the lexer's in-place rewrites rely on: a token that says "nothing" while it holds a
// counted atom or text would leak it, one that says "something" only costs a slower path.
// Every way of writing a token must keep that byte right.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "parser/token.h"

namespace zek::parser {
namespace {

// The name must be long enough to be stored as a Dynamic atom; the check makes a change in that
// limit show up here instead of quietly emptying the rows of their meaning. It is an EXPECT
// because ASSERT cannot be used in a function that returns a value.
Atom counted() {
  Atom a("a_counted_identifier_name");
  EXPECT_EQ(a.kind(), Atom::Kind::Dynamic);
  return a;
}
Atom uncounted() {
  Atom a("abc");
  EXPECT_NE(a.kind(), Atom::Kind::Dynamic);
  return a;
}

// holds is true when the finished token keeps something to release, and the loop compares
// holds_no_reference() with its opposite. make builds the token inside the loop, so a check within
// a row runs along with that row.
struct Case {
  const char* name;
  std::function<Token()> make;
  bool holds;  // what holds_no_reference must answer: false when something is held
};

TEST(LexerTokenRefsTest, EveryWriteKeepsTheReferenceFlag) {
  // Words are judged by their atom: a short one gives false, a counted one true. Strings and
  // numbers hold a raw text, so they give true even when the string's atom is uncounted. The JSX
  // name row also expects true with an uncounted atom, the answer that costs only a slower path.
  const std::vector<Case> cases = {
      {"no payload", [] { return Token(TokenKind::Comma); }, false},
      {"binary", [] { return Token::binary(BinaryOpToken::Add); }, false},
      {"keyword", [] { return Token::keyword(Keyword::Class); }, false},
      {"short ident", [] { return Token::ident(uncounted()); }, false},
      {"counted ident", [] { return Token::ident(counted()); }, true},
      {"counted ident copy", [] { return Token::ident_copy(counted()); }, true},
      {"counted word", [] { return Token::word(Word::make_ident(counted())); }, true},
      {"string", [] { return Token::str(uncounted(), SharedText("'abc'")); }, true},
      {"number", [] { return Token::num(1, SharedText("1")); }, true},
      {"regex", [] { return Token::regex(SharedText("a"), SharedText("g")); }, true},
      {"jsx name", [] { return Token::jsx_name(uncounted()); }, true},
      {"jsx text", [] { return Token::jsx_text(SharedText("t")); }, true},
      {"error", [] { return Token::error(Error(SourceSpan(), SyntaxErrorKind::Eof)); }, true},
      {"ident after its atom was taken",
       [] {
         // Taking the atom moves the reference out to a, so the token must stop claiming it, or
         // the same atom would seem to have two owners.
         Token t = Token::ident(counted());
         Atom a = t.take_word_atom();
         EXPECT_EQ(a, counted());
         return t;
       },
       false},
      {"string after its payload was taken",
       [] {
         Token t = Token::str(uncounted(), SharedText("'abc'"));
         t.take_str();
         return t;
       },
       false},
      {"number after its payload was taken",
       [] {
         Token t = Token::num(2, SharedText("2"));
         t.take_num();
         return t;
       },
       false},
      {"reset over a counted ident", [] {
         Token t = Token::ident(counted());
         t.reset(TokenKind::Dot);
         return t;
       }, false},
      {"set_word with a counted atom", [] {
         Token t(TokenKind::Dot);
         t.set_word(WordKind::Ident, Keyword::Await, counted());
         return t;
       }, true},
      {"set_word over a counted ident with a short atom", [] {
         // The flag has to follow the new atom: one left over from the counted identifier would
         // still say that something is held.
         Token t = Token::ident(counted());
         t.set_word(WordKind::Ident, Keyword::Await, uncounted());
         return t;
       }, false},
      {"set_str over a word", [] {
         Token t = Token::keyword(Keyword::If);
         t.set_str(uncounted(), SharedText("'abc'"));
         return t;
       }, true},
      {"set_num then set_binary", [] {
         // Two writes in a row on one token: the first sets the flag for the raw text, the second
         // must release that text and clear it.
         Token t;
         t.set_num(3, SharedText("3"));
         t.set_binary(BinaryOpToken::Sub);
         return t;
       }, false},
      {"overwrite_word_taken with a counted atom", [] {
         Token t(TokenKind::Dot);
         t.overwrite_word_taken(WordKind::Ident, counted());
         return t;
       }, true},
      {"overwrite_template", [] {
         Token t(TokenKind::Dot);
         t.overwrite_template(SharedText("x"), SharedText("x"));
         return t;
       }, true},
      {"moved-from counted ident", [] {
         // Returns the source of the move, not its target: u now owns the atom, and t must answer
         // that it holds nothing.
         Token t = Token::ident(counted());
         Token u(std::move(t));
         EXPECT_FALSE(u.holds_no_reference());
         return t;
       }, false},
      {"move-assigned counted ident", [] {
         Token t = Token::ident(counted());
         Token u = Token::keyword(Keyword::If);
         u = std::move(t);
         EXPECT_TRUE(t.holds_no_reference());
         return u;
       }, true},
      {"copy of a string", [] {
         Token t = Token::str(uncounted(), SharedText("'abc'"));
         Token u(t);
         return u;
       }, true},
      {"relocated counted ident and its source", [] {
         Token from = Token::ident(counted());
         Token to(TokenKind::Dot);
         to.relocate_from(from);
         EXPECT_TRUE(from.holds_no_reference());
         return to;
       }, true},
      {"swapped with a counted ident", [] {
         Token a = Token::ident(counted());
         Token b(TokenKind::Dot);
         swap(a, b);
         EXPECT_TRUE(a.holds_no_reference());
         return b;
       }, true},
      {"swapped with a big integer", [] {
         // The two sides hold different kinds of payload, and both hold something other than a
         // bare token kind. The flag must cross over with the big integer to b, while a ends up
         // with the short identifier and nothing to release.
         Token a = Token::bigint(BigIntValue(), SharedText("0n"));
         Token b = Token::ident(uncounted());
         swap(a, b);
         EXPECT_TRUE(a.holds_no_reference());
         return b;
       }, true},
  };
  for (const auto& c : cases) {
    Token t = c.make();
    EXPECT_EQ(t.holds_no_reference(), !c.holds) << c.name;
  }
}

// Token slots hand their tokens over by moving or exchanging them; the flags go with the
// tokens.
TEST(LexerTokenRefsTest, SlotHandOverCarriesTheFlag) {
  // Runs once with a target that holds nothing and once with one that holds a counted atom. In the
  // second run the old token of cur passes into next, so next must then report a reference; in the
  // first it gets nothing to release, hence the negated expectation at the end.
  for (bool counted_in_target : {false, true}) {
    TokenSlot cur, next;
    cur.storage().token = counted_in_target ? Token::ident(counted()) : Token(TokenKind::Dot);
    next.storage().token = Token::str(uncounted(), SharedText("'s'"));
    // The token was written straight into the storage, so the slot has to be told that it is full
    // before it is handed over.
    next.mark_full();
    cur.take_from(next);
    EXPECT_FALSE(cur->token.holds_no_reference());
    EXPECT_EQ(cur->token.as_str().raw.str(), "'s'");
    EXPECT_EQ(next.storage().token.holds_no_reference(), !counted_in_target);
  }
}

}  // namespace
}  // namespace zek::parser
