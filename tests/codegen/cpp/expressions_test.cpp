// Expressions: member access through "->", braced arrays, `new` without its keyword,
// lambdas, and the call shapes written as casts and scoped names.
#include <gtest/gtest.h>

#include <cmath>

#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;

// Dropping `new` leaves the blank that followed it, hence the leading space. `as` puts the type
// before the brace only when its operand is an array or object literal, as in `Foo{ ... }`; on
// another operand it is kept as written. `as const`, `!` and `satisfies` vanish and leave the
// operand alone. A hole in an array still takes a line of its own with its comma, so the element
// count is not lost.
TEST(CppExpressions, NewArraysAndAssertions) {
  expect_cases({
      {"new Foo;", " Foo();\n"},
      {"new Foo(1);", " Foo(1);\n"},
      {"new Foo<T>();", " Foo<T>();\n"},
      {"new Foo().x;", " Foo()->x;\n"},
      {"[];", "{};\n"},
      {"[1, 2];", "{\n    1,\n    2\n};\n"},
      {"[a, ...b];", "{\n    a,\n    ...b\n};\n"},
      {"[a, ,];", "{\n    a,\n    , \n};\n"},
      {"[1, 2] as Foo;", "Foo{\n    1,\n    2\n};\n"},
      {"x = { a: 1 } as Foo;", "x = Foo{\n    { a, 1 }\n};\n"},
      {"x as Foo;", "x as Foo;\n"},
      {"x as const;", "x;\n"},
      {"<T>x;", "<T>x;\n"},
      {"x!;", "x;\n"},
      {"f<T>;", "f<T>;\n"},
      {"x satisfies T;", "x;\n"},
      {"f(a + b satisfies T);", "f(a + b);\n"},
      {"[1, 2] as const;", "{\n    1,\n    2\n};\n"},
  });
}

// A plain `.` becomes `->`, but `super.x` and optional chains keep their TypeScript spelling. An
// integer before a member access gets a dot first, so `1 .x` prints as `1.->x`, while `1.5`
// already has one and gains none.
TEST(CppExpressions, MemberAccessAndCalls) {
  expect_cases({
      {"a.b.c;", "a->b->c;\n"},
      {"this.x;", "this->x;\n"},
      {"a[0];", "a[0];\n"},
      {"a.b[c].d();", "a->b[c]->d();\n"},
      {"1 .x;", "1.->x;\n"},
      {"1.5 .x;", "1.5->x;\n"},
      {"class A extends B { m() { super.x; super[k]; } }",
       "class A extends B {\n    m() {\n        super.x;\n        super[k];\n    }\n}\n"},
      {"a?.b;", "a?.b;\n"},
      {"f?.(x);", "f?.(x);\n"},
      {"a?.[0];", "a?.[0];\n"},
      {"f(a, ...b);", "f(a, ...b);\n"},
      {"f<T>(a);", "f<T>(a);\n"},
      {"import('m');", "import(\"m\");\n"},
      {"tag`x${y}`;", "tag`x${y}`;\n"},
  });
}

// A rewrite applies only when the whole shape fits: two type arguments and one argument for
// useSharedDataVFor, three arguments for propertyAccess. Anything else prints as an ordinary call,
// with `ZEKCPP->` in front where it is a member. The second type argument of `as` is appended to
// the type only if it is a string, so " *" gives `Foo *` and the type Bar is ignored.
TEST(CppExpressions, CastsAndScopedNames) {
  expect_cases({
      {"useSharedDataVFor<A, B>(v);", "static_cast<B *>(std::get<A *>(v));\n"},
      {"useSharedDataVFor<A>(v);", "useSharedDataVFor<A>(v);\n"},
      {"useSharedDataVFor<A, B>(v, w);", "useSharedDataVFor<A, B>(v, w);\n"},
      {"useSharedDataRecycleVFor<A, B>(v);", "static_cast<B *>(std::get<A *>(*v->getValue()));\n"},
      {"ZEKCPP.as<Foo>(p);", "static_cast<Foo>(p);\n"},
      {"ZEKCPP.as<Foo, \" *\">(p);", "static_cast<Foo *>(p);\n"},
      {"ZEKCPP.as<Foo, \"&\">(p);", "static_cast<Foo&>(p);\n"},
      {"ZEKCPP.as<Foo, \"\">(p);", "static_cast<Foo>(p);\n"},
      {"ZEKCPP.as<Foo, Bar>(p);", "static_cast<Foo>(p);\n"},
      {"ZEKCPP.propertyAccess(KivCSSUnitType, \"::\", \"PX\");", "KivCSSUnitType::PX;\n"},
      {"ZEKCPP.propertyAccess(E, \"::\");", "ZEKCPP->propertyAccess(E, \"::\");\n"},
      {"ZEKCPP.other(E);", "ZEKCPP->other(E);\n"},
  });
}

