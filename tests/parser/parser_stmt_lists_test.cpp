// Parameter and declarator lists are built element by element in their final slots: every
// element keeps its own span, pattern, initialiser and decorators, however long the list,
// and a failure part-way through a list is the same error as for a lone bad element.
#include <gtest/gtest.h>

#include <string>

#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

using namespace zek::ast;

const Function& only_function(const ParsedModule& m) { return *only_stmt(m).as<Decl>().as<FnDecl>().function; }
const VarDecl& only_var(const ParsedModule& m) { return *only_stmt(m).as<Decl>().as<Box<VarDecl>>(); }

// "p0, p1, ..." with `n` names.
std::string names(int n, const char* prefix, const char* suffix = "") {
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ", ";
    s += prefix + std::to_string(i) + suffix;
  }
  return s;
}

TEST(ParserStmtLists, LongParameterListsKeepEveryParameter) {
  for (int n : {0, 1, 16, 17, 40}) {
    std::string src = "function f(" + names(n, "p", ": number = 1") + ") {}";
    auto m = parse_module(src);
    ASSERT_TRUE(m.ok()) << src << " " << m.error_summary();
    const Function& f = only_function(m);
    ASSERT_EQ(f.params.size(), static_cast<size_t>(n));
    size_t at = src.find('(') + 1;
    for (int i = 0; i < n; ++i) {
      const std::string text = "p" + std::to_string(i) + ": number = 1";
      ASSERT_EQ(src.compare(at, text.size(), text), 0);
      // Each parameter spans its own text, the default value included.
      EXPECT_EQ(offsets(f.params[i].span), std::to_string(at) + "-" + std::to_string(at + text.size())) << i;
      const AssignPat& a = f.params[i].pat.as<AssignPat>();
      EXPECT_EQ(a.left->as<BindingIdent>().id.sym.str(), "p" + std::to_string(i));
      EXPECT_TRUE(a.left->as<BindingIdent>().type_ann);
      at += text.size() + 2;
    }
  }
}

TEST(ParserStmtLists, ParameterShapes) {
  struct Case {
    const char* src;
    PatKind last;
    size_t count;
    size_t decorators_on_first;
  };
  const Case cases[] = {
      {"function f(a, ...rest) {}", PatKind::Rest, 2, 0},
      {"function f([a, b], {c}) {}", PatKind::Object, 2, 0},
      {"function f(this: Window, a?) {}", PatKind::Ident, 2, 0},
      {"class C { m(@d @e a, b = 2) {} }", PatKind::Assign, 2, 2},
  };
  for (const Case& c : cases) {
    auto m = parse_module(c.src);
    ASSERT_TRUE(m.ok()) << c.src << " " << m.error_summary();
    const Stmt& s = only_stmt(m);
    const Function* f = nullptr;
    if (const ClassDecl* cd = s.as<Decl>().get_if<ClassDecl>()) f = cd->class_->body[0].as<ClassMethod>().function.get();
    else f = s.as<Decl>().as<FnDecl>().function.get();
    ASSERT_EQ(f->params.size(), c.count) << c.src;
    EXPECT_EQ(f->params.back().pat.kind(), c.last) << c.src;
    EXPECT_EQ(f->params.front().decorators.size(), c.decorators_on_first) << c.src;
  }
}

TEST(ParserStmtLists, DeclaratorListsKeepEveryDeclarator) {
  for (int n : {1, 2, 20}) {
    std::string src = "let " + names(n, "v", " = 7") + ", last;";
    auto m = parse_module(src);
    ASSERT_TRUE(m.ok()) << src << " " << m.error_summary();
    const VarDecl& v = only_var(m);
    ASSERT_EQ(v.decls.size(), static_cast<size_t>(n) + 1);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(v.decls[i].name.as<BindingIdent>().id.sym.str(), "v" + std::to_string(i));
      EXPECT_TRUE(v.decls[i].init) << i;
      EXPECT_FALSE(v.decls[i].definite);
    }
    EXPECT_FALSE(v.decls.back().init);
    EXPECT_EQ(v.decls.back().name.as<BindingIdent>().id.sym.str(), "last");
    const size_t last_at = src.find("last");
    EXPECT_EQ(offsets(v.decls.back().span), std::to_string(last_at) + "-" + std::to_string(last_at + 4));
  }
  auto d = parse_module("let a!: string, [b] = c, {d}: T = e;");
  ASSERT_TRUE(d.ok()) << d.error_summary();
  const VarDecl& v = only_var(d);
  ASSERT_EQ(v.decls.size(), 3u);
  EXPECT_TRUE(v.decls[0].definite);
  EXPECT_TRUE(v.decls[0].name.as<BindingIdent>().type_ann);
  EXPECT_EQ(offsets(v.decls[1].span), "16-23");
  EXPECT_TRUE(v.decls[2].name.as<ObjectPat>().type_ann);
  EXPECT_TRUE(v.decls[2].init);
}

