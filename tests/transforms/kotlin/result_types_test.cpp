// Result types of functions that return a value without declaring one, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/result_types.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(ResultTypeFiller, Table) {
  expect_table(
      {
          // The type every returned value plainly has: literals, typed parameters, arithmetic,
          // comparisons.
          {"function f() { return 1; }", "fun f(): Number {\n    return 1\n}\n"},
          {"function f(x: number) { if (x) { return x + 1; } return 2; }",
           "fun f(x: Number): Number {\n    if (x) {\n        return x + 1\n    }\n    return 2\n}\n"},
          {"function f(s: string) { return s + 1; }", "fun f(s: String): String {\n    return s + 1\n}\n"},
          {"function f(a: number) { return a > 1; }", "fun f(a: Number): Boolean {\n    return a > 1\n}\n"},
          {"function f(p: Box<number>) { return p; }", "fun f(p: Box<Number>): Box<Number> {\n    return p\n}\n"},
          // An arrow that only returns a value its statements cannot type gets it as its
          // expression body, from which Kotlin infers the type; with other statements it is Any?.
          {"const f = (u) => { return u.name; }; const g = (x) => { h(x); return x.y; };",
           "val f = fun(u) = u.name\nval g = fun(x): Any? {\n    h(x)\n    return x.y\n}\n"},
          // A local's type is the one its declarations give (declared, or of the initial value);
          // a name declared with two types is not plain.
          {"function f(x: number) { let y = x; y = y * 2; return y; }",
           "fun f(x: Number): Number {\n    var y = x\n    y = y * 2\n    return y\n}\n"},
          {"function f() { let k: Box<number> = mk(); return k; }",
           "fun f(): Box<Number> {\n    var k: Box<Number> = mk()\n    return k\n}\n"},
          {"function f(a: number) { let s = \"x\"; if (a) { let s = 2; } return s; }",
           "fun f(a: Number): Any? {\n    var s = \"x\"\n    if (a) {\n        var s = 2\n    }\n    return s\n}\n"},
          {"function f() { let a = b; let b = a; return a; }", "fun f(): Any? {\n    var a = b\n    var b = a\n    return a\n}\n"},
          // A name read again while its own type is worked out ends the look at once (each
          // name is worked out once, however often it is read).
          {"function f(n: number) { let a = ((a + a) + (a + a)) + ((a + a) + (a + a)); let b = n; b = b + b + b + b; return b; }",
           "fun f(n: Number): Number {\n    var a = ((a + a) + (a + a)) + ((a + a) + (a + a))\n    var b = n\n    b = b + b + b + b\n    return b\n}\n"},
          // Values that disagree or take more than a look give a nullable Any.
          {"function f(x: number) { if (x) { return \"a\"; } return x; }",
           "fun f(x: Number): Any? {\n    if (x) {\n        return \"a\"\n    }\n    return x\n}\n"},
          {"function f() { return g(); }", "fun f(): Any? {\n    return g()\n}\n"},
          {"function f(p?: number) { return p; }", "fun f(p: Number?): Any? {\n    return p\n}\n"},
          // Returns inside loops, switches and try statements count; those of nested functions do not.
          {"function f(x: number) { while (x) { switch (x) { case 1: try { return 1; } finally {} } } }",
           "fun f(x: Number): Number? {\n    while(x){\n        when (x) {\n            1 -> \n                try {\n"
           "                    return 1\n                }\n                 finally {}\n        }\n    }\n    return null\n}\n"},
          // A path that gives nothing (a bare return, running off the end) gives null, and the
          // type is nullable; a body whose every path returns or throws stays as it is.
          {"function f(x: number) { if (x) { return 1; } }",
           "fun f(x: Number): Number? {\n    if (x) {\n        return 1\n    }\n    return null\n}\n"},
          {"function f(x: number) { if (x) { return; } return \"a\"; }",
           "fun f(x: Number): String? {\n    if (x) {\n        return null\n    }\n    return \"a\"\n}\n"},
          {"function f(x: number) { if (x) { return g(); } }",
           "fun f(x: Number): Any? {\n    if (x) {\n        return g()\n    }\n    return null\n}\n"},
          {"function f(x: number) { if (x) { return 1; } else { throw e; } }",
           "fun f(x: Number): Number {\n    if (x) {\n        return 1\n    } else {\n        throw e\n    }\n}\n"},
          {"function f() { const g = () => { return 1; }; g(); }",
           "fun f() {\n    val g = fun(): Number {\n        return 1\n    }\n    g()\n}\n"},
          {"class A { m() { return 1; } n() { return; } }",
           "open class A {\n    open fun m(): Number {\n        return 1\n    }\n    open fun n() {\n        return\n    }\n}\n"},
          // A declared type stays; generators are left alone.
          {"function f(): string { return 1; }", "fun f(): String {\n    return 1\n}\n"},
          {"function f() { g(); }", "fun f() {\n    g()\n}\n"},
      },
      kotlin::fill_result_types, kotlin_after);
}

// A function or arrow returned as, or declared as, a function type returns what that type
// returns; then the filler leaves it be. Typed ones, async ones and other values stay.
TEST(ExpectedResultTypes, Table) {
  auto both = [](ast::Module& m) {
    kotlin::give_expected_result_types(m);
    kotlin::fill_result_types(m);
  };
  expect_table(
      {
          {"function f(): () => number { let n = 0; return () => { n += 1; return n; }; }",
           "fun f(): () -> Number {\n    var n = 0\n    return fun(): Number {\n        n += 1\n        return n\n    }\n}\n"},
          {"const g: (x: number) => string = (x) => { return h(x); }; const k: (x: number) => string = function (x) { return h(x); };",
           "val g: (x: Number) -> String = fun(x): String {\n    return h(x)\n}\nval k: (x: Number) -> String = fun(x): String {\n"
           "    return h(x)\n}\n"},
          {"function f(): (x: number) => number { return (x: number): any => { return x; }; } const b: number = 1;",
           "fun f(): (x: Number) -> Number {\n    return fun(x: Number): Any {\n        return x\n    }\n}\nval b: Number = 1\n"},
      },
      both, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