// A call whose text would not say what the source asked for stops the print, naming it.
TEST(CppExpressions, RefusedCalls) {
  // `sep` is a name and not a string literal, so its text is unknown when printing.
  const char* access = "x = ZEKCPP.propertyAccess(E, sep, \"M\");";
  Printed p = print_module(access);
  EXPECT_EQ(p.text, "error: ZEKCPP.propertyAccess needs string literals as its second and third arguments");
  // The span starts at the call, four bytes into the snippet, not at the start of the statement.
  EXPECT_EQ(p.error_span.lo.value, pos_of(p, access, "ZEKCPP"));
  // 28 is the length of "error: ZEKCPP.propertyAccess", so only the start of the message is
  // compared.
  EXPECT_EQ(print_module("ZEKCPP.propertyAccess(E, \"::\", m);").text.substr(0, 28), "error: ZEKCPP.propertyAccess");
  // The strings are pasted into the text: only an access operator and a name are taken.
  EXPECT_EQ(print_module("ZEKCPP.propertyAccess(E, \"; evil(); E::\", \"M\");").text,
            "error: ZEKCPP.propertyAccess takes \"::\", \".\" or \"->\" as its second argument, not \"; evil(); E::\"");
  EXPECT_EQ(print_module("ZEKCPP.propertyAccess(E, \"->\", \"M; N\");").text,
            "error: ZEKCPP.propertyAccess takes a name as its third argument, not \"M; N\"");
  // The accepted counterpart: "." is an allowed operator, and underscores and digits may appear in
  // the name.
  EXPECT_EQ(print_module("ZEKCPP.propertyAccess(E, \".\", \"_m2\");").text, "E._m2;\n");

  // Pasted as it stands, this string would close the cast early and add a second call to the
  // output.
  const char* cast = "ZEKCPP.as<Foo, \">(x); evil(\">(p);";
  Printed q = print_module(cast);
  EXPECT_EQ(q.text,
            "error: ZEKCPP.as takes only pointer and reference marks (\"*\", \"&\" and blanks) as its second type "
            "argument, not \">(x); evil(\"");
  // The needle starts at the opening quote, byte 15: here the span names the type argument itself,
  // not the call around it.
  EXPECT_EQ(q.error_span.lo.value, pos_of(q, cast, "\">"));
}

// One emitter printing item after item: a refused call stops only its own item, and
// error_span names the item that last failed, kept over the items that print.
TEST(CppExpressions, ErrorSpanOfTheLastFailedItem) {
  // Items 1 and 3 are refused and the others print, so each failure is followed by a success that
  // must keep its span.
  const char* src = "f(1);\nx = ZEKCPP.propertyAccess(E, sep, \"M\");\ng(2);\nZEKCPP.as<Foo, \"!\">(y);\nh(3);\n";
  const std::vector<Printed> items = print_items(src);
  ASSERT_EQ(items.size(), 5u);
  const Printed& first = items[0];
  EXPECT_EQ(first.text, "f(1);\n");
  // Until something fails the span is the dummy one.
  EXPECT_TRUE(first.error_span.is_dummy());
  EXPECT_EQ(items[1].text.substr(0, 28), "error: ZEKCPP.propertyAccess");
  // Item 2 prints but still shows the span of item 1. `first` serves as the base for all of them,
  // because print_items gives every item the same start.
  for (size_t i : {1, 2}) EXPECT_EQ(items[i].error_span.lo.value, pos_of(first, src, "ZEKCPP")) << i;
  EXPECT_EQ(items[2].text, "g(2);\n");
  EXPECT_EQ(items[3].text.substr(0, 16), "error: ZEKCPP.as");
  // The later failure replaces the earlier span, and item 4 keeps the new one.
  for (size_t i : {3, 4}) EXPECT_EQ(items[i].error_span.lo.value, pos_of(first, src, "\"!\"")) << i;
  EXPECT_EQ(items[4].text, "h(3);\n");
}

TEST(CppExpressions, LambdasAndOperators) {
  expect_cases({
      {"(a) => a;", "[](auto a) { return a; };\n"},
      {"(a) => a + 1;", "[](auto a) { return a + 1; };\n"},
      {"async (a) => a;", "async [](auto a) { return a; };\n"},
      {"(a): R => { return a; };", "[](auto a) -> R* {\n    return a;\n};\n"},
      {"(a: number, b) => {};", "[](number a, auto b){};\n"},
      {"<T>(a: T) => a;", "<T>[](T* a) { return a; };\n"},
      // Inside a function body a lambda captures by value; at namespace scope it has nothing to
      // capture.
      {"function f() { return (a) => a; }", "auto f() {\n    return [=](auto a) { return a; };\n}\n"},
      {"(a) => (b) => a + b;", "[](auto a) { return [=](auto b) { return a + b; }; };\n"},
      {"a === b; a !== b; a == b;", "a == b;\na != b;\na == b;\n"},
      {"a + b * c;", "a + b * c;\n"},
      {"(a + b) * c;", "(a + b) * c;\n"},
      {"a instanceof B && c in d;", "a instanceof B && c in d;\n"},
      {"- -x;", "- -x;\n"},
      {"- --x;", "- --x;\n"},
      {"+ +x;", "+ +x;\n"},
      {"-x + !y + ~z;", "-x + !y + ~z;\n"},
      {"typeof x; void 0; delete a.b;", "typeof x;\nvoid 0;\ndelete a->b;\n"},
      {"i++; --j;", "i++;\n--j;\n"},
      {"a = b; a += 1; a ?\?= c;", "a = b;\na += 1;\na ?\?= c;\n"},
      {"c ? a : b;", "c ? a : b;\n"},
      {"a, b;", "a, b;\n"},
      {"import.meta;", "import.meta;\n"},
  });
}

