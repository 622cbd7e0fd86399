// The pending regular expression and the quick-read gate of the token-context stack: the
// gate mirrors the pending position through every way a lexer state is copied, moved,
// saved and put back, and a read after each of them reads what the pending position says.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "parser/lexer/lexer.h"
#include "tests/parser/lexer_support.h"

namespace zek::parser {
namespace {

// The gate agrees with the two things it stands for.
void expect_gate_in_step(const LexerState& s, const std::string& what) {
  EXPECT_EQ(s.context.quick_read(), s.context.quick_top() && !s.pending_regexp) << what;
}

// With comments collected, the gate also stands for the leading comments that wait for
// their token.
void expect_gate_in_step(const Lexer& lx, const std::string& what) {
  const auto& buf = lx.comments_buffer();
  bool waiting = buf && !buf->pending_leading.empty();
  const LexerState& s = lx.state();
  EXPECT_EQ(s.context.quick_read(), s.context.quick_top() && !s.pending_regexp && !waiting) << what;
}

// "a = /b+/g;": the slash of the literal is at 4 (its token spans the text after it); the
// lexer stands after "/" (read as an operator) when the parser decides that a regular
// expression starts there.
constexpr std::string_view kSource = "a = /b+/g;";
constexpr SourcePos kSlash(4);

Lexer lexer_after_slash() {
  Lexer lx(SourceSyntax::typescript(), 9, kSource, SourcePos(0));
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lx.next_token());  // a = /
  return lx;
}

// What the next read gives, described.
std::string next_described(Lexer& lx) {
  auto t = lx.next_token();
  return t ? testing::describe(*t) : "<none>";
}

TEST(LexwPendingRegexp, GateFollowsEveryCopyMoveSaveAndReset) {
  struct Case {
    const char* name;
    bool pending_before;  // pending when the operation starts
    // Runs the operation on `lx` and returns whether a regular expression is pending after it.
    std::function<bool(Lexer& lx)> op;
  };
  const Case cases[] = {
      {"set", false, [](Lexer& lx) { lx.state().pending_regexp = kSlash; return true; }},
      {"reset", true, [](Lexer& lx) { lx.state().pending_regexp.reset(); return false; }},
      {"state copied over one without", false,
       [](Lexer& lx) {
         Lexer other = lexer_after_slash();
         other.state().pending_regexp = kSlash;
         lx.state() = other.state();
         return true;
       }},
      {"state copied over one with", true,
       [](Lexer& lx) {
         Lexer other = lexer_after_slash();
         lx.state() = other.state();
         return false;
       }},
      {"state moved over one with", true,
       [](Lexer& lx) {
         Lexer other = lexer_after_slash();
         lx.state() = std::move(other.state());
         return false;
       }},
      {"lexer copied", true,
       [](Lexer& lx) {
         Lexer copy(lx);
         expect_gate_in_step(copy.state(), "the copy");
         lx = copy;
         return true;
       }},
      {"lexer moved", true,
       [](Lexer& lx) {
         Lexer moved(std::move(lx));
         lx = std::move(moved);
         return true;
       }},
      {"saved pending, put back after a reset", true,
       [](Lexer& lx) {
         LexerMark m;
         lx.save(m);
         lx.state().pending_regexp.reset();
         expect_gate_in_step(lx.state(), "between");
         lx.reset_to(m);
         return true;
       }},
      {"saved clear, put back after a set", false,
       [](Lexer& lx) {
         LexerMark m;
         lx.save(m);
         lx.state().pending_regexp = kSlash;
         expect_gate_in_step(lx.state(), "between");
         lx.reset_to(m);
         return false;
       }},
      {"saved pending with contexts pushed in between", true,
       [](Lexer& lx) {
         LexerMark m;
         lx.save(m);
         lx.state().pending_regexp.reset();
         lx.state().context.push_back(TokenContext{TokenContextKind::ParenExpr});
         lx.state().context.pop_back();
         lx.reset_to(m);
         return true;
       }},
  };
  for (const auto& c : cases) {
    Lexer lx = lexer_after_slash();
    if (c.pending_before) lx.state().pending_regexp = kSlash;
    expect_gate_in_step(lx.state(), std::string(c.name) + ": before");
    bool pending = c.op(lx);
    expect_gate_in_step(lx.state(), std::string(c.name) + ": after");
    EXPECT_EQ(static_cast<bool>(lx.state().pending_regexp), pending) << c.name;
    // The read follows the pending position, not a stale gate.
    EXPECT_EQ(next_described(lx), pending ? "re:b+|g@5-9" : "id:b@5-6") << c.name;
  }
}

// Every read, save, reset and copy of a lexer that collects comments leaves the gate in
// step with the comments that wait, and reads after a reset give the tokens and comments
// of the first reading.
TEST(LexwPendingRegexp, GateFollowsWaitingComments) {
  const char* const sources[] = {
      "a /* x */ b // y\n c",
      "/* lead */ f(/* in */ 1, // end\n 2);",
      "x = 1; /** doc */\nclass C { /* m */ m() {} }",
      "if (a) /* c */ { b } // tail",
      "// only a comment",
      "/* unterminated",
      "a\n/* one */ /* two */\n// three\nb",
  };
  for (const char* src : sources) {
    CommentStore store;
    Lexer lx(SourceSyntax::typescript(), 9, src, SourcePos(0), &store);
    std::string first, again;
    for (int guard = 0; guard < 64; ++guard) {
      expect_gate_in_step(lx, std::string(src) + ": before a read");
      LexerMark m;
      lx.save(m);
      Lexer copy(lx);
      expect_gate_in_step(copy, std::string(src) + ": a copy");
      auto t = lx.next_token();
      expect_gate_in_step(lx, std::string(src) + ": after a read");
      auto t2 = copy.next_token();
      EXPECT_EQ(t.has_value(), t2.has_value()) << src;
      if (t && t2) { EXPECT_EQ(testing::describe(*t), testing::describe(*t2)) << src; }
      // Read ahead and come back: the token is read again the same way.
      lx.reset_to(m);
      expect_gate_in_step(lx, std::string(src) + ": after a reset");
      auto t3 = lx.next_token();
      EXPECT_EQ(t.has_value(), t3.has_value()) << src;
      if (!t || !t3) break;
      EXPECT_EQ(testing::describe(*t), testing::describe(*t3)) << src;
    }
  }
}

// Every field of the state, described, for comparing states.
std::string state_text(const LexerState& s) {
  std::string out = std::to_string(s.context.size()) + (s.context.quick_read() ? " quick" : " full");
  for (const auto& c : s.context) out += " " + std::to_string(static_cast<int>(c.kind)) + (c.for_loop ? "f" : "");
  out += s.pending_regexp ? " re@" + std::to_string((*s.pending_regexp).value) : " -";
  out += " line " + std::to_string(s.line) + "/" + std::to_string(s.line_start.value);
  out += " tok " + std::to_string(s.token_start.value) + "/" + std::to_string(s.prev_token_end.value);
  out += s.prev_token_class ? " cls " + std::to_string(static_cast<int>(s.prev_token_class->kind)) + "." +
                                  std::to_string(static_cast<int>(s.prev_token_class->keyword))
                            : " nocls";
  out += std::string(" ") + (s.expr_allowed ? "E" : "e") + (s.had_line_break ? "L" : "l") +
         (s.had_line_break_before_last ? "B" : "b") + (s.at_file_start ? "S" : "s");
  return out;
}

// A reset puts back every field of the state as it was at the save, after reads that
// change each of them (contexts pushed and popped, line breaks, classes, the file start).
TEST(LexwPendingRegexp, ResetPutsBackEveryField) {
  const char* const sources[] = {
      "let a = (b + c) * {d: [1, 2]}.d;\nif (x) { y() } else z;",
      "for (const k of ks) /* c */ f(k);\n`t${u}v` + /re/g",
      "class C { m() { return function () {} } }",
  };
  for (const char* src : sources) {
    for (int before = 0; before < 12; ++before) {
      for (int ahead = 1; ahead < 6; ++ahead) {
        CommentStore store;
        Lexer lx(SourceSyntax::typescript(), 9, src, SourcePos(0), &store);
        for (int i = 0; i < before; ++i) lx.next_token();
        const std::string saved = state_text(lx.state());
        LexerMark m;
        lx.save(m);
        for (int i = 0; i < ahead; ++i) lx.next_token();
        lx.reset_to(m);
        EXPECT_EQ(state_text(lx.state()), saved) << src << " after " << before << " then " << ahead;
      }
    }
  }
}

}  // namespace
}  // namespace zek::parser
