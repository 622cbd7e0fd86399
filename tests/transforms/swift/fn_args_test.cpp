// Function expressions passed to calls become arrow functions, unless that changes what they mean.
#include <gtest/gtest.h>

#include "swift_pass_support.h"
#include "transforms/swift/fn_args.h"

namespace zek::swift_pass_test {
namespace {

TEST(SwiftFnArgToArrowRewriter, Table) {
  expect_table(
      {
          {"f(function (a, b) { return a + b; });", "f((a, b)=>{\n    return a + b;\n});\n"},
          {"f(async function () { await g(); });", "f(async ()=>{\n    await g();\n});\n"},
          {"f(function* () { yield 1; });", "f(*()=>{\n    yield 1;\n});\n"},
          {"f(function (x: number): string { return s; });", "f((x: number): string =>{\n    return s;\n});\n"},
          // A name nothing inside uses goes.
          {"f(function named() { g(); });", "f(()=>{\n    g();\n});\n"},
          // Behind assignments and parentheses, only the innermost function is converted.
          {"f(cb = function () {}); f((function () {})); f(a = (b = function () {}));",
           "f(cb = ()=>{});\nf((()=>{}));\nf(a = (b = ()=>{}));\n"},
          {"f(x => x); f(g);", "f((x)=>x);\nf(g);\n"},
          // Only a direct argument of a plain call.
          {"new F(function () {}); a?.(function () {}); f([function () {}]); f(c ? function () {} : g);",
           "new F(function() {});\na?.(function() {});\nf([\n    function() {}\n]);\nf(c ? function() {} : g);\n"},
          {"f(function () { h(function () {}); });", "f(()=>{\n    h(()=>{});\n});\n"},
          {"class A extends B { constructor() { super(function () {}); } }",
           "class A extends B {\n    constructor(){\n        super(()=>{});\n    }\n}\n"},
          // A function that names itself inside, directly or from a nested closure, stays.
          {"f(function named() { named(); });", "f(function named() {\n    named();\n});\n"},
          {"f(function loop(n) { return () => loop(n - 1); });",
           "f(function loop(n) {\n    return ()=>loop(n - 1);\n});\n"},
          {"f(function me() { g({ me }); });", "f(function me() {\n    g({\n        me\n    });\n});\n"},
          // A function that reads its own this or arguments stays; one whose nested functions
          // and methods read theirs does not.
          {"f(function () { return this.x; }); f(function () { return () => this; });",
           "f(function() {\n    return this.x;\n});\nf(function() {\n    return ()=>this;\n});\n"},
          {"f(function () { return arguments[0]; });", "f(function() {\n    return arguments[0];\n});\n"},
          {"f(function () { g(function () { return this; }, { m() { return arguments; } }); });",
           "f(()=>{\n    g(function() {\n        return this;\n    }, {\n        m () {\n            return arguments;\n        }\n    });\n});\n"},
          {"f(function () { class K { p = this; m() { return this; } } });",
           "f(()=>{\n    class K {\n        p = this;\n        m() {\n            return this;\n        }\n    }\n});\n"},
      },
      walk<swift::SwiftFnArgToArrowRewriter>());
}

}  // namespace
}  // namespace zek::swift_pass_test