// Numbers keep their source spelling where C++ has one: `_` turns into `'` and `0o17` into `017`.
// 1e999 is beyond the range of a double and prints as Infinity. Strings are requoted with double
// quotes, but the directive-like `'use\x20strict'` keeps its source text, quotes included. The
// character é is written as an escape while 中 stays raw.
TEST(CppExpressions, Literals) {
  expect_cases({
      {"null;", "nullptr;\n"},
      {"true; false;", "true;\nfalse;\n"},
      {"1e999;", "Infinity;\n"},
      {"0x10; 1_000;", "0x10;\n1'000;\n"},
      {"0o17; 0O1_7; 0b1_0;", "017;\n01'7;\n0b1'0;\n"},
      {"1n; 0x10n;", "1n;\n0x10n;\n"},
      {"/a+/g;", "/a+/g;\n"},
      {"`a${b}c`;", "`a${b}c`;\n"},
      // A template without substitutions is the string it spells.
      {"`it's \\\"x\\\"\\n`;", "\"it's \\\"x\\\"\\n\";\n"},
      {"'it\\'s';", "\"it's\";\n"},
      {"'say \"hi\"';", "\"say \\\"hi\\\"\";\n"},
      {"'a\\tb';", "\"a\tb\";\n"},
      {"'\\u00e9';", "\"\\u00e9\";\n"},
      {"'\\u4e2d';", "\"\xe4\xb8\xad\";\n"},
      {"'a\\\\nb';", "\"a\\\\nb\";\n"},
      {"'\\ud83d';", "\"\\ud83d\";\n"},
      {"'use strict';", "\"use strict\";\n"},
      {"'use\\x20strict';", "'use\\x20strict';\n"},
  });
  // Literals a pass made, without source text.
  Printed p = print_module("1; 1n; -1;", {}, false, [](Module& m) {
    // `raw` is the source spelling; once it is gone the printer has to form the text from the
    // value. The indexes follow the order of the three statements in the snippet.
    m.body[0].as<Stmt>().as<ExprStmt>().expr->as<Lit>().as<Number>().raw.reset();
    m.body[1].as<Stmt>().as<ExprStmt>().expr->as<Lit>().as<BigInt>().raw.reset();
    Number& n = m.body[2].as<Stmt>().as<ExprStmt>().expr->as<UnaryExpr>().arg->as<Lit>().as<Number>();
    // A negative value under a minus sign: without the blank in the expected `- -Infinity`, the
    // two signs would read as a decrement.
    n.value = -INFINITY;
  });
  EXPECT_EQ(p.text, "1;\n1n;\n- -Infinity;\n");
}

// A property becomes a braced pair of key and value, so the shorthand `a` is written twice, as `{
// a, a }`, and a computed key loses its brackets. Methods, accessors and spreads do not fit a pair
// and stay in their own form. Nested literals indent from the pair that holds them.
TEST(CppExpressions, ObjectLiterals) {
  expect_cases({
      {"let o = { a: 1, b: x };", "auto o = {\n    { a, 1 },\n    { b, x }\n};\n"},
      {"let o = {};", "auto o = {};\n"},
      // A comment inside an empty literal puts its braces on two lines; no writer asks for it.
      {"let o = {\n/* c */\n};", "auto o = {\n};\n"},
      {"let o = { [k]: v, a: arr[0], 'q': { [j]: 1 } };",
       "auto o = {\n    { k, v },\n    { a, arr[0] },\n    { \"q\", {\n        { j, 1 }\n    } }\n};\n"},
      {"let o = { a, ...b };", "auto o = {\n    { a, a },\n    ...b\n};\n"},
      {"let o = { m(x) {}, get g() { return 1; }, set s(v) {}, async *n() {} };",
       "auto o = {\n    m (auto x) {},\n    get g () {\n        return 1;\n    },\n    set s (auto v){},\n"
       "    async *n () {}\n};\n"},
  });
}

// The trailing `true` switches JSX on in the parser for these cases. Elements come out in their
// source form, including an element as an attribute value, a spread child and an empty `{}` child.
TEST(CppExpressions, Jsx) {
  expect_cases(
      {
          {"<div id=\"a\"/>;", "<div id=\"a\"/>;\n"},
          {"<>a{b}</>;", "<>a{b}</>;\n"},
          {"<a.b.c x={1} {...p} y=<i/> z></a.b.c>;", "<a.b.c x={1} {...p} y=<i/> z></a.b.c>;\n"},
          {"<n:s>{...xs}{}</n:s>;", "<n:s>{...xs}{}</n:s>;\n"},
      },
      true);
}

}  // namespace
}  // namespace zek::cpp_test
