// Functions and methods that return a value without a declared type get the type their values
// agree on, optional with nil where a path gives nothing; closures and typed functions stay.
#include <gtest/gtest.h>

#include <string>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/result_types.h"

namespace zek::swift_pass_test {
namespace {

TEST(SwiftResultTypes, Table) {
  expect_table(
      {
          {"function k() { return 1; }", "function k(): number {\n    return 1;\n}\n"},
          {"function h(a: string) { return a; }", "function h(a: string): string {\n    return a;\n}\n"},
          {"function m(xs: number[]) { return xs.length; }", "function m(xs: number[]): any? {\n    return xs.length;\n}\n"},
          // A path that gives nothing gives nil, and the type is optional.
          {"function j(a: number) { if (a > 1) { return a; } }",
           "function j(a: number): number? {\n    if (a > 1) {\n        return a;\n    }\n    return null;\n}\n"},
          {"function q(a: number) { if (a) return; return 's'; }",
           "function q(a: number): string? {\n    if (a) return null;\n    return 's';\n}\n"},
          {"class C { m() { return true; } get g(): number { return 1; } set s(v) {} static n(x: string) { return x + 1; } }",
           "class C {\n    m(): boolean {\n        return true;\n    }\n    get g(): number {\n        return 1;\n    }\n"
           "    set s(v) {}\n    static n(x: string): string {\n        return x + 1;\n    }\n}\n"},
          {"export default function main() { return 2; }", "export default function main(): number {\n    return 2;\n}\n"},
          // Closures infer theirs; a function that returns nothing, an async one and a typed one stay.
          {"const f = function () { return 1; }; const g = () => { return 1; };",
           "const f = function() {\n    return 1;\n};\nconst g = ()=>{\n    return 1;\n};\n"},
          {"function v() { return; } async function a() { return 1; } function t(): any { return 1; }",
           "function v() {\n    return;\n}\nasync function a() {\n    return 1;\n}\nfunction t(): any {\n    return 1;\n}\n"},
          {"function w() { return void 0; }", "function w() {\n    return void 0;\n}\n"},
          // A switch that every case leaves by a return, down to its default, ends the body.
          {"function s(x: number) { switch (x) { case 1: case 2: return 'low'; default: return 'high'; } }",
           "function s(x: number): string {\n    switch(x){\n        case 1:\n        case 2:\n            return 'low';\n"
           "        default:\n            return 'high';\n    }\n}\n"},
          {"function t(x: number) { switch (x) { case 1: break; default: return 'd'; } }",
           "function t(x: number): string? {\n    switch(x){\n        case 1:\n            break;\n        default:\n"
           "            return 'd';\n    }\n    return null;\n}\n"},
          // An override keeps the result of the member it overrides, a method that implements an
          // interface's that of the interface: what the base returns decides, not the body.
          {"class B extends A { static s() { return super.s() + 1; } m() { return this.v; } } "
           "class A { static s() { return 1; } m() { return 2; } }",
           "class B extends A {\n    static s(): number {\n        return super.s() + 1;\n    }\n    m(): number {\n"
           "        return this.v;\n    }\n}\nclass A {\n    static s(): number {\n        return 1;\n    }\n"
           "    m(): number {\n        return 2;\n    }\n}\n"},
          {"interface J { n(): number } interface I extends J { } class C implements I { n() { return this.k; } }",
           "interface J {\n    n(): number;\n}\ninterface I extends J {\n}\nclass C implements I {\n    n(): number {\n"
           "        return this.k;\n    }\n}\n"},
          // The nested function's returns are its own.
          {"function o() { function i() { return 1; } i(); }",
           "function o() {\n    function i(): number {\n        return 1;\n    }\n    i();\n}\n"},
      },
      [](ast::Module& m) { swift::give_result_types(m); });
}

// The search for the member a method overrides asks once per class above it: a long line of
// bases whose methods give nothing to type by, and lines of bases or interfaces that come round
// to themselves (which no program means, but a source may hold), are searched in a blink.
TEST(SwiftResultTypes, LongAndCircularLinesOfBases) {
  std::string line = "class C0 { m(): number { return 0; } }\n";
  for (int i = 1; i < 60; ++i) line += "class C" + std::to_string(i) + " extends C" + std::to_string(i - 1) + " { m() {} }\n";
  line += "class Top extends C59 { m() { return this.v; } }\n";
  const std::string typed = ts_after(line, [](ast::Module& m) { swift::give_result_types(m); });
  EXPECT_NE(typed.find("class Top extends C59 {\n    m(): number {\n        return this.v;"), std::string::npos) << typed;

  expect_table(
      {
          {"class A extends B { m() {} } class B extends A { m() {} }",
           "class A extends B {\n    m() {}\n}\nclass B extends A {\n    m() {}\n}\n"},
          {"interface I extends I, I { k(): number } class A implements I { m() { return 1; } }",
           "interface I extends I, I {\n    k(): number;\n}\nclass A implements I {\n    m(): number {\n        return 1;\n    }\n}\n"},
      },
      [](ast::Module& m) { swift::give_result_types(m); });
}

}  // namespace
}  // namespace zek::swift_pass_test
