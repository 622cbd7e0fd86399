// Side-effect extraction: source in, the kept expressions out (compared with parsed sources,
// spans and contexts aside), in order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "ast/equality.h"
#include "common/diagnostics.h"
#include "utils/side_effects.h"
#include "visit/visitors.h"
#include "utils_test_support.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace utils_side_effects_test {

// Identifiers come out of the parser with the empty context, which the tests take as the
// unresolved (global) context; the names of a case's `locals` get a context of their own.
constexpr HygieneContext kLocal{7};

struct Localize : visit::VisitMut {
  std::set<std::string> names;
  void visit_mut_ident(Ident& id) override {
    if (names.count(std::string(id.sym.str()))) id.span.ctxt = kLocal;
  }
};

List<Box<Expr>> extract(const char* src, std::set<std::string> locals, bool jsx = false) {
  Box<Expr> e = parse_expr(src, jsx);
  Localize l;
  l.names = std::move(locals);
  l.visit_mut_expr(*e);
  List<Box<Expr>> out;
  extract_side_effects_to(PurityContext{}, out, std::move(e));
  return out;
}

struct Case {
  const char* src;
  std::set<std::string> locals;
  std::vector<const char*> effects;
};

TEST(SideEffects, Table) {
  const std::vector<Case> cases = {
      {"a, f(), b", {"a", "b"}, {"f()"}},
      {"[f(), 1]", {}, {"f()"}},
      {"`x${x()}y${z}`", {"z"}, {"x()"}},
      {"new Date()", {}, {}},
      {"new Date", {}, {}},
      {"new Date(1)", {}, {"new Date(1)"}},
      {"new Map()", {}, {"new Map()"}},
      {"-f()", {}, {"f()"}},
      {"!a", {"a"}, {}},
      // typeof of a bare name never throws, even for an undeclared global.
      {"typeof g", {}, {}},
      {"typeof f()", {}, {"f()"}},
      {"(a in b)", {"a", "b"}, {"(a in b)"}},
      {"a instanceof b", {"a", "b"}, {"a instanceof b"}},
      {"delete o.p", {"o"}, {"delete o.p"}},
      {"({...s, a: f(), b: 1})", {"s"}, {"({...s, a: f()})"}},
      {"({a: f(), b: 1, c: g()})", {}, {"f()", "g()"}},
      {"({[k()]() {}, get [j()]() { return h(); }, m() { side(); }})", {}, {"k()", "j()"}},
      {"({[k()]: v, x})", {"v", "x"}, {"k()"}},
      {"a || f()", {"a"}, {"a || f()"}},
      {"a ?? 1", {"a"}, {"a ?? 1"}},
      {"a + f()", {"a"}, {"f()"}},
      {"g() + a * h()", {"a"}, {"g()", "h()"}},
      {"(a + f()) - (g() + b) - h()", {"a", "b"}, {"f()", "g()", "h()"}},
      {"Math", {}, {}},
      {"foo", {}, {"foo"}},
      {"foo", {"foo"}, {}},
      {"this", {}, {}},
      {"() => f()", {}, {}},
      {"function () { f(); }", {}, {}},
      {"1, 'a', null, /re/", {}, {}},
      {"(f() as any)!", {}, {"f()"}},
      {"<any>g() satisfies any", {}, {"g()"}},
      {"o.p", {"o"}, {"o.p"}},
      {"a ? f() : 1", {"a"}, {"a ? f() : 1"}},
      {"x = 1", {"x"}, {"x = 1"}},
      {"x++", {"x"}, {"x++"}},
      {"o?.p", {"o"}, {"o?.p"}},
      {"[, f(), , ...[]]", {}, {"[, f(), , ...[]]"}},
      {"[...xs]", {"xs"}, {"[...xs]"}},
      {"(class {})", {}, {}},
      {"(class { static p = f(); })", {}, {"(class { static p = f(); })"}},
      {"(class extends B {})", {"B"}, {}},
      {"(class extends B {})", {}, {"(class extends B {})"}},
  };
  for (const auto& c : cases) {
    List<Box<Expr>> got = extract(c.src, c.locals);
    ASSERT_EQ(got.size(), c.effects.size()) << c.src;
    for (size_t i = 0; i < got.size(); ++i) {
      // Expected expressions are written in parentheses where they would not parse otherwise.
      Box<Expr> want = parse_expr(c.effects[i]);
      if (!got[i]->is<ParenExpr>() && want->is<ParenExpr>()) want = std::move(want->as<ParenExpr>().expr);
      bool same = with_contexts_ignored([&] { return equals_ignoring_spans(*got[i], *want); });
      EXPECT_TRUE(same) << c.src << " #" << i << ": " << debug_text(*got[i]);
    }
  }
}

