// The parser's two token slots (the current token and one token of look-ahead): a token
// read ahead becomes the current one in turn, across checkpoints taken and rewound with
// either slot full, and a parse being ended for a low stack reads no further token.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser_expr_support.h"

namespace zek::parser::testing {
namespace {

// The spans of the tokens from the current one to the end, read with a peek before every
// step when `peek_each` is set.
std::vector<std::string> rest(SyntaxParser& p, bool peek_each) {
  std::vector<std::string> out;
  for (int guard = 0; guard < 200; ++guard) {
    if (peek_each) p.peek();
    const SpannedToken* t = p.cur_spanned();
    if (!t) break;
    out.push_back(std::to_string(t->span.lo.value) + "-" + std::to_string(t->span.hi.value) +
                  (t->had_line_break ? "^" : ""));
    p.bump();
  }
  return out;
}

TEST(TokenSlots, LookAheadAndRewindsKeepTheTokenOrder) {
  const char* const sources[] = {"a + b\n(c)", "let x = [1, 2]; y", "f(a)\n.b", "x"};
  for (const char* src : sources) {
    ParserFixture fresh(src);
    const std::vector<std::string> all = rest(fresh.p, false);
    for (size_t before = 0; before <= all.size(); ++before) {
      for (bool peek_at_save : {false, true}) {
        for (size_t after : {0u, 1u, 2u}) {
          ParserFixture f(src);
          for (size_t i = 0; i < before; ++i) {
            ASSERT_TRUE(f.p.cur());
            f.p.bump();
          }
          if (peek_at_save && f.p.cur()) f.p.peek();
          SyntaxParser::Checkpoint cp;
          f.p.save(cp);
          for (size_t i = 0; i < after && f.p.cur(); ++i) {
            f.p.peek();
            f.p.bump();
          }
          f.p.rewind(cp);
          const std::vector<std::string> tail(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
          EXPECT_EQ(rest(f.p, after % 2 == 1), tail)
              << src << " before " << before << " peek " << peek_at_save << " after " << after;
        }
      }
    }
  }
}

TEST(TokenSlots, RefusedNestingEndsTheTokenStreamAlsoAfterARewind) {
  for (bool peeked : {false, true}) {
    ParserFixture fresh("a b c d");
    const std::vector<std::string> all = rest(fresh.p, false);
    ParserFixture f("a b c d");
    SyntaxParser::Checkpoint cp;
    f.p.save(cp);
    ASSERT_TRUE(f.p.cur());
    if (peeked) {
      ASSERT_TRUE(f.p.peek());
    }
    f.p.bump();
    // A refusal with the nesting count under its limit records a low stack at the current
    // token, which stays readable; no token after it is read.
    (void)f.p.nesting_refused();
    ASSERT_TRUE(f.p.stack_exhausted_at);
    ASSERT_TRUE(f.p.cur()) << peeked;
    f.p.bump();
    EXPECT_EQ(f.p.cur(), nullptr) << peeked;
    EXPECT_EQ(f.p.peek(), nullptr) << peeked;
    EXPECT_EQ(f.p.cur(), nullptr) << peeked;
    // The parse stays ended: a rewound attempt is not followed by another reading on the
    // same short stack.
    f.p.rewind(cp);
    EXPECT_EQ(rest(f.p, peeked), std::vector<std::string>{}) << peeked;
    EXPECT_FALSE(all.empty());
  }
}

}  // namespace
}  // namespace zek::parser::testing
