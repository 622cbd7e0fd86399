// Forms ArkTS has no text for are refused at their place: each outermost destructuring pattern
// (declarations, parameters, loop heads, catch clauses, assignments) and each loop over keys as
// the walk meets it, then each `var` used outside its block (in a declaration or a loop head of
// any kind).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "arkts_road.h"
#include "transforms/arkts/unwritable_forms.h"

namespace zek::arkts {
namespace transforms_arkts_unwritable_forms_test {

constexpr const char* kArray = "an array destructuring pattern cannot be written as ArkTS; bind its elements one by one";
constexpr const char* kObject = "an object destructuring pattern cannot be written as ArkTS; bind its members one by one";
constexpr const char* kThis =
    "`this` in a method of an object literal cannot be written as ArkTS, which reads `this` in the members of a class "
    "only; make the object an instance of a class";

constexpr const char* kForIn =
    "a `for...in` loop cannot be written as ArkTS, which has no loop over an object's keys; loop with `for...of` over "
    "`Object.keys` of it where its inherited keys do not matter";

struct Case {
  const char* name;
  const char* src;
  // Each refusal: its message and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(ArkTsUnwritableForms, Table) {
  const Case cases[] = {
      {"declarations", "const [a, b] = xs; let { c, d: e } = o;", {{kArray, "[a, b]"}, {kObject, "{ c, d: e }"}}},
      {"a nested pattern, once for the outermost", "const { p: [q, { r }] } = o;", {{kObject, "{ p: [q, { r }] }"}}},
      {"parameters and their defaults", "function f({ a = 1 }: T, [b]: U = [2]) {} const g = ([c]) => c;",
       {{kObject, "{ a = 1 }: T"}, {kArray, "[b]: U"}, {kArray, "[c]"}}},
      // A loop over pairs binds its names one by one (for_of_heads_test.cpp): it is not refused.
      {"loop heads and a catch clause", "for (const [k, ...r] of m) {} for (const { w } of ws) {} for (const [p, q] of m) {} "
       "try {} catch ({ message }) {}",
       {{kArray, "[k, ...r]"}, {kObject, "{ w }"}, {kObject, "{ message }"}}},
      {"assignments", "[a, b] = [b, a]; ({ c } = o);", {{kArray, "[a, b]"}, {kObject, "{ c }"}}},
      {"loops over keys, of a declaration or a name, nested too",
       "for (const k in o) {} function f() { for (k in o) for (const j in k) {} }",
       {{kForIn, "for (const k in o) {}"}, {kForIn, "for (k in o) for (const j in k) {}"}, {kForIn, "for (const j in k) {}"}}},
      {"in a class method", "class K { m({ x }: P) { return x; } }", {{kObject, "{ x }: P"}}},
      {"patterns, then a var used outside its block", "function f(c) { if (c) { var v = 1; } const [w] = v; return w; }",
       {{kArray, "[w]"},
        {"the `var` `v` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block",
         "v"}}},
      {"vars of loop heads, at the top level and in a function", "for (var i = 0; i < 2; i++) {} f(i);\n"
       "function g(o) { for (var k in o) {} for (var x of o) {} return k + x; }",
       {{kForIn, "for (var k in o) {}"},
        {"the `var` `i` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block", "i"},
        {"the `var` `k` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block", "k"},
        {"the `var` `x` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block", "x"}}},
      {"names, members, defaults and rest parameters", "function f(a = 1, ...r: number[]) { const o = { a }; return o.a; }",
       {}},
      {"a pattern inside a type", "let f: ({ a }: T) => void; type G = ([b]: U) => void;", {}},
      // A kvue component's options object is such a literal: its methods read the component so.
      {"`this` in an object literal's methods and accessors, their arrows and nested literals",
       "export default { methods: { add() { this.count += [1].map(() => this.step)[0]; } }, "
       "mounted() { const o = { get v() { return this.w; }, set v(x) { this.w = x; } }; } };",
       {{kThis, "this"}, {kThis, "this"}, {kThis, "this"}, {kThis, "this"}}},
      {"`this` of a function, a class and an arrow inside a literal's method, and of a class's own methods",
       "const o = { m() { function f() { return this; } class K { p = this; q() { return this; } } return f; } };\n"
       "class C { m() { return { k: this, n: () => this }; } }",
       {}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      ast::Module m = pass_test::parse_module(src, kArkTsRoad);
      pass_test::expect_refused(c.name, src, refuse_forms_without_arkts_text(m.body), c.refused);
    });
  }
}

}  // namespace transforms_arkts_unwritable_forms_test
}  // namespace zek::arkts
