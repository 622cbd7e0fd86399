// The printer frame: comments, source-map points, and long chains and lists without deep
// recursion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"
#include "tests/support/run_on_stack.h"

namespace zek::kotlin_test {
namespace codegen_kotlin_frame_test {

using namespace zek::ast;

struct Case {
  const char* src;
  const char* want;
};

TEST(KotlinFrame, Comments) {
  const Case cases[] = {
      {"/* a */ x = 1;", "/* a */ \nx = 1\n"},
      {"// a\nx = 1;", "// a\nx = 1\n"},
      {"x = 1; // after\ny = 2;", "x = 1 // after\ny = 2\n"},
      {"function f() {\n  // inside\n  g();\n}", "fun f() {\n    // inside\n    g()\n}\n"},
      // Kotlin's block comments nest: a "/*" inside one, or a last "/" that the closing "*/"
      // would join, is split so that the comment ends where the source's did.
      {"/* a /* b */ x = 1;", "/* a / * b */ \nx = 1\n"},
      {"/** files: src/** and x/*.ts */ x = 1;", "/** files: src/ ** and x/ *.ts */ \nx = 1\n"},
      {"/* x /*/ x = 1;", "/* x / */ \nx = 1\n"},
      {"/*/ a */ x = 1;", "/*/ a */ \nx = 1\n"},
      {"x = 1; // a /* b", "x = 1 // a /* b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// A block comment inside an expression stays on its line: a break there would end Kotlin's
// statement early (`a` and then `+b` alone) or part a call from its callee. At a statement's
// end it still ends the line, which parts the statement from the next.
TEST(KotlinFrame, BlockCommentsInsideExpressionsKeepTheLine) {
  const Case cases[] = {
      {"let x = a /* a */ + b;", "var x = a /* a */  + b\n"},
      {"let x = a + /* a */ b;", "var x = a + /* a */ b\n"},
      {"let x = a /* a */ - b * c;", "var x = a /* a */  - b * c\n"},
      {"let y = f /* c */ (x);", "var y = f /* c */ (x)\n"},
      {"let y = a /* c */ [0];", "var y = a /* c */ [0]\n"},
      {"let y = a /* q */ .b;", "var y = a /* q */ .b\n"},
      {"let f = () => { g(); /* b */ h(a /* c */ + 1); };", "var f = fun(){\n    g() /* b */ \n    h(a /* c */  + 1)\n}\n"},
      {"let o = class { x = 1 /* c */; y = 2 };", "var o = object {\n    open var x = 1 /* c */ \n    open var y = 2\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// A line comment inside an expression ends its line only where Kotlin reads the next line as
// going on with the expression (after an operator, before `.`, `?.`, `&&` and `||`); before
// any other operator, a call's `(` or an index's `[`, the break would end the statement there,
// so the comment is written as a block comment whose text cannot end it early.
TEST(KotlinFrame, LineCommentsInsideExpressions) {
  const Case cases[] = {
      {"let x = a // c\n+ b;", "var x = a /* c */  + b\n"},
      {"let x = a // c\n- b * d;", "var x = a /* c */  - b * d\n"},
      {"let x = f // c\n(y);", "var x = f /* c */ (y)\n"},
      {"let x = a // c\n[0];", "var x = a /* c */ [0]\n"},
      {"let x = a // c\n== b;", "var x = a /* c */  == b\n"},
      {"let x = a // c\ninstanceof B;", "var x = a /* c */  is B\n"},
      {"let x = f // a */ b /* c /\n(y);", "var x = f /* a * / b / * c / */ (y)\n"},
      {"let x = f //\n(y);", "var x = f /* */ (y)\n"},
      {"let x = a + // c\nb;", "var x = a + // c\nb\n"},
      {"let x = a // c\n.b;", "var x = a // c\n.b\n"},
      {"let x = a // c\n?.b;", "var x = a // c\n?.b\n"},
      {"let x = a // c\n&& b;", "var x = a // c\n && b\n"},
      {"let x = a // c\n|| b;", "var x = a // c\n || b\n"},
      {"let x = a + b; // c\nf();", "var x = a + b // c\nf()\n"},
      {"let x = a * // c\n-b;", "var x = a * // c\n-b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// A block comment after a closing bracket is held at the token after it (an operator, a
// closing bracket, a comma), where no node starts: it is printed there. So is one on the line
// of a block's "{".
TEST(KotlinFrame, CommentsAfterClosingBrackets) {
  const Case cases[] = {
      {"let x = f(a) /* c */ + b;", "var x = f(a) /* c */  + b\n"},
      {"let x = g[a] /* c */ * (b) /* d */ - 1;", "var x = g[a] /* c */  * (b) /* d */  - 1\n"},
      {"let x = (f(a) /* c */);", "var x = (f(a) /* c */ )\n"},
      {"let x = [g[a] /* c */, (b) /* d */];", "var x = _zA(g[a] /* c */ , (b) /* d */ )\n"},
      {"f(g(x) /* c */, y);", "f(g(x) /* c */ , y)\n"},
      {"let x = f(a) /* c */?.b;", "var x = f(a) /* c */ ?.b\n"},
      {"let x = g[a] /* c */!.b;", "var x = g[a] /* c */ !!.b\n"},
      {"f(g(x) /* c */);", "f(g(x) /* c */ )\n"},
      {"f(a, // c\nb);", "f(a // c\n, b)\n"},
      {"let f = () => { /* c */ g(); };", "var f = fun(){ /* c */ \n    g()\n}\n"},
      {"let f = () => { // c\n  g();\n};", "var f = fun(){ // c\n    g()\n}\n"},
      {"function f() { /* c */ g(); }", "fun f() { /* c */ \n    g()\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// A comment after a call's or a construction's `(` (an optional call's too), after a prefix
// operator, after a switch's or an object literal's `{` (on its line), after an if's `)` or its
// `else`, or beside an entry's comma, is held at that token, where no node starts: it is
// printed there.
TEST(KotlinFrame, CommentsAfterOpenings) {
  const Case cases[] = {
      {"f(// c\nx);", "f( // c\nx)\n"},
      {"h(// c\n);", "h( // c\n)\n"},
      {"h(/* c */);", "h( /* c */ )\n"},
      {"a.m(// c\nx).n(/* d */);", "a.m( // c\nx).n( /* d */ )\n"},
      {"new A(// c\nx);", "A( // c\nx)\n"},
      {"new A(/* c */);", "A( /* c */ )\n"},
      {"y = ! // c\nx;", "y = ! // c\nx\n"},
      {"y = -/* c */x;", "y = -/* c */ x\n"},
      {"switch (x) { // c\ncase 1: f(); }", "when (x) { // c\n    1 -> \n        f()\n}\n"},
      {"switch (x) { /* c */ case 1: f(); }", "when (x) { /* c */ \n    1 -> \n        f()\n}\n"},
      {"if (a) // c\n{ f(); } else // d\n{ g(); }", "if (a) // c\n{\n    f()\n} else // d\n{\n    g()\n}\n"},
      {"if (a) /* c */ { f(); } else /* d */ if (b) { g(); }", "if (a) /* c */ \n{\n    f()\n} else /* d */ \nif (b) {\n    g()\n}\n"},
      {"x?.(// c\na);", "x?.invoke( // c\na)\n"},
      {"x?.(/* c */);", "x?.invoke( /* c */ )\n"},
      {"x?.(a /* c */);", "x?.invoke(a /* c */ )\n"},
      {"x = { // c\na: 1, // d\nb: 2 /* e */ };",
       "x = object : ZEKJSONObject() { // c\n    var a: Number = 1 // d\n    var b: Number = 2 /* e */ \n}\n"},
      {"x = { /* c */ };", "x = ZEKJSONObject( /* c */ )\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// Once the store has given up its last comment the printer lets it go: what follows prints as
// a print without comments does, and comments still in the store are never lost.
TEST(KotlinFrame, CommentsBeforeTheStoreEmpties) {
  const Case cases[] = {
      {"// a\nf();\n// b\ng(x.y);", "// a\nf()\n// b\ng(x.y)\n"},
      {"f(); /* a */ g(); // b\nh();", "f() /* a */ \ng() // b\nh()\n"},
      {"function f() {\n  // a\n  g();\n}\n// b\nh();", "fun f() {\n    // a\n    g()\n}\n// b\nh()\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
  // After a comment line as long as its source, the rest's text and points are those of the
  // rest printed alone, moved by its length.
  const char* rests[] = {
      "this.a.b(c, d.e).f[g] = h.i(j)(k);",
      "function f(a: number, b?: string): number {\n  if (a) { return a + 1; } else { g(); }\n  return b.length;\n}",
      "class A {\n  x: number = 1;\n  m(a: string[]): void { this.x = a.length; }\n}",
      "const o = { a: 1, b: [1, 2], c: `t${x}` };\nlet s = o.a > 0 ? 'y' : \"n\";",
  };
  const std::string head = "// head\n";
  for (const char* rest : rests) {
    const Printed alone = print_module(rest);
    const Printed after = print_module(head + rest);
    EXPECT_EQ(after.text, head + alone.text) << rest;
    std::vector<SourceMapEntry> moved;
    for (const auto& e : after.entries)
      if (e.pos >= after.start + head.size())
        moved.push_back(SourceMapEntry{e.pos - uint32_t(head.size()), e.offset - uint32_t(head.size())});
    EXPECT_TRUE(moved == alone.entries) << rest;
  }
}

// The output line and column each source offset of `needles` landed at.
std::string points_of(const Printed& p, std::initializer_list<const char*> needles) {
  std::string out;
  for (const char* n : needles) {
    size_t off = p.source.find(n);
    uint32_t pos = p.start + static_cast<uint32_t>(off);
    out += n;
    out += "@";
    bool found = false;
    for (const auto& e : resolve_source_map_places(p.text, p.entries)) {
      if (e.pos == pos) {
        out += std::to_string(e.line) + ":" + std::to_string(e.column);
        found = true;
        break;
      }
    }
    if (!found) out += "none";
    out += " ";
  }
  return out;
}

// A statement, class member or module item whose span holds no comment prints as a print
// without comments does; comments right at the ends of such spans and in their neighbours
// are all printed, in their places.
TEST(KotlinFrame, CommentsAroundNodesThatHoldNone) {
  const Case cases[] = {
      {"f();\n// a\ng(x.y);\nh(1, 2);", "f()\n// a\ng(x.y)\nh(1, 2)\n"},
      {"class A {\n  x = 1;\n  // b\n  m() { return 1; }\n  n() { /* c */ return 2; }\n  k() { return 3; } // d\n  j() { return 4; }\n}",
       "open class A {\n    open var x = 1\n    // b\n    open fun m() {\n        return 1\n    }\n    open fun n() { /* c */ \n        return 2\n    }\n    open fun k() {\n        return 3\n    }\n    open fun j() {\n        return 4\n    }\n}\n"},
      {"function f() {\n  if (a) {\n    g();\n  }\n  h(/* e */);\n  i(a.b /* f */);\n  j();\n}", "fun f() {\n    if (a) {\n        g()\n    }\n    h( /* e */ )\n    i(a.b /* f */ )\n    j()\n}\n"},
      {"export const a = 1;\n/* f */ export function g() {}\nexport const b = 2; // g\nexport const c = 3;", "val a = 1\n/* f */ \nfun g() {}\nval b = 2 // g\nval c = 3\n"},
      {"a = 1; // t\nb = 2;\nc = 3 /* u */;\nd = 4;", "a = 1 // t\nb = 2\nc = 3 /* u */ \nd = 4\n"},
      {"function f() {\n  g();\n}\n// h\n", "fun f() {\n    g()\n}\n // h\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

TEST(KotlinFrame, SourceMapPointsLandOnTheirTokens) {
  auto p = print_module("function f(a: number) {\n  return a + g(b);\n}\nconst x = [1, 2];\n");
  ASSERT_EQ(p.text, "fun f(a: Number) {\n    return a + g(b)\n}\nval x = _zA(1, 2)\n");
  EXPECT_EQ(points_of(p, {"function", "a:", "return", "+", "g(", "b)", "const", "x =", "[1", "2]"}),
            "function@0:0 a:@0:6 return@1:4 +@1:13 g(@1:15 b)@1:17 const@3:0 x =@3:4 [1@3:8 2]@3:15 ");
  // Each (position, output offset) pair is recorded once.
  for (size_t i = 1; i < p.entries.size(); ++i) EXPECT_FALSE(p.entries[i] == p.entries[i - 1]);
}

TEST(KotlinFrame, SourceMapPointsOfClassesAndWhen) {
  auto p = print_module("class A {\n  m() {}\n}\nswitch (x) {\n  case 1: f();\n}\n");
  ASSERT_EQ(p.text, "open class A {\n    open fun m() {}\n}\nwhen (x) {\n    1 -> \n        f()\n}\n");
  EXPECT_EQ(points_of(p, {"class", "m()", "switch", "case", "f()"}), "class@0:0 m()@1:4 switch@3:0 case@4:4 f()@5:8 ");
}

TEST(KotlinFrame, SourceMapPointsOfElse) {
  auto p = print_module("if (a) {\n  f();\n} else {\n  g();\n}\n");
  ASSERT_EQ(p.text, "if (a) {\n    f()\n} else {\n    g()\n}\n");
  // "else" leads to the start of its branch; the end of the branch (which is the end of the
  // if) is recorded after the branch only, never right after "else".
  EXPECT_EQ(points_of(p, {"if", "f()", "{\n  g", "g()"}), "if@0:0 f()@1:4 {\n  g@2:2 g()@3:4 ");
  const uint32_t end = p.start + static_cast<uint32_t>(p.source.rfind('}') + 1);
  for (const auto& e : resolve_source_map_places(p.text, p.entries))
    if (e.pos == end) {
      EXPECT_EQ(e.line, 4u) << "the end of the else branch recorded at " << e.line << ":" << e.column;
    }
}

// A left-nested chain of `n` additions of x, built directly (a parser test of its own covers
// reading such chains).
Expr chain(size_t n) {
  Expr e = Ident{SourceSpan(), Atom("x"), false};
  for (size_t i = 1; i < n; ++i) {
    BinExpr b;
    b.op = BinaryOperator::Add;
    b.left = Box<Expr>(std::move(e));
    b.right = Box<Expr>(Expr(Ident{SourceSpan(), Atom("x"), false}));
    e = Expr(std::move(b));
  }
  return e;
}

TEST(KotlinFrame, LongChainsAndListsTakeNoStack) {
  // On a worker-sized stack: 100,000 operands and 100,000 statements print in loops.
  testing::run_on_stack(size_t(256) << 10, [] {
    Module m;
    ExprStmt es;
    es.expr = Box<Expr>(chain(100000));
    m.body.push_back(ModuleItem(Stmt(std::move(es))));
    for (int i = 0; i < 100000; ++i) {
      ExprStmt s;
      s.expr = Box<Expr>(Expr(Ident{SourceSpan(), Atom("y"), false}));
      m.body.push_back(ModuleItem(Stmt(std::move(s))));
    }
    std::string out;
    codegen::kotlin::KotlinEmitter e(std::make_unique<codegen::BasicTextWriter>(out, nullptr, codegen::WriterDialect::Kotlin),
                                     nullptr, nullptr);
    auto r = e.emit_module_body(m);
    EXPECT_TRUE(r.has_value());
    std::string first_line = out.substr(0, out.find('\n'));
    EXPECT_EQ(first_line.size(), 100000 + 99999 * 3);
    EXPECT_TRUE(first_line.starts_with("x + x + x"));
    EXPECT_EQ(out.size(), first_line.size() + 1 + 100000 * 2);
    // The tree is dropped here too, on the same stack.
  });
}

// x.a().a()... with `n` calls, built directly.
Expr call_chain(size_t n) {
  Expr e = Ident{SourceSpan(), Atom("x"), false};
  for (size_t i = 0; i < n; ++i) {
    MemberExpr m;
    m.obj = Box<Expr>(std::move(e));
    m.prop = MemberKey(Ident{SourceSpan(), Atom("a"), false});
    CallExpr c;
    c.callee = CallTarget(Box<Expr>(Expr(std::move(m))));
    e = Expr(std::move(c));
  }
  return e;
}

TEST(KotlinFrame, LongAccessChainsTakeNoStack) {
  EXPECT_EQ(kotlin("x = a.b(1).c[d].e<T>(f)(g);"), "x = a.b(1).c[d].e<T>(f)(g)\n");
  testing::run_on_stack(size_t(256) << 10, [] {
    Module m;
    ExprStmt es;
    es.expr = Box<Expr>(call_chain(100000));
    m.body.push_back(ModuleItem(Stmt(std::move(es))));
    std::string out;
    codegen::kotlin::KotlinEmitter e(std::make_unique<codegen::BasicTextWriter>(out, nullptr, codegen::WriterDialect::Kotlin),
                                     nullptr, nullptr);
    EXPECT_TRUE(e.emit_module_body(m).has_value());
    EXPECT_EQ(out.size(), 1 + 100000 * 4 + 1);
    EXPECT_TRUE(out.starts_with("x.a().a()"));
  });
}

// Chains of either side of the length the printer keeps its links for on the stack print as
// they stand, each name's start point at its place: these lines print as their source, so a
// name's source offset is its output offset.
TEST(KotlinFrame, ChainsOfAnyLengthKeepTheirNamesPoints) {
  const char* const rows[] = {
      "a.b.c.d.e.f.g",
      "a.b.c.d.e.f.g.h",
      "a.b.c.d.e.f.g.h.i",
      "a.b.c.d.e.f.g.h.i.j",
      "a.b(1).c(2).d(3).e(4)",
      "a.b(1).c(2).d(3).e(4).f(5)",
      "x = this.b(c.d.e.f.g.h.i.j(k)).l.m.n.o.p.q(r.s)",
      "f(a.b.c.d.e.f.g.h.i.j, k.l)",
  };
  for (const char* row : rows) {
    const std::string src = std::string(row) + ";";
    const Printed p = print_module(src);
    ASSERT_EQ(p.text, std::string(row) + "\n") << row;
    for (size_t i = 0; row[i] != 0; ++i) {
      const bool name_start = std::isalpha(static_cast<unsigned char>(row[i])) &&
                              (i == 0 || !std::isalpha(static_cast<unsigned char>(row[i - 1])));
      if (!name_start) continue;
      const uint32_t pos = p.start + static_cast<uint32_t>(i);
      EXPECT_TRUE(std::ranges::any_of(p.entries, [&](const SourceMapEntry& e) { return e.pos == pos && e.offset == i; }))
          << row << ": no point for the name at " << i;
    }
  }
}

TEST(KotlinFrame, WriterDialectSpellsBitwiseOperatorsAsWords) {
  EXPECT_EQ(kotlin("x = a & b | c ^ d << 1 >> 2 >>> 3;"), "x = a and b or (c xor (d shl 1 shr 2 ushr 3))\n");
}

// The emitter's way to the writer tells the operators Kotlin spells as words on its own: every
// operator text (and a few near ones) must give the text and points the Kotlin writer gives.
// A list's comma carries the points of the element before it (its start at the comma, its
// end after it), then a blank: in arguments, parameters and type arguments, after an element
// that ends a line, and minified (no blank).
TEST(KotlinFrame, CommasCarryThePointsOfTheElementBefore) {
  struct Row {
    const char* src;
    bool minify;
    const char* want;
    // The source offsets of each comma's element (start, end).
    std::vector<std::pair<uint32_t, uint32_t>> elements;
  };
  const Row rows[] = {
      {"f(a, bb, ccc);", false, "f(a, bb, ccc)\n", {{2, 3}, {5, 7}}},
      {"f(a, bb, ccc);", true, "f(a,bb,ccc)", {{2, 3}, {5, 7}}},
      {"let m: M<string, number, any>;", false, "var m: M<String, Number, Any>\n", {{9, 15}, {17, 23}}},
      {"function g(a: number, b: string) {}", false, "fun g(a: Number, b: String) {}\n", {{11, 20}}},
      {"f(() => { g(); }, 1);", false, "f(fun(){\n    g()\n}\n, 1)\n", {{2, 16}}},
  };
  for (const Row& r : rows) {
    codegen::kotlin::EmitterConfig config;
    config.minify = r.minify;
    const Printed p = print_module(r.src, config);
    ASSERT_EQ(p.text, r.want) << r.src;
    size_t at = 0;
    for (const auto& [lo, hi] : r.elements) {
      at = p.text.find(',', at);
      ASSERT_NE(at, std::string::npos) << r.src;
      const auto has = [&](uint32_t pos, size_t offset) {
        return std::ranges::any_of(p.entries,
                                   [&](const SourceMapEntry& e) { return e.pos == p.start + pos && e.offset == offset; });
      };
      EXPECT_TRUE(has(lo, at)) << r.src << " comma at " << at;
      EXPECT_TRUE(has(hi, at + 1)) << r.src << " comma at " << at;
      ++at;
    }
  }
}

TEST(KotlinFrame, EveryOperatorIsWrittenAsTheKotlinWriterWritesIt) {
  std::vector<std::string_view> texts = {"", "<<<", "<>", "><", ">>>>", "&|", "^^", "<<=>"};
  for (auto t : kBinaryOperatorTexts) texts.push_back(t);
  for (auto t : kAssignOperatorTexts) texts.push_back(t);
  for (auto t : kUnaryOperatorTexts) texts.push_back(t);
  for (auto t : kUpdateOperatorTexts) texts.push_back(t);
  const SourceSpan span(SourcePos(5), SourcePos(9));
  for (std::string_view text : texts) {
    for (bool with_span : {false, true}) {
      const codegen::OptSpan s = with_span ? codegen::OptSpan(span) : std::nullopt;
      std::string want, got;
      std::vector<SourceMapEntry> want_points, got_points;
      {
        codegen::BasicTextWriter w(want, &want_points, codegen::WriterDialect::Kotlin);
        ASSERT_TRUE(w.write_text("a ").has_value());
        ASSERT_TRUE(w.write_operator(text, s).has_value());
      }
      {
        codegen::BasicTextWriter w(got, &got_points, codegen::WriterDialect::Kotlin);
        codegen::BasicTextWriter::Run run(w);
        codegen::kotlin::KotlinWriterRef ref(&w);
        ref.write_text("a ");
        ref.write_operator(text, s);
      }
      EXPECT_EQ(got, want) << text;
      ASSERT_EQ(got_points.size(), want_points.size()) << text;
      for (size_t i = 0; i < got_points.size(); ++i) {
        EXPECT_EQ(got_points[i].pos, want_points[i].pos) << text;
        EXPECT_EQ(got_points[i].offset, want_points[i].offset) << text;
      }
    }
  }
}

}  // namespace
}  // namespace zek::kotlin_test
