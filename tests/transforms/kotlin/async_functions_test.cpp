// Async function lowering, printed as TypeScript (the Kotlin printer hides the inner function's
// flags) and as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/async_functions.h"

namespace zek::kotlin_pass_test {
namespace {

// An async function with a block body loses its `async` flag and returns `wrapZEKPromise` around
// an inner async function that holds the old body. A declared result stays as written, so
// `Promise<string>` is not renamed. Without one the result is inferred: `return 1` gives
// `ZEKPromise<number>`, a body that returns nothing gives `ZEKPromise<void>`, and a value whose
// type is not worked out, such as `g`, gives `any?`. The inner function is typed `any?` once a
// plain value is returned; a bare `return;` leaves it untyped. An arrow with an expression body,
// `async () => 1`, only drops the flag, with no wrapper.
TEST(AsyncFunctionLowering, Table) {
  // Each return that belongs to the async body is rewritten as a `ZEKAndroid.label` call naming
  // the wrapper it leaves, and a return inside a nested plain function stays bare. In these rows
  // the label is `w` at the outermost level and `w1` one function deeper, and the enclosing
  // function counts even when it is not async, as the row with a plain `f` around an async `g`
  // shows. Distinct labels keep a return in the inner wrapper from naming the outer one. A return
  // that already holds a label call has its first argument replaced, `"lambda"` becoming `"w"`,
  // rather than being wrapped again.
  expect_table(
      {
          {"async function f(): Promise<string> { if (c) return a; return b; }", "function f(): Promise<string> {\n    return wrapZEKPromise(async function(): any? {\n        if (c) return ZEKAndroid.label(\"w\", a);\n        return ZEKAndroid.label(\"w\", b);\n    });\n}\n"},
          {"async function f() { g(); }", "function f(): ZEKPromise<void> {\n    return wrapZEKPromise(async function() {\n        g();\n    });\n}\n"},
          {"async function f(): Promise<void> { return; }", "function f(): Promise<void> {\n    return wrapZEKPromise(async function() {\n        return ZEKAndroid.label(\"w\");\n    });\n}\n"},
          {"const f = async () => 1;", "const f = ()=>1;\n"},
          {"const f = async () => { return 1; };", "const f = (): ZEKPromise<number> =>{\n    return wrapZEKPromise(async function(): any? {\n        return ZEKAndroid.label(\"w\", 1);\n    });\n};\n"},
          {"async function f() { const g = () => { return 1; }; function h() { return 2; } return 3; }", "function f(): ZEKPromise<number> {\n    return wrapZEKPromise(async function(): any? {\n        const g = ()=>{\n            return 1;\n        };\n        function h() {\n            return 2;\n        }\n        return ZEKAndroid.label(\"w\", 3);\n    });\n}\n"},
          {"async function f() { const g = async () => { return 1; }; return g; }", "function f(): ZEKPromise<any?> {\n    return wrapZEKPromise(async function(): any? {\n        const g = (): ZEKPromise<number> =>{\n            return wrapZEKPromise(async function(): any? {\n                return ZEKAndroid.label(\"w1\", 1);\n            });\n        };\n        return ZEKAndroid.label(\"w\", g);\n    });\n}\n"},
          {"function f() { const g = async () => { return 1; }; }", "function f() {\n    const g = (): ZEKPromise<number> =>{\n        return wrapZEKPromise(async function(): any? {\n            return ZEKAndroid.label(\"w1\", 1);\n        });\n    };\n}\n"},
          {"async function f() { return ZEKAndroid.label(\"lambda\", x); }", "function f(): ZEKPromise<void> {\n    return wrapZEKPromise(async function() {\n        return ZEKAndroid.label(\"w\", x);\n    });\n}\n"},
          // A label call without arguments takes the label as its first one.
          {"async function f() { return ZEKAndroid.label(); }", "function f(): ZEKPromise<void> {\n    return wrapZEKPromise(async function() {\n        return ZEKAndroid.label(\"w\");\n    });\n}\n"},
          {"async function f() {}", "function f(): ZEKPromise<void> {\n    return wrapZEKPromise(async function() {});\n}\n"},
          // The methods, constructors, getters and setters of nested classes and object literals
          // return from themselves: their returns keep no label of the async function.
          {"async function f() { class C { m() { return 1; } } return 2; }", "function f(): ZEKPromise<number> {\n    return wrapZEKPromise(async function(): any? {\n        class C {\n            m() {\n                return 1;\n            }\n        }\n        return ZEKAndroid.label(\"w\", 2);\n    });\n}\n"},
          {"async function f() { class C { constructor() { return; } get g(): number { return 1; } set s(v: number) { return; } } }",
           "function f(): ZEKPromise<void> {\n    return wrapZEKPromise(async function() {\n        class C {\n            constructor(){\n                return;\n            }\n"
           "            get g(): number {\n                return 1;\n            }\n            set s(v: number) {\n                return;\n            }\n        }\n    });\n}\n"},
          {"async function f() { const o = { m() { return 1; }, get g() { return 2; }, set s(v) { return; } }; return o; }",
           "function f(): ZEKPromise<any?> {\n    return wrapZEKPromise(async function(): any? {\n        const o = {\n            m () {\n                return 1;\n            },\n"
           "            get g () {\n                return 2;\n            },\n            set s (v){\n                return;\n            }\n        };\n"
           "        return ZEKAndroid.label(\"w\", o);\n    });\n}\n"},
          {"class C { async m(): Promise<number> { return 1; } }", "class C {\n    m(): Promise<number> {\n        return wrapZEKPromise(async function(): any? {\n            return ZEKAndroid.label(\"w\", 1);\n        });\n    }\n}\n"},
      },
      kotlin::lower_async_functions, ts_after);
}

// Here the label call turns into Kotlin syntax: `return ZEKAndroid.label("w", a)` prints as
// `return@w a`, and the inner async function prints as a `suspend` lambda. The `w@` in front of
// the brace appears only when a return uses it, so the body that just calls `g()` has none. Kotlin
// does not let a bare `return` leave such a lambda, so the two names must agree.
TEST(AsyncFunctionLowering, PrintedAsKotlin) {
  // In the row with parameter `x: number`, `return x` and `return 1` are both numbers, so the
  // result is `ZEKPromise<Number>`; a call to the undeclared `g` falls back to `Any?`. The class
  // row mixes both kinds of return: the one in `m` stays bare, since a label cannot reach out of a
  // method to the lambda around its class, while the last becomes `return@w 2`.
  expect_table(
      {
          {"async function f(): Promise<string> { if (c) return a; return b; }", "fun f(): Promise<String> {\n    return wrapZEKPromise(suspend w@{\n        if (c) return@w a\n        return@w b\n    })\n}\n"},
          {"async function f() { g(); }", "fun f(): ZEKPromise<Unit> {\n    return wrapZEKPromise(suspend {\n        g()\n    })\n}\n"},
          // Without a declared result, a returned value makes it a promise of the value's type.
          {"async function f(x: number) { if (x) { return x; } return 1; }",
           "fun f(x: Number): ZEKPromise<Number> {\n    return wrapZEKPromise(suspend w@{\n        if (x) {\n            return@w x\n        }\n"
           "        return@w 1\n    })\n}\n"},
          {"async function f() { return g(); }",
           "fun f(): ZEKPromise<Any?> {\n    return wrapZEKPromise(suspend w@{\n        return@w g()\n    })\n}\n"},
          {"async function f(): Promise<number> { class A { m(): number { return 1; } } return 2; }",
           "fun f(): Promise<Number> {\n    return wrapZEKPromise(suspend w@{\n        open class A {\n            open fun m(): Number {\n"
           "                return 1\n            }\n        }\n        return@w 2\n    })\n}\n"},
      },
      kotlin::lower_async_functions, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
