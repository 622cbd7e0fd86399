// The three passes that prepare loops, iOS guards and nullable unions for the native printers.
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "pass_test_support.h"
#include "transforms/common/for_in_of.h"
#include "transforms/common/ios_guards.h"
#include "transforms/common/null_unions.h"

namespace zek::transforms {
namespace transforms_common_for_in_of_test {

using namespace zek::pass_test;

// The loop, guard and union tests share this row type but use want differently. In the loop and
// guard tests want is source code, while a union row holds the exact printed text, so indentation
// and the final newline count there.
struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// Both loop kinds become an `in` loop, so the helper around the iterated expression is what tells
// them apart: resolveZEKKeyIterator yields for `for-in`, resolveZEKValueIterator for `for-of`. A
// simple declared name goes bare into the new head, while a destructuring head keeps its const. A
// `for await` loop passes through unchanged.
TEST(ForInOfLowering, Iterators) {
  HygieneHolder h;
  const Case cases[] = {
      {"for-in", "for (const x in o) f(x);", "for (x in resolveZEKKeyIterator(o)) f(x);"},
      {"for-of", "for (let x of xs) { f(x); }", "for (x in resolveZEKValueIterator(xs)) { f(x); }"},
      {"destructuring head stays", "for (const [k, v] of entries) {}",
       "for (const [k, v] in resolveZEKValueIterator(entries)) {}"},
      {"a head assigning an outer binding stays a pattern here", "for (x of xs) {}",
       "for (_x in resolveZEKValueIterator(xs)) { x = _x; }"},
      {"await stays whole", "async function f() { for await (const x of xs) {} }",
       "async function f() { for await (const x of xs) {} }"},
      {"nested", "for (const a of as) for (const b of a) g(b);",
       "for (a in resolveZEKValueIterator(as)) for (b in resolveZEKValueIterator(a)) g(b);"},
      {"in a function expression", "const f = function () { for (var k in o) {} };",
       "const f = function () { for (k in resolveZEKKeyIterator(o)) {} };"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_for_in_of(m.body);
    // The want is parsed and printed with the same setting as the result, so a row may be laid out
    // freely and just the structure has to agree.
    expect_printed(m, print(parse(c.want), false), c.name);
  }
}

// A loop head of Kotlin declares a new variable: heads that assign a binding of their own, and
// `var` heads whose binding outlives the loop, iterate over a fresh variable.
const pass_test::Row kAssigningHeads[] = {
    {"an outer binding is assigned each element first, and holds the last one after the loop",
     "let x = 0; for (x of xs) { if (x) continue; f(x); } g(x); for (k in o) h(k);",
     "var x = 0\nfor(_x in resolveZEKValueIterator(xs)){\n    x = _x\n    if (x) continue\n    f(x)\n}\n"
     "g(x)\nfor(_k in resolveZEKKeyIterator(o)){\n    k = _k\n    h(k)\n}\n"},
    {"a member head, and a fresh name that hides none the loop reads", "for (o.p of xs) f(o.p); for (x of xs) f(_x, _x1);",
     "for(_value in resolveZEKValueIterator(xs)){\n    o.p = _value\n    f(o.p)\n}\n"
     "for(_x2 in resolveZEKValueIterator(xs)){\n    x = _x2\n    f(_x, _x1)\n}\n"},
    {"a destructuring assignment head stays", "for ([a, b] of xs) {}", "for([a, b] in resolveZEKValueIterator(xs)){}\n"},
    {"a var head used after the loop is declared before it, nullable, once per list",
     "function t() { for (var k in o) f(k); L: for (var k in p) { continue L; } for (var v of xs) {} return k + v; }",
     "fun t() {\n    var k: String? = null\n    for(_k in resolveZEKKeyIterator(o)){\n        k = _k\n        f(k)\n    }\n"
     "    L@ for(_k1 in resolveZEKKeyIterator(p)){\n        k = _k1\n        continue@L\n    }\n"
     "    var v: Any? = null\n    for(_v in resolveZEKValueIterator(xs)){\n        v = _v\n    }\n    return k + v\n}\n"},
    {"a var head declared before the loop is only assigned", "var k = ''; for (var k in o) {} f(k);",
     "var k = \"\"\nfor(_k in resolveZEKKeyIterator(o)){\n    k = _k\n}\nf(k)\n"},
    {"a var head nothing else names, or names only as a property, stays", "for (var k in o) f(k); a.k = 1;",
     "for(k in resolveZEKKeyIterator(o))f(k)\na.k = 1\n"},
    {"a var head in a nested block", "if (c) { for (var x of xs) {} f(x); }",
     "if (c) {\n    var x: Any? = null\n    for(_x in resolveZEKValueIterator(xs)){\n        x = _x\n    }\n    f(x)\n}\n"},
    {"declarations go into the list of their own loop, in a case body and around an inner one",
     "for (var k in o) { function t() { switch (c) { case 1: for (var v of xs) {} g(v); } } } f(k);",
     "var k: String? = null\nfor(_k in resolveZEKKeyIterator(o)){\n    k = _k\n    fun t() {\n        when (c) {\n"
     "            1 -> \n                var v: Any? = null\n                for(_v in resolveZEKValueIterator(xs)){\n"
     "                    v = _v\n                }\n                g(v)\n        }\n    }\n}\nf(k)\n"},
};

// A fresh name is the assigned name with an underscore in front, or _value for a member head such
// as o.p. A number follows when the name is taken: a body that reads _x and _x1 gets _x2. The copy
// into the real binding must be the first statement of the body, or a `continue` could skip it.
// Where the pass has to declare the var itself, it starts as null, typed String? for keys and Any?
// for values.
TEST(ForInOfLowering, HeadsAssigningABinding) {
  // These wants are text from the Kotlin printer, including forms such as `L@ for` and
  // `continue@L`, so a change in that printer can fail the rows even when the pass is untouched.
  pass_test::expect_rows(kAssigningHeads, {pass_test::Pass([](ast::Module& m) { lower_for_in_of(m.body); })},
                         {.loose = true, .printer = pass_test::Printer::Kotlin, .want = pass_test::Want::Text});
}

// A guard goes as a whole: when `if (ZEKiOS.available('15'))` has an else branch, that branch is
// removed too, leaving a() and d(). The condition must call available, unavailable or macros on
// the plain name ZEKiOS with a single string literal. Two arguments, a variable, a bracketed
// member or a longer chain such as x.ZEKiOS keep the statement in place.
TEST(PlatformAvailabilityRewriter, RemovesIosGuards) {
  HygieneHolder h;
  const Case cases[] = {
      {"top level with else", "a(); if (ZEKiOS.available('15')) { b(); } else { c(); } d();", "a(); d();"},
      {"every member", "if (ZEKiOS.unavailable('x')) a(); if (ZEKiOS.macros('y')) b(); if (ZEKiOS.other('z')) c();",
       "if (ZEKiOS.other('z')) c();"},
      {"kept shapes",
       "if (ZEKiOS.available('a', 'b')) a(); if (ZEKiOS.available(s)) b(); if (ZEKiOS['available']('c')) c();"
       " if (ZEKAndroid.available('d')) d(); if (x.ZEKiOS.available('e')) e();",
       "if (ZEKiOS.available('a', 'b')) a(); if (ZEKiOS.available(s)) b(); if (ZEKiOS['available']('c')) c();"
       " if (ZEKAndroid.available('d')) d(); if (x.ZEKiOS.available('e')) e();"},
      {"nested lists", "function f() { { if (ZEKiOS.available('1')) g(); h(); } switch (x) { case 1: if (ZEKiOS.macros('m')) {} } }",
       "function f() { { h(); } switch (x) { case 1: } }"},
      {"exported function body", "export function f() { if (ZEKiOS.available('1')) g(); }", "export function f() {}"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // Removal reaches into blocks, switch cases and exported function bodies. The container
    // outlives its last statement: `case 1:` stays with nothing under it, and f keeps an empty
    // body.
    remove_ios_guards(m.body);
    expect_module(m, c.want, c.name);
  }
}

// A union of null and one other type becomes that type with `?`, whichever side null is on. With
// two other members there is no short form, but the expected text puts null first, so `a | b |
// null` comes out as `null | a | b`. A union with undefined is left alone.
TEST(UnionMemberTypeRewriter, NullUnions) {
  HygieneHolder h;
  const Case cases[] = {
      {"either order", "let a: string | null; let b: null | string;", "let a: string?;\nlet b: string?;\n"},
      {"longer unions and undefined stay", "let c: a | b | null; let d: string | undefined;",
       "let c: null | a | b;\nlet d: string | undefined;\n"},
      {"nested", "let f: (x: number | null) => Array<T | null>; let g: (number | null)[];",
       "let f: (x: number?) => Array<T?>;\nlet g: (number?)[];\n"},
      {"interface member", "interface I { m: string | null }", "interface I {\n    m: string?;\n}\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // The rewrite has to reach parameter types, type arguments, array elements and interface
    // members as well as plain annotations. For `(number | null)[]` the parentheses must survive,
    // giving `(number?)[]`.
    rewrite_null_unions(m.body);
    expect_printed(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
