/*
 * Runs TemplateLiteralLowering over small parsed modules and compares the result with expected
 * source. Plain templates are checked in both output modes, "+" chains and concat calls; tagged
 * ones must turn into a call that is handed a generated, self-caching function. The lowering
 * reports the runtime helpers it needs to the Helpers record installed by HelpersScope, so a test
 * that lowers a tagged template sets one up first, except the one that expects the abort. A
 * HygieneHolder comes before parsing in the tests that parse directly, because the generated names
 * are told apart by syntax context.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "common/diagnostics.h"
#include "transforms/base/fixer.h"
#include "transforms/base/helpers.h"
#include "transforms/common/template_literals.h"

namespace zek::transforms {
namespace transforms_common_template_literals_test {

using namespace zek::pass_test;

struct Case {
  const char* src;
  const char* want;
};

// Lowered templates nest "+" chains as operands; the fixer adds the parentheses they need.
void lower(ast::Module& m, bool plus, bool loose = false) {
  // plus chooses "+" chains over concat calls; loose makes tagged templates call the _loose
  // variant of the helper.
  TemplateLiteralLowering pass(plus, loose);
  pass.rewrite_module_items(m.body);
  auto fix = fixer(ast::TargetLanguage::Kotlin);
  visit::visit_mut_with(m, fix);
}

// Sources with tagged templates come through here, with the ZEKTaggedTpl diagnostic allowed; the
// rows without tags use plain parse().
ast::Module parse_tagged(const char* src) { return parse_allowing(src, "ZEKTaggedTpl"); }

TEST(TemplateLiteralLowering, PlusChains) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  // A chain starts with a string operand even when the template starts with an expression, so that
  // a and b side by side are joined as text and not added as numbers. String literals met before
  // the first other operand fold into the head: a, 'b', c, x gives 'abc' + x. After such an
  // operand they stay separate, since x + 'b' + 'c' is evaluated from the left. The number 1 is
  // not folded.
  const Case cases[] = {
      {"`abc`;", "'abc';"},
      {"`a${x}b${y}c`;", "'a' + x + 'b' + y + 'c';"},
      {"`${x}`;", "'' + x;"},
      {"`${a}${b}`;", "'' + a + b;"},
      {"`a${'b'}c${x}`;", "'abc' + x;"},
      {"`a${1}b`;", "'a' + 1 + 'b';"},
      {"`${x}b${'c'}`;", "'' + x + 'b' + 'c';"},
      {"`a${`b${x}`}c`;", "'a' + ('b' + x) + 'c';"},
      {"f(`${a}`, { k: `v${b}` });", "f('' + a, { k: 'v' + b });"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower(m, true);
    expect_module(m, c.want, c.src);
  }
}

TEST(TemplateLiteralLowering, ConcatCalls) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  // Each call takes one expression and the literals that follow it; the next non-literal
  // expression opens a new call. So a, x, b, y, c becomes 'a'.concat(x, 'b').concat(y, 'c'), which
  // turns x into text before y is evaluated, while x, b, 'c' fits in a single call.
  const Case cases[] = {
      {"`abc`;", "'abc';"},
      {"`a${x}b${y}c`;", "'a'.concat(x, 'b').concat(y, 'c');"},
      {"`${x}`;", "''.concat(x);"},
      {"`${a}${b}`;", "''.concat(a).concat(b);"},
      {"`a${'b'}c${x}`;", "'abc'.concat(x);"},
      {"`a${1}b`;", "'a'.concat(1, 'b');"},
      {"`${x}b${'c'}`;", "''.concat(x, 'b', 'c');"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower(m, false);
    expect_module(m, c.want, c.src);
  }
}

constexpr const char* kTplObject =
    "function _templateObject() { const data = _tagged_template_literal(%s); "
    "_templateObject = function () { return data; }; return data; }";

// The expanded text must fit in 511 characters plus the terminator: snprintf cuts anything longer,
// and the row would then be compared with a broken expectation.
std::string tpl_object(const char* args) {
  char buf[512];
  std::snprintf(buf, sizeof buf, kTplObject, args);
  return buf;
}

TEST(TemplateLiteralLowering, TaggedTemplates) {
  HygieneHolder h;
  struct Row {
    const char* src;
    std::string want;
  } cases[] = {
      {"t`a${x}b`;", tpl_object("['a', 'b']") + " t(_templateObject(), x);"},
      {"t`a\\n${x}`;", tpl_object("['a\\n', ''], ['a\\\\n', '']") + " t(_templateObject(), x);"},
      {"t`\\unicode`;", tpl_object("[void 0], ['\\\\unicode']") + " t(_templateObject());"},
      {"t<T>`a`;", tpl_object("['a']") + " t(_templateObject());"},
      {"'use strict'; super(); import('m'); f(); t`a`;",
       "'use strict'; super(); import('m'); " + tpl_object("['a']") + " f(); t(_templateObject());"},
      {"t`a`; t`a`;", tpl_object("['a']") + " " + tpl_object("['a']") + " t(_templateObject()); t(_templateObject());"},
  };
  for (const auto& c : cases) {
    // A fresh record for each row, so that the usage checks below see only what this row's
    // lowering asked for.
    Helpers helpers;
    HelpersScope scope(helpers);
    auto m = parse_tagged(c.src);
    lower(m, true);
    expect_module(m, c.want, c.src);
    EXPECT_TRUE(helpers.is_used(70)) << c.src;
    EXPECT_FALSE(helpers.is_used(71)) << c.src;
  }
  // Each generated function is its own binding: two of them never share a context.
  Helpers helpers;
  HelpersScope scope(helpers);
  auto m = parse_tagged("t`a`; u`b`;");
  lower(m, true);
  // The generated functions stand ahead of both calls, so the first two items of the body are
  // declarations, not the tagged expressions.
  const auto& f0 = m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().ident;
  const auto& f1 = m.body[1].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().ident;
  EXPECT_NE(f0.span.ctxt, f1.span.ctxt);
  const auto& helper_call = m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function->body->stmts[0];
  const auto& init = *helper_call.as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].init;
  const auto& callee = init->as<ast::CallExpr>().callee.as<ast::Box<ast::Expr>>()->as<ast::Ident>();
  // The helper's name carries the context of the Helpers record, which keeps it distinct from a
  // user binding spelled the same way.
  EXPECT_EQ(callee.span.ctxt, helpers.helper_context());
}

// Loose mode changes the helper that is called and the usage flag that is set, the reverse of
// TaggedTemplates; the caching function around the call keeps its shape.
TEST(TemplateLiteralLowering, LooseHelper) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  auto m = parse_tagged("t`a`;");
  lower(m, true, true);
  expect_module(m,
                "function _templateObject() { const data = _tagged_template_literal_loose(['a']); "
                "_templateObject = function () { return data; }; return data; } t(_templateObject());",
                "loose");
  EXPECT_TRUE(helpers.is_used(71));
  EXPECT_FALSE(helpers.is_used(70));
}

// No HelpersScope is installed here, so the lowering has nowhere to record the helper a tagged
// template needs and must throw InternalError. Returning normally is the failure.
TEST(TemplateLiteralLowering, AbortsWithoutHelperRecord) {
  HygieneHolder h;
  auto m = parse_tagged("t`a`;");
  try {
    lower(m, true);
    ADD_FAILURE() << "no abort";
  } catch (const InternalError&) {
  }
}

TEST(TemplateLiteralLowering, MalformedTemplateAborts) {
  HygieneHolder h;
  Helpers helpers;
  HelpersScope scope(helpers);
  for (const char* src : {"`a${x}b`;", "t`a${x}b`;"}) {
    auto m = parse_tagged(src);
    auto& e = *m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr;
    // Binds a reference to the template inside the module, whether plain or under a tag, so that
    // the pop below changes the very tree that lower() receives. The source has quasis a and b
    // around one expression; removing b leaves one of each, which breaks the rule of n + 1 quasis
    // for n expressions.
    auto& tpl = e.is<ast::Tpl>() ? e.as<ast::Tpl>() : *e.as<ast::TaggedTpl>().tpl;
    tpl.quasis.pop_back();
    expect_abort([&] { lower(m, true); },
                 "assertion failed: template quasis must number one more than its expressions", src);
  }
}

TEST(TemplateLiteralLowering, Deterministic) {
  expect_deterministic("const a = `x${y}z`; t`p${q}r\\n`; u`s`;",
                       [](ast::Module& m) {
                         // The record is created inside the callback, so every run starts with no
                         // helper marked as used.
                         Helpers helpers;
                         HelpersScope scope(helpers);
                         lower(m, true);
                       },
                       "templates", "ZEKTaggedTpl");
}

}  // namespace
}  // namespace zek::transforms