// The parser reports tagged templates, so they are built from a template here. A tag not
// known to be free of effects is a call kept whole; a pure tag leaves the substitutions' effects.
TEST(SideEffects, TaggedTemplates) {
  struct TagCase {
    std::vector<Atom> pure_names;
    size_t effects;
    bool whole;
  };
  const TagCase cases[] = {{{}, 1, true}, {{Atom("tag")}, 1, false}};
  for (const auto& c : cases) {
    Box<Expr> tpl = parse_expr("`a${f()}b${1}`");
    Expr e(TaggedTpl{SourceSpan(), parse_expr("tag"), std::nullopt, Box<Tpl>(std::move(tpl->as<Tpl>()))});
    PurityContext ctx;
    ctx.pure_names = c.pure_names;
    List<Box<Expr>> out;
    extract_side_effects_to(ctx, out, std::move(e));
    ASSERT_EQ(out.size(), c.effects);
    EXPECT_EQ(out[0]->is<TaggedTpl>(), c.whole);
    if (!c.whole) { EXPECT_TRUE(out[0]->is<CallExpr>()); }
  }
}

TEST(SideEffects, KeptObjectLiteralKeepsSpan) {
  Box<Expr> e = parse_expr("  ({...s, a: 1, b: f()})");
  SourceSpan span = e->as<ParenExpr>().expr->as<ObjectLit>().span;
  List<Box<Expr>> out;
  extract_side_effects_to(PurityContext{}, out, std::move(e));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]->as<ObjectLit>().span, span);
  EXPECT_EQ(out[0]->as<ObjectLit>().props.size(), 2u);
}

TEST(SideEffects, AppendsAfterWhatIsThere) {
  List<Box<Expr>> out;
  out.push_back(parse_expr("first()"));
  extract_side_effects_to(PurityContext{}, out, parse_expr("second(), 1"));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_TRUE(equals_ignoring_spans(*out[1], *parse_expr("second()")));
}

TEST(SideEffects, LongChainsTakeNoStack) {
  // 200000 links of `+` nested to the left, each adding a call.
  std::string src = "f0()";
  for (int i = 1; i < 200000; ++i) src += " + f()";
  List<Box<Expr>> out;
  extract_side_effects_to(PurityContext{}, out, parse_expr(src));
  EXPECT_EQ(out.size(), 200000u);
  EXPECT_TRUE(equals_ignoring_spans(*out[0], *parse_expr("f0()")));
}

TEST(SideEffects, InvalidInputsAreInternalErrors) {
  List<Box<Expr>> none;
  try {
    extract_side_effects_to(PurityContext{}, none, Expr());
    FAIL() << "no error for an invalid expression";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), "internal error: entered unreachable code");
  }
  ObjectLit obj{SourceSpan(), {}};
  obj.props.push_back(ObjectLitItem(Box<Prop>(Prop(AssignProp{Ident{SourceSpan(), Atom("a"), false}, parse_expr("1")}))));
  List<Box<Expr>> out;
  try {
    extract_side_effects_to(PurityContext{}, out, Expr(std::move(obj)));
    FAIL() << "no error for an assign property";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), "internal error: entered unreachable code: assign property in object literal is not a valid syntax");
  }
}

}  // namespace utils_side_effects_test
