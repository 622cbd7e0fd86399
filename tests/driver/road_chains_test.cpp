// The ArkTS and C++ chains end with the dead-code elimination (the C++ one only when asked to
// optimize): what no code reads is gone from the module the chain leaves, what is read stays.
#include <gtest/gtest.h>

#include <string>

#include "driver/targets/arkts/arkts_passes.h"
#include "driver/targets/cpp/cpp_road.h"
#include "tests/support/pass_harness.h"

namespace zek::driver {
namespace driver_road_chains_test {

struct ChainCase {
  const char* what;
  const char* src;
  bool optimize;
  const char* want;  // the module after the chain, as TypeScript source
};

TEST(CppChainTail, DeadCodeGoesOnlyWhenOptimizing) {
  const ChainCase cases[] = {
      {"kept as written", "function unused() {}\nconst kept = 1;\nuse(kept);", false,
       "function unused() {}\nconst kept = 1;\nuse(kept);"},
      {"the unused function goes", "function unused() {}\nconst kept = 1;\nuse(kept);", true,
       "const kept = 1;\nuse(kept);"},
      // Other code reads what the module exports: the lowered declarations stay, and so does
      // what they read.
      {"an exported constant keeps the function it calls",
       "function used(): number {\n    console.log(\"x\");\n    return 1;\n}\nexport const x = used();", true,
       "function used(): number {\n    console.log(\"x\");\n    return 1;\n}\nconst x = used();"},
      {"an exported constant initialised by an unknown call", "export const x = f();", true, "const x = f();"},
      {"exported classes, functions and destructured constants stay",
       "export class K {\n}\nexport function g() {}\nexport const { a, b: [c] } = o;\nclass L {\n}", true,
       "class K {\n}\nfunction g() {}\nconst { a, b: [c] } = o;"},
      {"exported interfaces, types and enums stay, unexported ones go",
       "export interface J {\n}\nexport type U = string;\nexport enum E {\n    A\n}\n"
       "interface I {\n}\ntype T = number;",
       true, "interface J {\n}\ntype U = string;\nenum E {\n    A\n}"},
      {"a name of an export list stays, under any exported name",
       "const a = 1;\nconst b = 2;\nexport { a as c };", true, "const a = 1;"},
      {"a re-export names another module's binding, not this one's",
       "export { q } from \"./q\";\nconst q = 1;", true, ""},
      {"a default-exported expression is a statement that stays", "export default make();", true, "make();"},
      // What an unused declaration runs stays: the declarator of a call stays as written (C++
      // takes no statement outside a function), a declarator without effects goes beside it;
      // an unread variable leaves only the call assigned to it, an unused header goes.
      {"an unused constant keeps its call", "const y = f();\nexport function g() {\n    return 1;\n}",
       true, "const y = f();\nfunction g() {\n    return 1;\n}"},
      {"an unused local keeps its call", "export function g() {\n    let y = f(), w = 2;\n}", true,
       "function g() {\n    let y = f();\n}"},
      {"an unread variable leaves the call assigned to it", "let z = 0;\nz = h();", true, "h();"},
      {"unused constants with pure initialisers go whole", "const y = 1 + 2;\nconst z = [y, \"t\", () => f()];", true,
       ""},
      {"an included header whose name is unused goes", "import { a } from \"native.h\";\nf();", true, "f();"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pass_test::expect_pass(c.src, c.want, [&](ast::Module& m) { ASSERT_TRUE(run_cpp_passes(m, c.optimize)); },
                           pass_test::Road{.loose = true});
  }
}

TEST(ArkTsChainTail, DeadCodeGoes) {
  const pass_test::Row rows[] = {
      {"the unused function goes, the used one stays",
       "function unused() {}\nfunction used() { return 1; }\nexport const x = used();",
       "function used() { return 1; }\nexport const x = used();"},
      // What the code of an unused declaration runs stays, as a statement where the declaration
      // is left with nothing else; initialisers without effects go with their declarations.
      {"an unused constant leaves its call", "const t = setup();", "setup();"},
      {"the declarator of a call stays as its call, the others go", "var z = f(), w = 2, v = () => g();", "f();"},
      {"an unused declarator beside a used one leaves only its call",
       "let z = f(), w = 2, u = 3;\nconsole.log(u);", "let z = f(), u = 3;\nconsole.log(u);"},
      {"inside a function too", "export function h() {\n    const a = f(), b = [1, { c: 2 }];\n}",
       "export function h() {\n    f();\n}"},
      {"a new object runs its constructor", "const m = new Map<string, number>();", "new Map<string, number>();"},
      {"the JSON object of a call is kept whole, as an expression", "const o = { a: f(), b: 1 };",
       "new ZEKJSONObject({ a: f(), b: 1 });"},
      {"a class whose definition runs code stays", "class S {\n    static k = f();\n}\nclass P {\n    m() {}\n}",
       "class S {\n    static k = f();\n}"},
      {"a decorated class stays", "@observed\nclass D {\n}", "@observed\nclass D {\n}"},
      {"an assignment to the prototype of an unused function keeps its value's call",
       "function F() {}\nF.prototype.m = () => 1;\nF.prototype.n = f();", "function F() {}\nF.prototype.n = f();"},
      {"initialisers without effects go whole",
       "const a = 1;\nconst b = 'x';\nconst c = [a, { d: b }];\nconst e = () => f();\nconst k = class {\n};\n"
       "function n() {}\nconst m = n;\nconst j = { p: [1, `t`] };\nclass I {\n    q = f();\n}",
       ""},
  };
  pass_test::expect_rows(rows,
                         {[](ast::Module& m) {
                           arkts::ArkTsPassOptions o;
                           o.unresolved_mark = HygieneMark::fresh();
                           ASSERT_TRUE(run_arkts_passes(m, o, {}));
                         }},
                         pass_test::Road{.loose = true});
}

}  // namespace driver_road_chains_test
}  // namespace zek::driver
