// Token contexts: the stack and expr_allowed after each token, as traces.
#include <gtest/gtest.h>

#include "lexer_support.h"

namespace zek::parser {
namespace {

std::string stack_text(const LexerState& s) {
  static const char* kNames[] = {"BS", "BE", "TS", "PS", "PE", "TT", "FE", "CE", "JO", "JC", "JCh"};
  std::string out;
  for (const auto& c : s.context) {
    if (!out.empty()) out += ',';
    out += kNames[static_cast<int>(c.kind)];
    if (c.kind == TokenContextKind::ParenStmt && c.for_loop) out += "(for)";
  }
  return out;
}

// One entry per token: "token [stack] +" where "+" means an expression may follow.
std::vector<std::string> trace(std::string_view src, testing::LexOptions opts = {}) {
  Lexer lexer(opts.syntax, opts.target, src, SourcePos(0));
  lexer.set_context(opts.ctx);
  std::vector<std::string> out;
  for (int guard = 0; guard < 200; ++guard) {
    auto t = lexer.next_token();
    if (!t) break;
    out.push_back(testing::describe_token(t->token) + " [" + stack_text(lexer.state()) + "]" +
                  (lexer.state().expr_allowed ? " +" : ""));
  }
  return out;
}

using Trace = std::vector<std::string>;

TEST(LexerContextsTest, FunctionExpressionBodyEndsTheExpression) {
  EXPECT_EQ(trace("x = function () {} / 42 / i"),
            (Trace{"id:x [BS]", "asg:= [BS] +", "kw:function [BS,FE]", "( [BS,FE,PE] +", ") [BS,FE]",
                   "{ [BS,FE,BS] +", "} [BS]", "bin:/ [BS] +", "num:42|42 [BS]", "bin:/ [BS] +", "id:i [BS]"}));
  EXPECT_EQ(trace("function f() {}"),
            (Trace{"kw:function [BS]", "id:f [BS]", "( [BS,PE] +", ") [BS]", "{ [BS,BS] +", "} [BS] +"}));
}

TEST(LexerContextsTest, KeywordAsObjectKey) {
  EXPECT_EQ(trace("({function: 1})"),
            (Trace{"( [BS,PE] +", "{ [BS,PE,BE] +", "kw:function [BS,PE,BE,FE]", ": [BS,PE,BE] +", "num:1|1 [BS,PE,BE]",
                   "} [BS,PE]", ") [BS]"}));
  EXPECT_EQ(trace("a.class"), (Trace{"id:a [BS]", ". [BS]", "kw:class [BS]"}));
}

TEST(LexerContextsTest, TemplateWithSubstitution) {
  EXPECT_EQ(trace("`a${x}b`"), (Trace{"` [BS,TT]", "tpl:a|a [BS,TT]", "${ [BS,TT,TS] +", "id:x [BS,TT,TS]",
                                      "} [BS,TT]", "tpl:b|b [BS,TT]", "` [BS]"}));
}

TEST(LexerContextsTest, ForOfHeads) {
  EXPECT_EQ(trace("for (const a of list)"),
            (Trace{"kw:for [BS]", "( [BS,PS(for)] +", "kw:const [BS,PS(for)]", "id:a [BS,PS(for)]", "id:of [BS,PS(for)] +",
                   "id:list [BS,PS(for)]", ") [BS] +"}));
  EXPECT_EQ(trace("for (of of xs)"),
            (Trace{"kw:for [BS]", "( [BS,PS(for)] +", "id:of [BS,PS(for)]", "id:of [BS,PS(for)] +", "id:xs [BS,PS(for)]",
                   ") [BS] +"}));
  EXPECT_EQ(trace("if (a) {}"), (Trace{"kw:if [BS]", "( [BS,PS] +", "id:a [BS,PS]", ") [BS] +", "{ [BS,BS] +", "} [BS] +"}));
}

TEST(LexerContextsTest, NameAfterLetOnANewLine) {
  EXPECT_EQ(trace("a;let\nx").back(), "id:x [BS]");
  EXPECT_EQ(trace("a;\nlet\nx").back(), "id:x [BS] +");
  EXPECT_EQ(trace("let\nx").back(), "id:x [BS] +");  // the first token of a file follows a line break
}

TEST(LexerContextsTest, BraceAfterReturn) {
  EXPECT_EQ(trace("return\n{")[1], "{ [BS,BS] +");
  EXPECT_EQ(trace("return {")[1], "{ [BS,BE] +");
  EXPECT_EQ(trace("x = {")[2], "{ [BS,BE] +");
  EXPECT_EQ(trace("a: {")[2], "{ [BS,BS] +");
  EXPECT_EQ(trace("({a: {")[4], "{ [BS,PE,BE,BE] +");
  EXPECT_EQ(trace("() => {")[3], "{ [BS,BS] +");
}

TEST(LexerContextsTest, FirstEntryIsNeverPopped) {
  EXPECT_EQ(trace(")}) x"), (Trace{") [BS] +", "} [BS] +", ") [BS] +", "id:x [BS]"}));
  LexerContext none{};
  Lexer lexer(SourceSyntax::typescript(), 9, "} )", SourcePos(0));
  lexer.set_context(none);
  lexer.state().context.clear();  // as after parser pops on broken input
  ASSERT_TRUE(lexer.next_token());
  EXPECT_TRUE(lexer.state().expr_allowed);
  EXPECT_TRUE(lexer.state().context.empty());
  ASSERT_TRUE(lexer.next_token());
}

// The stack keeps a byte saying whether the quick read may run under its top entry; every
// way of changing the stack must leave it equal to a fresh reading of the top entry.
TEST(LexerContextsTest, QuickReadMarkFollowsEveryStackChange) {
  using K = TokenContextKind;
  auto fresh = [](const TokenContextStack& s) { return !s.empty() && quick_token_context(s.back().kind); };
  const K all[] = {K::BraceStmt, K::BraceExpr, K::TplSubst,      K::ParenStmt,     K::ParenExpr,  K::TplText,
                   K::FnExpr,    K::ClassExpr, K::JSXOpeningTag, K::JSXClosingTag, K::JSXChildren};
  for (K below : all) {
    for (K top : all) {
      TokenContextStack s;
      EXPECT_FALSE(s.quick_top());
      s.push_back(TokenContext{below});
      EXPECT_EQ(s.quick_top(), fresh(s));
      s.push_back(TokenContext{top});
      EXPECT_EQ(s.quick_top(), fresh(s));
      TokenContextStack copy = s;
      EXPECT_EQ(copy.quick_top(), fresh(s));
      s.pop_back();
      EXPECT_EQ(s.quick_top(), fresh(s));
      TokenContextStack moved = std::move(copy);
      EXPECT_EQ(moved.quick_top(), fresh(moved));
      EXPECT_EQ(copy.quick_top(), fresh(copy));
      moved.truncate(1);
      EXPECT_EQ(moved.quick_top(), fresh(moved));
      const std::vector<TokenContext> v = {TokenContext{top}, TokenContext{below}};
      moved = v;
      EXPECT_EQ(moved.quick_top(), fresh(moved));
      moved.assign(v.data(), v.data() + 1);
      EXPECT_EQ(moved.quick_top(), fresh(moved));
      moved.clear();
      EXPECT_FALSE(moved.quick_top());
    }
  }
}

// Marks and isolated views give back the stack exactly, on stacks of every size, also when
// the stack's entries move (a push at full capacity): the mark keeps the size and a journal
// of the changes, the view hides the entries below the bottom's copy.
TEST(LexerContextsTest, MarksAndIsolationGiveBackTheStack) {
  using K = TokenContextKind;
  const TokenContext bottom{K::TplText, true, SourcePos(77)};
  const K kinds[] = {K::ParenExpr, K::BraceExpr, K::TplSubst, K::JSXChildren};
  for (size_t size = 1; size <= 40; ++size) {
    TokenContextStack s;
    s.push_back(bottom);
    for (size_t i = 1; i < size; ++i) s.push_back(TokenContext{kinds[i % 4], false, SourcePos(static_cast<uint32_t>(i))});
    const std::vector<TokenContext> before = s;
    // At sizes 1, 2, 4... the vector is full: the next push moves the entries.
    TokenContextStack::Mark outer;
    s.save(outer);
    TokenContextStack::Isolation view = s.isolate_bottom();
    ASSERT_EQ(s.size(), 1u) << size;
    EXPECT_EQ(s.front(), bottom) << size;
    EXPECT_EQ(s.back(), bottom) << size;
    {
      TokenContextStack::Mark inner;
      s.save(inner);
      s.pop_back();
      s.push_back(TokenContext{K::BraceStmt});
      s.push_back(TokenContext{K::ParenStmt, true});
      s.reset_to(inner);
      EXPECT_EQ(s, std::vector<TokenContext>{bottom}) << size;
    }
    s.pop_back();
    EXPECT_TRUE(s.empty());
    s.end_isolation(view);
    EXPECT_EQ(s, before) << size;
    // Changes after the mark, below and above its size, are taken back.
    s.truncate(size / 2);
    for (size_t i = 0; i < 5; ++i) s.push_back(TokenContext{K::FnExpr});
    s.reset_to(outer);
    EXPECT_EQ(s, before) << size;
    EXPECT_EQ(s.quick_top(), quick_token_context(s.back().kind)) << size;
  }
}

// Stack changes made from outside the lexer (the parser pops entries, a saved reading is
// put back) decide how the next bytes read: as tag children text or as code.
TEST(LexerContextsTest, OutsideStackChangesSteerTheNextRead) {
  struct Case {
    std::vector<TokenContextKind> stack;
    int pops;
    const char* first;
  };
  using K = TokenContextKind;
  const Case cases[] = {
      {{K::BraceStmt, K::JSXChildren}, 0, "jsxtext: a b"},
      {{K::BraceStmt, K::JSXChildren, K::BraceExpr}, 1, "jsxtext: a b"},
      {{K::BraceStmt, K::JSXChildren, K::BraceExpr}, 0, "id:a"},
      {{K::BraceStmt, K::BraceExpr, K::JSXChildren}, 1, "id:a"},
  };
  for (const Case& c : cases) {
    Lexer lexer(testing::tsx().syntax, 9, "x a b<", SourcePos(0));
    ASSERT_TRUE(lexer.next_token());  // past the first token, where the quick read starts
    auto& stack = lexer.state().context;
    stack.clear();
    for (K k : c.stack) stack.push_back(TokenContext{k});
    for (int i = 0; i < c.pops; ++i) lexer.state().pop_context();
    LexerMark mark;
    lexer.save(mark);
    for (int round = 0; round < 2; ++round) {
      auto t = lexer.next_token();
      ASSERT_TRUE(t);
      EXPECT_EQ(testing::describe_token(t->token), c.first) << c.pops << " round " << round;
      lexer.reset_to(mark);
      lexer.save(mark);
    }
  }
}

TEST(LexerContextsTest, JsxElementAtTopLevel) {
  EXPECT_EQ(trace("<a>x</a>", testing::tsx()),
            (Trace{"<tag [BS,JCh,JO]", "jsxname:a [BS,JCh,JO]", "tag> [BS,JCh] +", "jsxtext:x [BS,JCh] +",
                   "<tag [BS,JCh,JCh,JO]", "bin:/ [BS,JCh,JC]", "jsxname:a [BS,JCh,JC]", "tag> [BS]"}));
  EXPECT_EQ(trace("<a><b/>y</a>", testing::tsx()),
            (Trace{"<tag [BS,JCh,JO]", "jsxname:a [BS,JCh,JO]", "tag> [BS,JCh] +", "<tag [BS,JCh,JCh,JO]",
                   "jsxname:b [BS,JCh,JCh,JO]", "bin:/ [BS,JCh,JCh,JO] +", "tag> [BS,JCh] +", "jsxtext:y [BS,JCh] +",
                   "<tag [BS,JCh,JCh,JO]", "bin:/ [BS,JCh,JC]", "jsxname:a [BS,JCh,JC]", "tag> [BS]"}));
  EXPECT_EQ(trace("<a b={() => {}}>{x}</a>", testing::tsx()),
            (Trace{"<tag [BS,JCh,JO]", "jsxname:a [BS,JCh,JO]", "jsxname:b [BS,JCh,JO]", "asg:= [BS,JCh,JO] +",
                   "{ [BS,JCh,JO,BE] +", "( [BS,JCh,JO,BE,PE] +", ") [BS,JCh,JO,BE]", "=> [BS,JCh,JO,BE] +",
                   "{ [BS,JCh,JO,BE,BS] +", "} [BS,JCh,JO,BE] +", "} [BS,JCh,JO]", "tag> [BS,JCh] +", "{ [BS,JCh,TS] +",
                   "id:x [BS,JCh,TS]", "} [BS,JCh] +", "<tag [BS,JCh,JCh,JO]", "bin:/ [BS,JCh,JC]", "jsxname:a [BS,JCh,JC]",
                   "tag> [BS]"}));
}

TEST(LexerContextsTest, JsxTagStartNeedsAnExpressionPosition) {
  EXPECT_EQ(trace("a < b", testing::tsx()), (Trace{"id:a [BS]", "bin:< [BS] +", "id:b [BS]"}));
  EXPECT_EQ(trace("x = <div", testing::tsx())[2], "<tag [BS,JCh,JO]");
  LexerContext in_type = LexerContext{}.with(LexerContext::in_type, true);
  testing::LexOptions o = testing::tsx();
  o.ctx = in_type;
  EXPECT_EQ(trace("<T>", o), (Trace{"bin:< [BS] +", "id:T [BS]", "bin:> [BS] +"}));
  o.ctx = LexerContext{}.with(LexerContext::in_property_name, true);
  EXPECT_EQ(trace("<T", o)[0], "bin:< [BS] +");
  EXPECT_EQ(trace("<T>")[0], "bin:< [BS] +");  // JSX off
}

TEST(LexerContextsTest, ParserHooksSteerTheLexer) {
  // After a non-null assertion the parser clears expr_allowed so "<" is an operator.
  Lexer lexer(SourceSyntax::typescript().with_switch(0, true), 9, "x! <a", SourcePos(0));
  lexer.next_token();
  lexer.next_token();
  EXPECT_TRUE(lexer.state().expr_allowed);
  lexer.state().expr_allowed = false;
  auto t = lexer.next_token();
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->token.is_binary(BinaryOpToken::Lt));
}

}  // namespace
}  // namespace zek::parser