TEST(ParserStmtLists, AFailureInsideAListIsTheLoneElementsError) {
  // The same bad element alone and after good ones gives the same fatal error kind.
  struct Case {
    const char* alone;
    const char* in_list;
  };
  const Case cases[] = {
      {"let [a];", "let x = 1, y, [a];"},
      {"let a = ;", "let x = 1, a = ;"},
      {"function f(a b) {}", "function f(x, y = 2, a b) {}"},
      {"function f(...a = 1 b) {}", "function f(x, ...a = 1 b) {}"},
      {"function f({a}: = 1) {}", "function f(x, {a}: = 1) {}"},
  };
  for (const Case& c : cases) {
    auto alone = parse_module(c.alone);
    auto in_list = parse_module(c.in_list);
    ASSERT_FALSE(alone.ok()) << c.alone;
    ASSERT_FALSE(in_list.ok()) << c.in_list;
    ASSERT_TRUE(alone.fatal && in_list.fatal);
    EXPECT_EQ(alone.fatal->kind().kind(), in_list.fatal->kind().kind()) << c.in_list;
  }
}

// Switch cases and the statements of each are collected like other lists: every case keeps
// its test, its statements and its span, however many cases there are, with switches nested
// in cases and a failure part-way through the cases.
TEST(ParserStmtLists, ModuleBodiesKeepEveryItem) {
  // The list of a module's items takes room ahead by the size of the source: short items run
  // past that room, long ones (a long string each) stay below it. Statements and exports
  // alternate, so that both ways into the list are taken.
  struct Case {
    int n;
    size_t pad;  // bytes of string in each item
  };
  const Case table[] = {{0, 0}, {1, 0}, {16, 0}, {17, 0}, {1025, 0}, {3000, 0}, {1, 600}, {40, 300}, {300, 1000}};
  for (const Case& c : table) {
    std::string src;
    std::vector<size_t> starts;
    for (int i = 0; i < c.n; ++i) {
      starts.push_back(src.size());
      src += (i % 2 ? "export const v" : "let v") + std::to_string(i) + " = '" + std::string(c.pad, 'x') + "';\n";
    }
    auto m = parse_module(src);
    ASSERT_TRUE(m.ok()) << c.n << " " << m.error_summary();
    const auto& body = m.module->body;
    ASSERT_EQ(body.size(), static_cast<size_t>(c.n)) << c.n;
    for (int i = 0; i < c.n; ++i) {
      const VarDecl* v = nullptr;
      if (const Stmt* st = body[i].get_if<Stmt>()) v = st->as<Decl>().as<Box<VarDecl>>().get();
      else v = body[i].as<ModuleDecl>().as<ExportDecl>().decl.as<Box<VarDecl>>().get();
      ASSERT_EQ(v->decls.size(), 1u) << i;
      EXPECT_EQ(v->decls[0].name.as<BindingIdent>().id.sym.str(), "v" + std::to_string(i)) << c.n;
      const std::string span = offsets(ast::span_of(body[i]));
      EXPECT_EQ(span.substr(0, span.find('-')), std::to_string(starts[i])) << c.n << " " << i;
    }
  }
}

