// Arbitrary bytes never crash or hang the lexer: random inputs and mutations of real code,
// under every syntax switch, with parser-like pokes at the lexer state.
#include <gtest/gtest.h>

#include <random>

#include "lexer_support.h"

namespace zek::parser {
namespace {

// Each seed is a C string assigned to a std::string, so a NUL byte inside a seed would cut it
// short there.
const char* const kSeeds[] = {
    "const x = `a${b + `c${d}`}e` / 2; // done\n",
    "<div a='&amp;' b={() => { return <b>x &lt; y</b>; }}>text {v}</div>",
    "let n = 0x_1 + 1_000n + 07 + 08.5e-3 + .5 + 1e400; /* block */",
    "'\\u{1F600}\\uD83D\\uDE00\\x41\\101\\\r\n' + \"\\u{110000}\"",
    "#!/usr/bin/env node\nfor (const of of xs) if (a) { b } else function f() {}",
    "a\n=======\n<<<<<<< HEAD\n||||||| base\n>>>>>>> x\n-->c\n<!-- d",
    "class A<T extends B<C>> { @dec m(default = 1) { return /re[/]\\//gi } }",
    "\\u0061wait l\\u0065t \\u{65}num \xC3\xA9t\xC3\xA9 \xE2\x80\xA8 \xC2\xA0 \xEF\xBB\xBF",
};

struct Outcome {
  // Counts the tokens of the main loop only; those read by the dropped copy or by the regular
  // expression poke are left out.
  size_t tokens = 0;
};

// Lexes src to its end, checking spans and the token count on the way. The generator is the
// caller's own: pokes draw from it for each token, so a change in how the lexer splits one input
// also changes the inputs made after it.
Outcome run(std::string_view src, SourceSyntax syntax, LexerContext ctx, std::mt19937& rng, bool poke) {
  CommentStore store;
  // A start other than zero exposes positions that forget the offset: for 10 bytes, spans must lie
  // within 7 to 17.
  const uint32_t base = 7;
  Lexer lexer(syntax, 9, src, SourcePos(base), poke ? &store : nullptr);
  lexer.set_context(ctx);
  Outcome out;
  // A limit that only a lexer which has stopped advancing should reach: 16 tokens for empty input,
  // 46 for 10 bytes.
  const size_t bound = src.size() * 3 + 16;
  for (;;) {
    if (poke) {
      // Four of the sixteen values act, so about three quarters of the steps leave the state alone
      // and the lexer can still get deep into the input.
      switch (rng() % 16) {
        case 0:
          lexer.state().expr_allowed = !lexer.state().expr_allowed;
          break;
        case 1:
          lexer.state().pop_context();
          break;
        case 2: {
          Lexer copy = lexer;  // a snapshot that reads ahead and is dropped
          for (int i = 0; i < 3 && copy.next_token(); ++i) {
          }
          break;
        }
        case 3:
          // Starts from the original ctx each time, so switches set by earlier pokes do not pile
          // up.
          lexer.set_context(ctx.with(LexerContext::in_type, rng() % 2).with(LexerContext::module, rng() % 2));
          break;
        default:
          break;
      }
    }
    auto t = lexer.next_token();
    if (!t) break;
    EXPECT_LE(t->span.lo.value, t->span.hi.value);
    EXPECT_GE(t->span.lo.value, base);
    EXPECT_LE(t->span.hi.value, base + src.size());
    // Acts like a parser that meets `/` or `/=` where an expression may start, and asks for the
    // text to be read again from that token as a regular expression.
    if (poke && rng() % 8 == 0 &&
        (t->token.is_binary(BinaryOpToken::Div) ||
         (t->token.is(TokenKind::Assign) && t->token.as_assign() == ast::AssignOperator::DivAssign))) {
      lexer.state().pending_regexp = t->span.lo;
      lexer.next_token();
      // Clears the request whatever the lexer made of it, so that it cannot affect the next
      // ordinary token.
      lexer.state().pending_regexp.reset();
    }
    if (++out.tokens > bound) {
      ADD_FAILURE() << "no end of tokens for input of " << src.size() << " bytes";
      break;
    }
    (void)t->token.display();
  }
  (void)lexer.take_errors();
  return out;
}

TEST(LexerFuzzTest, RandomBytesAndMutations) {
  std::mt19937 rng(20261213);
  const SourceSyntax syntaxes[] = {
      SourceSyntax::typescript(),
      SourceSyntax::typescript().with_switch(0, true),
      SourceSyntax::plain().with_switch(0, true).with_switch(1, true),
  };
  const LexerContext contexts[] = {
      LexerContext{},
      LexerContext{}.with(LexerContext::strict, true).with(LexerContext::module, true),
      LexerContext{}.with(LexerContext::in_type, true),
      LexerContext{}.with(LexerContext::ignore_errors, true).with(LexerContext::in_async, true),
  };
  // Bytes that matter to the lexer, to make random inputs reach deep states.
  const std::string interesting = "`${}\\'\"/*<>&;#!x0._e\n\r\t u{}nb=-|\xE2\x80\xA8\xC3\xA9\xF0\x9F\x98\x80\xFF\x80";
  for (int iter = 0; iter < 30000; ++iter) {
    std::string src;
    int mode = iter % 3;
    if (mode == 0) {
      size_t len = rng() % 64;
      for (size_t i = 0; i < len; ++i) src += static_cast<char>(rng() & 0xFF);
    } else if (mode == 1) {
      size_t len = rng() % 64;
      for (size_t i = 0; i < len; ++i) src += interesting[rng() % interesting.size()];
    } else {
      src = kSeeds[rng() % std::size(kSeeds)];
      int edits = 1 + static_cast<int>(rng() % 6);
      // An erase or a cut at 0 can empty the text, and the modulo by its size would then divide by
      // zero.
      for (int e = 0; e < edits && !src.empty(); ++e) {
        size_t at = rng() % src.size();
        switch (rng() % 4) {
          case 0: src[at] = static_cast<char>(rng() & 0xFF); break;
          case 1: src.erase(at, 1 + rng() % 4); break;
          case 2: src.insert(at, 1, interesting[rng() % interesting.size()]); break;
          default: src.resize(at); break;
        }
      }
    }
    // The text is cut out of a larger buffer so reads past its end would be caught.
    std::string holder = src;
    std::string_view view(holder.data(), holder.size());
    run(view, syntaxes[iter % std::size(syntaxes)], contexts[(iter / 3) % std::size(contexts)], rng, iter % 2 == 0);
    // The checks in run() do not stop the test, so it ends here, at the first bad input, and the
    // message names that one.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "input: " << ::testing::PrintToString(src);
      return;
    }
  }
}

}  // namespace
}  // namespace zek::parser
