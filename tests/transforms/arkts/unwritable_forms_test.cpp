// Forms ArkTS has no text for are refused at their place: each outermost destructuring pattern
// (declarations, parameters, loop heads, catch clauses, assignments) as the walk meets it, then
// each `var` used outside its block (in a declaration or a loop head of any kind).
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
      {"in a class method", "class K { m({ x }: P) { return x; } }", {{kObject, "{ x }: P"}}},
      {"patterns, then a var used outside its block", "function f(c) { if (c) { var v = 1; } const [w] = v; return w; }",
       {{kArray, "[w]"},
        {"the `var` `v` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block",
         "v"}}},
      {"vars of loop heads, at the top level and in a function", "for (var i = 0; i < 2; i++) {} f(i);\n"
       "function g(o) { for (var k in o) {} for (var x of o) {} return k + x; }",
       {{"the `var` `i` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block", "i"},
        {"the `var` `k` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block", "k"},
        {"the `var` `x` is used outside the block that declares it; in ArkTS a variable lives in its block only: "
         "declare it with `let` before that block", "x"}}},
      {"names, members, defaults and rest parameters", "function f(a = 1, ...r: number[]) { const o = { a }; return o.a; }",
       {}},
      {"a pattern inside a type", "let f: ({ a }: T) => void; type G = ([b]: U) => void;", {}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      ast::Module m = pass_test::parse_module(src, kArkTsRoad);
      std::vector<Diagnostic> errors = refuse_forms_without_arkts_text(m.body);
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first_message(), c.refused[i].first) << c.name;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

}  // namespace transforms_arkts_unwritable_forms_test
}  // namespace zek::arkts
