// Expressions with the printer's own rewrites, object literals, literals and JSX.
#include <gtest/gtest.h>

#include "swift_print_support.h"

namespace zek::swift_test {
namespace codegen_swift_expressions_test {

using namespace zek::ast;

struct Case {
  const char* src;
  const char* want;
};

TEST(SwiftExpressions, Rewrites) {
  const Case cases[] = {
      {"this.x = 1", "self.x = 1"},
      {"void 0", "()"},
      {"void f()", "_ = f()"},
      {"delete a.b", "delete a.b"},
      {"typeof x", "ZEKiOS.typeof(x)"},
      {"typeof (x)", "ZEKiOS.typeof(x)"},
      // nil's and ()'s typeof would be a null's and an object's: the source's answer is written.
      {"typeof undefined", "\"undefined\""},
      {"typeof (undefined)", "\"undefined\""},
      {"typeof void 0", "\"undefined\""},
      {"typeof null", "ZEKiOS.typeof(nil)"},
      {"a instanceof B", "a is B"},
      {"k in o", "k in o"},
      // `new Foo` constructs: a bare `Foo` in Swift names the type.
      {"new Foo", "Foo()"},
      {"(new Foo).x", "(Foo()).x"},
      {"new Foo(1)", "Foo(1)"},
      {"new Foo<T>(1)", "Foo<T>(1)"},
      {"new Foo().bar", "Foo().bar"},
      {"new Foo.Bar()", "Foo.Bar()"},
      {"foo<T>(1)", "foo(1)"},
      {"super.m()", "super.m()"},
      {"super['k']", "super[\"k\"]"},
      {"x as T", "x as! T"},
      {"null as T", "nil as T"},
      {"GENERIC_TYPE_SELF as T[]", "[T].self"},
      {"x as const", "x"},
      {"x!", "x!"},
      {"x satisfies T", "x"},
      {"<T>x", "x as! T"},
      {"f<T>", "f<T>"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
  EXPECT_EQ(swift_expr("foo<T>(1)", pure_swift_config()), "foo<T>(1)");
  // An optional cast.
  const Printed p = print_module("x as T;", {}, false, [](Module& m, CommentStore*) {
    m.body[0].as<Stmt>().as<ExprStmt>().expr->as<TsAsExpr>().optional = true;
  });
  EXPECT_EQ(p.text, "x as? T\n");
  const Printed sup = print_module("class A extends B { constructor(a, b) { super(a, b); } }");
  EXPECT_EQ(sup.text, "class A : B {\n    init(_ a: Any, _ b: Any){\n        super.init(a, b)\n    }\n}\n");
}

TEST(SwiftExpressions, ZekIosCalls) {
  const Case cases[] = {
      {"ZEKiOS.try(f(), '?')", "try? f()"},
      {"ZEKiOS.try(f(), '!')", "try! f()"},
      {"ZEKiOS.try(f(), 'x')", "try f()"},
      {"ZEKiOS.try(f())", "try f()"},
      {"ZEKiOS.try()", "try "},
      {"ZEKiOS.await(p)", "await p"},
      {"ZEKiOS.getPointer(v)", "&v"},
      {"ZEKiOS.argumentLabel(label, v)", "label: v"},
      {"ZEKiOS.argumentLabel(v)", ""},
      {"f(ZEKiOS.argumentLabel(a, 1), ZEKiOS.argumentLabel(b, 2))", "f(a: 1, b: 2)"},
      {"ZEKiOS.try(f()).g()", "try f().g()"},
      {"ZEKiOS.other(x)", "ZEKiOS.other(x)"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
}

TEST(SwiftExpressions, Chains) {
  const Case cases[] = {
      {"a?.b", "a?.b"},
      {"a?.b.c", "a?.b.c"},
      {"a?.[i]", "a?[i]"},
      {"f?.(x)", "f?(x)"},
      {"a?.b?.()", "a?.b?()"},
      {"a.b(1).c[d].e(f)(g)", "a.b(1).c[d].e(f)(g)"},
      {"this.#p", "self.#p"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
}

// A Swift class has no subscript by member name: `this` with a string key that is an identifier
// reads, writes or calls the member it names (a reserved word in backticks); other keys and
// other objects keep the element access.
TEST(SwiftExpressions, LiteralMembersOfSelf) {
  const Case cases[] = {
      {"this['_v']", "self._v"},
      {"this[\"_v\"] = x", "self._v = x"},
      {"this['n'](1)", "self.n(1)"},
      {"this['a']['b']", "self.a[\"b\"]"},
      {"this['func'] + this['init']", "self.`func` + self.init"},
      {"this['a-b']", "self[\"a-b\"]"},
      {"this['1a']", "self[\"1a\"]"},
      {"this[k]", "self[k]"},
      {"this[1]", "self[1]"},
      {"o['k']", "o[\"k\"]"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
}

TEST(SwiftExpressions, Operators) {
  const Case cases[] = {
      // Swift reads a run of operator characters as one operator: a prefix operator before
      // an operand that starts with one keeps it apart in parentheses.
      {"- -x", "-(-x)"},
      {"-(-x)", "-(-x)"},
      {"+ +x", "+(+x)"},
      {"- --x", "-(--x)"},
      {"!!a", "!(!a)"},
      {"!-a", "!(-a)"},
      {"-!a", "-(!a)"},
      {"~~a", "~(~a)"},
      {"!-a.b!", "!(-a.b!)"},
      {"!(!a)", "!(!a)"},
      {"-a.b", "-a.b"},
      {"!a", "!a"},
      {"~a", "~a"},
      {"a - -1", "a - -1"},
      {"x++", "x++"},
      {"--x", "--x"},
      {"a ? b : c", "a ? b : c"},
      {"a, b", "a\nb"},
      {"a ?? b", "a ?? b"},
      {"a & b | c ^ d << 1 >> 2 >>> 3", "a & b | (c ^ (d << 1) >> 2 >>> 3)"},
      {"a === b && c !== d || e ** f", "a === b && c !== d || e ** f"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
  EXPECT_EQ(swift("function* f() { yield x; yield; yield* g; }"), "func* f() {\n    yield x\n    yield\n    yield* g\n}\n");
  EXPECT_EQ(swift("async function f() { await g; }"), "func f() async {\n    await g\n}\n");
  codegen::swift::EmitterConfig minify;
  minify.minify = true;
  const Case minified[] = {
      {"x = a + b;", "x=a+b"},
      {"x = a - -1;", "x=a- -1"},
      {"x = a & b;", "x=a & b"},
      {"x &= b;", "x &= b"},
      {"x = a in b;", "x=a in b"},
      {"x = [a] instanceof B;", "x=[a]is B"},
      {"x = a-- > b;", "x=a-- >b"},
      {"x = void f;", "x=void f"},
  };
  for (const auto& c : minified) EXPECT_EQ(swift(c.src, minify), c.want) << c.src;
}

TEST(SwiftExpressions, ArraysAndTemplates) {
  const Case cases[] = {
      {"[1, 2]", "[\n    1,\n    2\n]"},
      {"[]", "[]"},
      {"[a, ,]", "[\n    a,\n    , \n]"},
      {"[...a, b]", "[\n    ...a,\n    b\n]"},
      {"``", "\"\"\"\n\"\"\""},
      {"`v=${v}`", "\"\"\"\nv=\\(v)\n\"\"\""},
      {"`a\\nb${x}\"q\"`", "\"\"\"\na\\nb\\(x)\\\"q\\\"\n\"\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
  EXPECT_EQ(swift_expr("[1, 2]", pure_swift_config()), "ZEKArray(\n    1,\n    2\n)");
  EXPECT_EQ(swift_expr("[]", pure_swift_config()), "ZEKArray()");
  // A template's lines start in column 0 whatever the indentation around it.
  EXPECT_EQ(swift("function f() { if (a) { g(`x\n${y}`); } }"),
            "func f() {\n    if (a) {\n        g(\"\"\"\nx\\n\\(y)\n\"\"\")\n    }\n}\n");
}

TEST(SwiftExpressions, Literals) {
  const Case cases[] = {
      {"'it\\'s \"q\"'", "\"it's \\\"q\\\"\""},
      {"\"use\\x20strict\"", "\"use strict\""},
      {"\"\\x41\\b\"", "\"A\\u{0008}\""},
      {"null", "nil"},
      {"true", "true"},
      {"false", "false"},
      {"1_000", "1_000"},
      {"0x1F", "0x1F"},
      // Number texts Swift reads otherwise or not at all: a point with no digit on one side, an
      // upper-case base prefix, an integer past Swift's integer literals.
      {".5", "0.5"},
      {"5.", "5.0"},
      {"5.e2", "5.0e2"},
      {"1.5e2", "1.5e2"},
      {"0XFF", "0xFF"},
      {"0B11", "0b11"},
      {"0o17", "0o17"},
      {"9223372036854775807000", "9223372036854776000000.0"},
      {"0xffffffffffffffffff", "4722366482869645000000.0"},
      {"9007199254740993", "9007199254740993"},
      {"1e999", "Infinity"},
      {"-1e999", "-Infinity"},
      {"10n", "10n"},
      {"/ab+c/gi", "/ab+c/gi"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift_expr(c.src), c.want) << c.src;
  // "use strict" written with an escape keeps its written form, in Swift's escapes.
  EXPECT_EQ(swift("'use\\x20strict';"), "\"use strict\"\n");
  // Literals made by the passes have no source text: their values decide.
  const Printed p = print_module("x = [a, b, c, d];", {}, false, [](Module& m, CommentStore*) {
    auto& elems = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<AssignExpr>().right->as<ArrayLit>().elems;
    elems[0]->expr = Box<Expr>(Expr(Lit(Str{SourceSpan(), Atom("line\nfeed"), std::nullopt})));
    elems[1]->expr = Box<Expr>(Expr(Lit(Number{SourceSpan(), 0.1, std::nullopt})));
    elems[2]->expr = Box<Expr>(Expr(Lit(Number{SourceSpan(), 3, std::nullopt})));
    elems[3]->expr = Box<Expr>(Expr(Lit(BigInt{SourceSpan(), Box<BigIntValue>(BigIntValue::from_u64(5)), std::nullopt})));
  });
  EXPECT_EQ(p.text, "x = [\n    \"line\\nfeed\",\n    0.1,\n    3,\n    5n\n]\n");
}

TEST(SwiftObjects, ObjectLiterals) {
  const Case cases[] = {
      {"x = {};", "x = ZEKJSONObject([:])\n"},
      {"y = { a: 1, b: 's' };", "y = ZEKJSONObject([\n    \"a\": 1 as NSNumber,\n    \"b\": \"s\"\n])\n"},
      {"z = { a: [1, 2], b: [1, , 2], c: -1, d: 1 + 2, e: 1 < 2 };",
       "z = ZEKJSONObject([\n    \"a\": [\n        1,\n        2\n    ] as [NSNumber],\n    \"b\": [\n        1,\n        ,\n        2\n    ],\n    "
       "\"c\": -1 as NSNumber,\n    \"d\": 1 + 2 as NSNumber,\n    \"e\": 1 < 2\n])\n"},
      {"z = { 's': 1, [k]: 2, 3: 4, 5n: 6 };",
       "z = ZEKJSONObject([\n    \"s\": 1 as NSNumber,\n    k: 2 as NSNumber,\n    \"3\": 4 as NSNumber,\n    \"5n\": 6 as NSNumber\n])\n"},
      {"w = { a, ...b, m(a) {} };", "w = ZEKJSONObject([\n    a,\n    ...b,\n    m (_ a: Any) {}\n])\n"},
      {"w = { get g() { return 1; }, set s(v) {} };",
       "w = ZEKJSONObject([\n    get g () {\n        return 1\n    }\n    ,\n    set s (v){}\n])\n"},
      {"x = { __$originalPosition: p };", "x = ZEKJSONObject([\n:], p)\n"},
      {"y = { a: 1, __$originalPosition: p };", "y = ZEKJSONObject([\n    \"a\": 1 as NSNumber\n], p)\n"},
      // Every object inside a decorator's object argument takes the labelled form.
      {"@Name({ a: 1, b: { c: 2 } }) class A {}", "@Name( a = 1, b =  c = 2  )\nclass A {\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  EXPECT_EQ(swift("x = { a: [1, 2] };", pure_swift_config()),
            "x = ZEKJSONObject([\n    \"a\": ZEKArray(\n        1,\n        2\n    ) as ZEKArray<NSNumber>\n])\n");
}

TEST(SwiftJsx, Elements) {
  const Case cases[] = {
      {"x = <a b=\"c\" {...d}>t{e}</a>;", "x = <a b=\"c\" {...d}>t{e}</a>\n"},
      {"y = <a/>;", "y = <a/>\n"},
      {"y = <a />;", "y = <a/>\n"},
      {"z = <a b />;", "z = <a b/>\n"},
      {"q = <></>;", "q = <></>\n"},
      {"r = <A.B.C></A.B.C>;", "r = <A.B.C></A.B.C>\n"},
      {"s = <n:a n:b='1'/>;", "s = <n:a n:b=\"1\"/>\n"},
      {"t = <a>{/* c */}</a>;", "t = <a>{}</a>\n"},
      {"u = <a b={<c/>} d=<e/>>{...f}<>g</></a>;", "u = <a b={<c/>} d=<e/>>{...f}<>g</></a>\n"},
      // Text is written as its value.
      {"v = <a>x &amp; y</a>;", "v = <a>x & y</a>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src, {}, true), c.want) << c.src;
}

}  // namespace
}  // namespace zek::swift_test
