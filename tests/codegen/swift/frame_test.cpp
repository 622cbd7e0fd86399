// The printer frame: names, comments, source-map points, access words, the errors a print
// stops with, and long or deep input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "swift_print_support.h"
#include "tests/support/nested_source.h"
#include "tests/support/run_on_stack.h"

namespace zek::swift_test {
namespace codegen_swift_frame_test {

using namespace zek::ast;

struct Case {
  const char* src;
  const char* want;
};

constexpr size_t kWorkerStack = size_t(2) << 20;

TEST(SwiftFrame, Identifiers) {
  const Case cases[] = {
      // Overloads made by the passes carry a suffix; Swift overloads by signature.
      {"f__overload__2(x);", "f(x)\n"},
      {"x = __overload__1;", "x = \n"},
      {"let a: AnyEquatable = b;", "var a: any Equatable = b\n"},
      {"let a: AnyEquatable__overload__1;", "var a: any Equatable\n"},
      {"caf\xC3\xA9 = 1;", "caf\xC3\xA9 = 1\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  codegen::swift::EmitterConfig ascii;
  ascii.ascii_only = true;
  EXPECT_EQ(swift("caf\xC3\xA9 = '\xC3\xA9';", ascii), "caf\\xe9 = \"\\u{00E9}\"\n");
  // A backslash marked with a NUL is written alone.
  const Printed p = print_module("x;", {}, false, [](Module& m, CommentStore*) {
    m.body[0].as<Stmt>().as<ExprStmt>().expr->as<Ident>().sym = Atom(std::string("a\\\0b", 4));
  });
  EXPECT_EQ(p.text, "a\\b\n");
}

TEST(SwiftFrame, Comments) {
  const Case cases[] = {
      {"/* a */ x = 1;", "/* a */ x = 1\n"},
      {"// a\nx = 1;", "// a\nx = 1\n"},
      {"x = 1; // after\ny = 2;", "x = 1 // after\ny = 2\n"},
      {"function f() {\n  // inside\n  g();\n}", "func f() {\n    // inside\n    g()\n}\n"},
      {"class A {\n  // member\n  x = 1;\n}", "class A {\n    // member\n    var x = 1\n}\n"},
      {"f(a /* x */, b);", "f(a /* x */ , b)\n"},
      // Calls nested through their first arguments keep each argument's comments.
      {"f(/* a */ g(h(x), y /* c */), z /* e */);", "f(/* a */ g(h(x), y /* c */ ), z /* e */ )\n"},
      {"f(g(h(x), /* a */ y), z);", "f(g(h(x), /* a */ y), z)\n"},
      // A comment before a call's closing parenthesis, after a call's or an empty list: the
      // source keeps it for that parenthesis.
      {"f(g(x) /* c */);", "f(g(x) /* c */ )\n"},
      {"f(y, g(h(x)) /* c */);", "f(y, g(h(x)) /* c */ )\n"},
      {"f(g(h(x) /* c */), 1);", "f(g(h(x) /* c */ ), 1)\n"},
      {"a.m(x).n(g(x) /* c */);", "a.m(x).n(g(x) /* c */ )\n"},
      {"f(new C(g(x) /* c */) /* d */);", "f(C(g(x) /* c */ ) /* d */ )\n"},
      {"f(x, /* c */);", "f(x /* c */ )\n"},
      {"f(/* c */);", "f(/* c */ )\n"},
      {"f(x,\n  // c\n);", "f(x // c\n)\n"},
      // One before the comma after such an argument is the comma's.
      {"f(g(x) /* c */, y);", "f(g(x) /* c */ , y)\n"},
      {"f(g(h(x)) /* c */ /* d */, [1] /* e */, z);", "f(g(h(x)) /* c */ /* d */ , [\n    1\n] /* e */ , z)\n"},
      {"f(g(x)\n  // c\n  , y);", "f(g(x) // c\n, y)\n"},
      {"function g() {\n  /* only */\n}", "func g() {\n/* only */ }\n"},
      {"export const a = 1; // t\n/* u */ export const b = 2;", "var a = 1 // t\n/* u */ var b = 2\n"},
      // An empty object with a comment inside takes the lines of an object with entries.
      {"x = {\n  // c\n};", "x = ZEKJSONObject([\n // c\n:])\n"},
      // Swift's block comments nest: a "/*" inside one, or a last "/" that the closing "*/"
      // would join, is split so that the comment ends where the source's did.
      {"/* a /* b */ x = 1;", "/* a / * b */ x = 1\n"},
      {"/* x /*/ x = 1;", "/* x / */ x = 1\n"},
      {"x = 1; // a /* b", "x = 1 // a /* b\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// A line comment inside an expression ends its line only where Swift reads the next line as
// going on with the expression (before a binary operator, which stands between blanks, or `.`;
// after an operator); a call's `(` or a subscript's `[` on the next line would stand alone, so
// the comment is written as a block comment whose text cannot end it early.
TEST(SwiftFrame, LineCommentsInsideExpressions) {
  const Case cases[] = {
      {"x = f // c\n(y);", "x = f /* c */ (y)\n"},
      {"x = a // c\n[0];", "x = a /* c */ [0]\n"},
      {"x = a! // c\n.b;", "x = a! // c\n.b\n"},
      {"x = f // a */ b /* c /\n(y);", "x = f /* a * / b / * c / */ (y)\n"},
      {"x = a // c\n+ b;", "x = a // c\n + b\n"},
      {"x = a // c\n.b;", "x = a // c\n.b\n"},
      {"x = a + // c\nb;", "x = a + // c\nb\n"},
      {"x = a + b; // c\nf();", "x = a + b // c\nf()\n"},
      {"x = a * // c\n(b);", "x = a * // c\n(b)\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// A block comment after a closing bracket is held at the token after it (an operator, the `?`
// or `:` of a conditional, a closing bracket, a comma), where no node starts: it is printed
// there. So is one on the line of a block's or a closure's "{".
TEST(SwiftFrame, CommentsAfterClosingBrackets) {
  const Case cases[] = {
      {"x = f(a) /* c */ + b;", "x = f(a) /* c */  + b\n"},
      {"x = g[a] /* c */ * (b) /* d */ - 1;", "x = g[a] /* c */  * (b) /* d */  - 1\n"},
      {"x = f(a) /* c */ ? g(b) /* d */ : e;", "x = f(a) /* c */  ? g(b) /* d */  : e\n"},
      {"x = (f(a) /* c */);", "x = (f(a) /* c */ )\n"},
      {"f(a, // c\nb);", "f(a // c\n, b)\n"},
      // Swift's `?` takes no blank before it: the comment follows the link.
      {"x = f(a) /* c */?.b;", "x = f(a)?.b /* c */ \n"},
      {"x = [g[a] /* c */, (b) /* d */];", "x = [\n    g[a] /* c */ ,\n    (b) /* d */ \n]\n"},
      {"x = {k: f(a) /* c */, j: 1};", "x = ZEKJSONObject([\n    \"k\": f(a) /* c */ ,\n    \"j\": 1 as NSNumber\n])\n"},
      {"function f() { /* c */ g(); }", "func f() { /* c */ \n    g()\n}\n"},
      {"x = () => { // c\n  g();\n};", "x = { () -> Void in // c\n    g()\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// A comment after a call's or a construction's `(` (an optional call's too), after a switch's
// `{` (on its line), or after an if's `)` or its `else`, is held at that token, where no node starts: it is printed there. Swift's prefix operators must
// touch their operand: the comments after one are printed before it.
TEST(SwiftFrame, CommentsAfterOpenings) {
  const Case cases[] = {
      {"f(// c\nx);", "f( // c\nx)\n"},
      {"h(// c\n);", "h( // c\n)\n"},
      {"h(/* c */);", "h(/* c */ )\n"},
      {"a.m(// c\nx).n(/* d */);", "a.m( // c\nx).n(/* d */ )\n"},
      {"new A(// c\nx);", "A( // c\nx)\n"},
      {"new A(/* c */);", "A(/* c */ )\n"},
      {"y = ! // c\nx;", "y =  // c\n!x\n"},
      {"y = -/* c */x;", "y = /* c */ -x\n"},
      {"switch (x) { // c\ncase 1: f(); }", "switch(x){ // c\n    case 1:\n        f()\n        fallthrough\n}\n"},
      {"switch (x) { /* c */ case 1: f(); }", "switch(x){ /* c */ \n    case 1:\n        f()\n        fallthrough\n}\n"},
      {"let o = { // c\na: 1 };", "var o = ZEKJSONObject([ // c\n    \"a\": 1 as NSNumber\n])\n"},
      {"switch (x) { // c\n}", "switch(x){ // c\n}\n"},
      {"if (a) // c\n{ f(); } else // d\n{ g(); }", "if (a) // c\n{\n    f()\n} else // d\n{\n    g()\n}\n"},
      {"if (a) /* c */ { f(); } else /* d */ if (b) { g(); }", "if (a) /* c */ {\n    f()\n} else /* d */ if (b) {\n    g()\n}\n"},
      {"x?.(// c\na);", "x?( // c\na)\n"},
      {"x?.(/* c */);", "x?(/* c */ )\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// Swift's postfix `?` and `!` must touch their operand: the comments before one, after a name
// or a bracket, and those around a run of them, are printed after the run, in their order.
TEST(SwiftFrame, CommentsBeforePostfixLinks) {
  const Case cases[] = {
      {"x = a /* c */?.b;", "x = a?.b /* c */ \n"},
      {"x = a /* c */!;", "x = a! /* c */ \n"},
      {"x = a.b /* c */?.d;", "x = a.b?.d /* c */ \n"},
      {"x = a /* c */?.(1);", "x = a?(1) /* c */ \n"},
      {"x = a /* c */?.[1];", "x = a?[1] /* c */ \n"},
      {"x = f() /* c */!;", "x = f()! /* c */ \n"},
      {"x = f(a) /* c */!.b;", "x = f(a)! /* c */ .b\n"},
      {"x = new A() /* c */!;", "x = A()! /* c */ \n"},
      {"x = a /* c */ /* d */?.b /* e */!;", "x = a?.b! /* c */  /* d */  /* e */ \n"},
      {"x = a // c\n?.b + 1;", "x = a?.b // c\n + 1\n"},
      {"g(a /* c */!);", "g(a! /* c */ )\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftFrame, SourceMapPointsLandOnTheirTokens) {
  const Printed p = print_module(
      "function f(a: number) {\n  return a + g(b);\n}\nconst x = [1, 2];\nclass A {\n  m() { this.y = 'q'; }\n}\n");
  ASSERT_EQ(p.text,
            "func f(_ a: NSNumber) {\n    return a + g(b)\n}\nvar x = [\n    1,\n    2\n]\nclass A {\n    func m() {\n"
            "        self.y = \"q\"\n    }\n}\n");
  EXPECT_EQ(points_of(p, {"function", "a:", "return", "+", "g(", "b)", "const", "x =", "[1", "1,", "2]", "class",
                          "m()", "this", "'q'"}),
            "function@0:0 a:@0:7 return@1:4 +@1:13 g(@1:15 b)@1:17 const@3:0 x =@3:4 [1@3:8 1,@4:4 2]@5:4 class@7:0 "
            "m()@8:4 this@9:8 'q'@9:17 ");
  // Each (position, output offset) pair is recorded once.
  for (size_t i = 1; i < p.entries.size(); ++i) EXPECT_FALSE(p.entries[i] == p.entries[i - 1]);
}

// Points inside a multi-line string stand on the string's lines, whatever the indentation.
TEST(SwiftFrame, SourceMapPointsOfTemplates) {
  const Printed p = print_module("function f() {\n  return `a${b}c`;\n}\n");
  ASSERT_EQ(p.text, "func f() {\n    return \"\"\"\na\\(b)c\n\"\"\"\n}\n");
  EXPECT_EQ(points_of(p, {"return", "`a", "a$", "b}", "c`"}), "return@1:4 `a@1:11 a$@2:0 b}@2:3 c`@2:5 ");
}

// In plugin mode every declaration and member without an access word of its own is public
// where it stands at the top of the module, whatever the members printed before it hold.
TEST(SwiftFrame, PluginAccessWords) {
  const Case cases[] = {
      {"class A {\n  m() { f(); }\n  x = 1;\n  n = () => 1;\n  y = 2;\n}",
       "public class A {\n    public func m() {\n        f()\n    }\n    public var x = 1\n    public var n = { () in\n        1\n    }"
       "\n    public var y = 2\n}\n"},
      {"function f() { let a = 1; class B { x = 1; } }\nlet b = 2;",
       "public func f() {\n    var a = 1\n    class B {\n        var x = 1\n    }\n}\npublic var b = 2\n"},
      {"class A { private x = 1; protected y = 2; public z = 3; constructor(public a: number, b: number) {} }",
       "public class A {\n    private var x = 1\n    internal var y = 2\n    public var z = 3\n    public init(public a: "
       "NSNumber, _ b: NSNumber){}\n}\n"},
      {"type T = U;\ninterface P {}\nenum E { A }", "public typealias T = U\npublic protocol P {\n}\nenum E : ZEKEnumInt {\n    case A\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src, plugin_config()), c.want) << c.src;
  // Without the plugin switch no access word is added.
  EXPECT_EQ(swift("class A { x = 1; }\nlet b = 2;"), "class A {\n    var x = 1\n}\nvar b = 2\n");
}

// A print that cannot go on stops with an error naming the construct and its place.
TEST(SwiftFrame, Refusals) {
  const Case cases[] = {
      {"enum E { A = 1, B = 'b' }",
       "error: the enum E mixes number and string values (members A and B); a Swift enum has one raw type (at "
       "input.ts:1:1)"},
      {"enum E {\n  A,\n  B = 'b',\n}",
       "error: the enum E mixes number and string values (members A and B); a Swift enum has one raw type (at "
       "input.ts:1:1)"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  // `export d from 'm'`, the default of another module under a name: refused with its place.
  const Printed p = print_module("x = 1;\nexport { a, d } from 'm';", {}, false, [](Module& m, CommentStore*) {
    auto& specs = m.body[1].as<ModuleDecl>().as<NamedExport>().specifiers;
    Ident d = specs[1].as<ExportNamedSpecifier>().orig.as<Ident>();
    specs[1] = ExportSpec(ExportDefaultSpecifier{d});
  });
  EXPECT_EQ(p.text, "error: a re-export from another module cannot be written as Swift (at input.ts:2:1)");
}

TEST(SwiftFrame, LongChainsPrintOnASmallStack) {
  constexpr int kLinks = 20000;
  std::string adds = "x = a";
  for (int i = 0; i < kLinks; ++i) adds += " + a";
  adds += ";";
  std::string calls = "x = a";
  for (int i = 0; i < kLinks; ++i) calls += ".b(c)?.d";
  calls += ";";
  // x = f(f(...f(a, a)..., a), a): calls nested through their first arguments, which the
  // parser reads as nesting, so made from the chain a + a + ... + a.
  std::string firsts = "x = ";
  for (int i = 0; i < kLinks; ++i) firsts += "f(";
  firsts += "a";
  for (int i = 0; i < kLinks; ++i) firsts += ", a)";
  firsts += ";";
  auto calls_of_adds = [](Module& m, CommentStore*) {
    Box<Expr>* at = &m.body[0].as<Stmt>().as<ExprStmt>().expr->as<AssignExpr>().right;
    while ((*at)->is<BinExpr>()) {
      BinExpr& b = (*at)->as<BinExpr>();
      CallExpr c{b.span, CallTarget(Box<Expr>(Ident{SourceSpan(), Atom("f"), false})), {}, std::nullopt};
      c.args.push_back(ExprOrSpread{std::nullopt, std::move(b.left)});
      c.args.push_back(ExprOrSpread{std::nullopt, std::move(b.right)});
      **at = Expr(std::move(c));
      at = &(*at)->as<CallExpr>().args[0].expr;
    }
  };
  // x = o.m(f(...o.m(f(a + a, a) + a, a)..., a) + a, a): operators, calls through their first
  // arguments and calls on a member in turn, as the type tests of `a instanceof A < b
  // instanceof B < ...` nest; made from the chain a + a + ... + a, every link but each third
  // a call of the operands. The text is each link's opening, outside in, the innermost `a`,
  // then each link's end, inside out.
  std::string turns_open, turns_close;
  for (int i = kLinks; i-- > 0;) {
    const int kind = i % 3;
    turns_open += kind == 0 ? "" : kind == 1 ? "f(" : "o.m(";
  }
  for (int i = 0; i < kLinks; ++i) turns_close += i % 3 == 0 ? " + a" : ", a)";
  auto turns_of_adds = [](Module& m, CommentStore*) {
    Box<Expr>* at = &m.body[0].as<Stmt>().as<ExprStmt>().expr->as<AssignExpr>().right;
    for (int level = kLinks - 1; (*at)->is<BinExpr>(); --level) {
      BinExpr& b = (*at)->as<BinExpr>();
      if (level % 3 == 0) {
        at = &b.left;
        continue;
      }
      Expr callee = level % 3 == 1 ? Expr(Ident{SourceSpan(), Atom("f"), false})
                                   : Expr(MemberExpr{SourceSpan(), Box<Expr>(Ident{SourceSpan(), Atom("o"), false}),
                                                     MemberKey(Ident{SourceSpan(), Atom("m"), false})});
      CallExpr c{b.span, CallTarget(Box<Expr>(std::move(callee))), {}, std::nullopt};
      c.args.push_back(ExprOrSpread{std::nullopt, std::move(b.left)});
      c.args.push_back(ExprOrSpread{std::nullopt, std::move(b.right)});
      **at = Expr(std::move(c));
      at = &(*at)->as<CallExpr>().args[0].expr;
    }
  };
  std::string ifs = "function f(x: number) {";
  for (int i = 0; i < kLinks; ++i) {
    if (i) ifs += " else ";
    ifs += "if (x == " + std::to_string(i) + ") { g() }";
  }
  ifs += "}";
  std::string add_text, call_text, first_text, turns_text, turns_commented_text, if_text;
  zek::testing::run_on_stack(kWorkerStack, [&] {
    add_text = swift(adds);
    call_text = swift(calls);
    first_text = print_module(adds, {}, false, calls_of_adds).text;
    turns_text = print_module(adds, {}, false, turns_of_adds).text;
    // A comment after the chain keeps the comment store on through its print.
    turns_commented_text = print_module(adds + " // end", {}, false, turns_of_adds).text;
    if_text = swift(ifs);
  });
  EXPECT_EQ(add_text.size(), adds.size());
  EXPECT_TRUE(add_text.starts_with("x = a + a + a")) << add_text.substr(0, 100);
  EXPECT_EQ(call_text, calls.substr(0, calls.size() - 1) + "\n");
  EXPECT_EQ(first_text, firsts.substr(0, firsts.size() - 1) + "\n");
  EXPECT_EQ(turns_text, "x = " + turns_open + "a" + turns_close + "\n") << turns_text.substr(0, 200);
  EXPECT_EQ(turns_commented_text, "x = " + turns_open + "a" + turns_close + " // end\n")
      << turns_commented_text.substr(0, 200);
  ASSERT_FALSE(if_text.starts_with("error:")) << if_text.substr(0, 200);
  EXPECT_NE(if_text.find("} else if (x == 19999) {\n        g()\n    }\n}\n"), std::string::npos);
}

TEST(SwiftFrame, DeepNestingStopsWithAnError) {
  const struct {
    const char* prefix;
    const char* open;
    const char* mid;
    const char* close;
  } shapes[] = {
      {"x = ", "(", "1", ")"},
      {"x = ", "[", "1", "]"},
      {"x = ", "{a:", "1", "}"},
      {"x = ", "!", "1", ""},
      {"x = ", "a ? b : ", "1", ""},
      {"x = ", "a => ", "1", ""},
      {"x = ", "`${", "1", "}`"},
      {"x = ", "function () { return ", "1", "}"},
      {"x = ", "class { m() { return ", "1", "} }"},
      {"", "{ let v = 1; ", "x();", " }"},
      {"", "if (a) ", "x();", ""},
      {"", "while (a) ", "x();", ""},
      {"", "function f() { ", "x();", " }"},
      {"", "try { ", "x();", " } catch {}"},
      {"let x: ", "Array<", "T", ">"},
      // Calls nest in their arguments (a destructuring target is refused before any depth).
      {"x = ", "f(", "1", ")"},
  };
  for (const auto& s : shapes) {
    std::string text;
    const std::string src = zek::testing::nest(s.prefix, s.open, 1000, s.mid, s.close);
    zek::testing::run_on_stack(kWorkerStack, [&] { text = swift(src); });
    if (text.starts_with("error:")) {
      // The stop names the place where the stack ran short, deep inside the nesting.
      EXPECT_TRUE(zek::testing::stopped_inside(text, "error: too deeply nested to print", src, s.prefix, s.open))
          << s.open << ": " << text;
      continue;
    }
    EXPECT_GT(text.size(), 1000u) << s.open;
  }
}

}  // namespace
}  // namespace zek::swift_test