TEST(ParserStmtLists, SwitchCasesKeepEveryCaseAndStatement) {
  // "case 0: s0_0; ... case n-1: ..." with `per` statements in each case; the case at `nested`
  // holds a switch of its own with three cases.
  auto cases_text = [](int n, int per, int nested) {
    std::string s;
    for (int i = 0; i < n; ++i) {
      s += "case " + std::to_string(i) + ": ";
      for (int k = 0; k < per; ++k) s += "s" + std::to_string(i) + "_" + std::to_string(k) + "; ";
      if (i == nested) s += "switch (y) { case 1001: a; case 1002: b; c; default: d; } ";
    }
    return s;
  };
  struct Case {
    int n;
    int per;
    int nested;  // -1: none
  };
  const Case table[] = {{0, 0, -1}, {1, 0, -1}, {1, 3, 0}, {16, 1, 3}, {17, 2, 16}, {40, 20, 0}, {3, 40, 1}};
  for (const Case& c : table) {
    const std::string src = "switch (x) { " + cases_text(c.n, c.per, c.nested) + "default: end; }";
    auto m = parse_module(src);
    ASSERT_TRUE(m.ok()) << src << " " << m.error_summary();
    const SwitchStmt& sw = only_stmt(m).as<SwitchStmt>();
    ASSERT_EQ(sw.cases.size(), static_cast<size_t>(c.n) + 1) << src;
    for (int i = 0; i < c.n; ++i) {
      const SwitchCase& sc = sw.cases[i];
      ASSERT_TRUE(sc.test) << i;
      EXPECT_EQ((*sc.test)->as<Lit>().as<Number>().value, i);
      const size_t at = src.find("case " + std::to_string(i) + ":");
      EXPECT_EQ(offsets(sc.span).substr(0, offsets(sc.span).find('-')), std::to_string(at)) << i;
      ASSERT_EQ(sc.cons.size(), static_cast<size_t>(c.per + (i == c.nested ? 1 : 0))) << i;
      for (int k = 0; k < c.per; ++k) {
        const Expr& e = *sc.cons[k].as<ExprStmt>().expr;
        EXPECT_EQ(e.as<Ident>().sym.str(), "s" + std::to_string(i) + "_" + std::to_string(k));
      }
      if (i == c.nested) {
        const SwitchStmt& inner = sc.cons.back().as<SwitchStmt>();
        ASSERT_EQ(inner.cases.size(), 3u);
        EXPECT_EQ(inner.cases[0].cons.size(), 1u);
        EXPECT_EQ(inner.cases[1].cons.size(), 2u);
        EXPECT_FALSE(inner.cases[2].test);
        EXPECT_EQ(inner.cases[2].cons[0].as<ExprStmt>().expr->as<Ident>().sym.str(), "d");
      }
    }
    EXPECT_FALSE(sw.cases.back().test);
    ASSERT_EQ(sw.cases.back().cons.size(), 1u);
  }
  // A failure after many cases, also inside a nested switch, is the lone case's error; the
  // cases read before it are dropped with the statement.
  const char* bad[] = {"switch (x) { case 1: a = ; }", "switch (x) { " "case 0: a; case 1: b; case 2: c; case 3: d; "
                                                       "case 4: e; case 5: f; case 6: g; case 7: h; case 8: i; "
                                                       "case 9: j; case 10: k; case 11: l; case 12: m; case 13: n; "
                                                       "case 14: o; case 15: p; case 16: q; case 17: a = ; }",
                       "switch (x) { case 0: a; case 1: switch (y) { case 2: b; case 3: a = ; } }"};
  auto alone = parse_module(bad[0]);
  ASSERT_FALSE(alone.ok());
  ASSERT_TRUE(alone.fatal);
  for (const char* src : bad) {
    auto r = parse_module(src);
    ASSERT_FALSE(r.ok()) << src;
    ASSERT_TRUE(r.fatal) << src;
    EXPECT_EQ(r.fatal->kind().kind(), alone.fatal->kind().kind()) << src;
  }
  // Two defaults: the second is refused wherever it comes.
  auto twice = parse_module("switch (x) { default: a; case 1: b; default: c; }");
  ASSERT_FALSE(twice.ok());
}

}  // namespace
// Braced statement lists end at their `}` and consume it; a list that meets the end of input
// first records the missing `}` (at the last token read) and keeps what it read; the top-level
// list has no `}` of its own, so a stray one is an error there.
TEST(ParserStmtLists, ListEnds) {
  struct Case {
    const char* src;
    bool script;
    const char* summary;
  };
  const Case cases[] = {
      {"{ a; } b;", false, ""},
      {"{ a;", false, "Expected@3-4"},
      {"function f() { a;", false, "Expected@16-17"},
      {"declare global { a;", false, "Expected@18-19"},
      {"if (x) { { a; }", true, "Expected@14-15"},
      {"a; }", false, "!TS1109@3-4"},
      {"a; }", true, "!TS1109@3-4"},
  };
  for (const Case& c : cases) {
    std::vector<Error> errors;
    std::string summary;
    if (c.script) {
      auto r = parse_script(c.src);
      summary = r.error_summary();
      errors = r.errors;
    } else {
      auto r = parse_module(c.src);
      summary = r.error_summary();
      errors = r.errors;
    }
    EXPECT_EQ(summary, c.summary) << c.src;
    if (!errors.empty()) {
      EXPECT_EQ(errors[0].message(), "Expected '}', got '<eof>'") << c.src;
    }
  }
}

}  // namespace zek::parser::testing
