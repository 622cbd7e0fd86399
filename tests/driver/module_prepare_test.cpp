// The Kotlin and Swift pipelines' walk before the chain: lowering parameter properties,
// rewriting nullable unions and collecting the names the chains read in one walk gives the
// module that the two rewrites give one after the other, and the class names, object types,
// exported aliases and function-type aliases of the name tables collected after them.
#include <gtest/gtest.h>

#include <vector>

#include "driver/targets/common/module_prepare.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/class_members.h"
#include "transforms/common/null_unions.h"

namespace driver_module_prepare_test {

using namespace zek;
using namespace zek::driver;
using transforms::ModuleNameTables;

// Same keys in the same order, and equal values.
template <typename Map, typename Eq>
bool same_table(const Map& a, const Map& b, Eq eq) {
  // Equal sizes let the loop below advance `i` along with `j` and test only `j` against its end.
  if (a.size() != b.size()) return false;
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++i, ++j)
    if (i->first != j->first || !eq(i->second, j->second)) return false;
  return true;
}

// Checks the fused walk's names against those collected after the separate rewrites. The tables
// are compared in iteration order as well as by content, so a name that moves to another place
// fails too; `name` labels the failing case.
void expect_same_names(const ModuleNames& got, const ModuleNameTables& want, const char* name) {
  EXPECT_TRUE(same_table(got.object_types, want.object_types, [](const auto& x, const auto& y) { return x == y; }))
      << name;
  EXPECT_TRUE(same_table(got.fn_type_aliases, want.fn_type_aliases,
                         [](const transforms::FnTypeAliasSig& x, const transforms::FnTypeAliasSig& y) {
                           // The return types are compared through their pointers, by value,
                           // because the two sides come from two separate copies of the module.
                           // Both must hold a type.
                           return x.params == y.params && *x.return_type == *y.return_type &&
                                  x.type_params == y.type_params;
                         }))
      << name;
  EXPECT_EQ(std::vector<Atom>(got.exported_aliases.begin(), got.exported_aliases.end()),
            std::vector<Atom>(want.exported_aliases.begin(), want.exported_aliases.end()))
      << name;
  // `want.classes` maps a class name to more data while `got.classes` holds bare names, so just
  // the keys are compared, in order.
  std::vector<Atom> want_classes;
  for (const auto& [cls, _] : want.classes) want_classes.push_back(cls);
  EXPECT_EQ(std::vector<Atom>(got.classes.begin(), got.classes.end()), want_classes) << name;
}

struct Case {
  const char* name;
  const char* src;
  // What the tables hold, as a check on the case.
  size_t classes, object_types, exported_aliases, fn_type_aliases;
};

// The counts follow the declarations at any depth. In the second case the classes are Inner, Outer
// and Nested, since the returned class has no name, and the object types are T and U, since
// interfaces do not count. In the exports case the two aliases are `b`, given twice, and `f`; `c`
// has no alias, and the string names 'e' and 'g' are left out.
const Case kCases[] = {
    {"parameter properties with nullable types",
     "class A { constructor(public a: string | null, readonly b: number, c: boolean | null) {} }", 1, 0, 0, 0},
    {"declarations at every depth",
     "interface I { x: number | null; f(a: string | null): void }\n"
     "type T = { a: number | null; b?: string };\ntype F = (x: number | null) => string | null;\n"
     "function f() { class Inner { constructor(private k: T | null) {} } interface J { y: I | null } "
     "return class { m(q: number | null) { type U = { u: boolean | null }; } }; }\n"
     "class Outer { m() { class Nested { constructor(public n: string) {} } } }",
     3, 2, 0, 1},
    {"a name declared twice keeps its first place",
     "type T = { a: number };\nclass C {}\ntype T = { b: string | null; c: number };\nclass C { x: number | null = null }\n"
     "type F = (a: number) => void;\ntype G = { g: F | null };\ntype F = <X>(x: X | null, ...r: string[]) => X | null;",
     1, 2, 0, 1},
    {"exports", "export default interface D { d: number | null }\nexport { a as b, c, d as 'e' };\n"
                "export class E { constructor(protected e: E | null) {} }\n"
                "export { e as f, b as 'g', h as b };\ntype New = new (n: number | null) => E;",
     1, 0, 2, 0},
    {"keyword and this types alone, in unions and below other types",
     "class K { self(): this | null { return this } n(): null | this { return null }\n"
     "  f(a: null | number, b: (string | null)[], c: Array<boolean | null>, d: string | number | null): void {}\n"
     "  g(x: number, y: this, z: undefined | null): [number | null, this] { return [x, y] } }\n"
     "let v: { k: never | null; m: (p: symbol | null) => this | null } | null = null;\n"
     "type W = { w: unknown | null; t: object };",
     1, 1, 0, 0},
};

TEST(ModulePrep, SameAsTheThreeStepsInTurn) {
  pass_test::run_in_hygiene_scope([] {
    for (const auto& c : kCases) {
      for (bool lower : {true, false}) {
        ast::Module in_turn = pass_test::parse_module(c.src, {.loose = true});
        // The copy has to be taken before the rewrites below change `in_turn`, so that both ways
        // start from the same tree.
        ast::Module fused = in_turn;
        ModuleNameTables seeded;
        // A type known beforehand, under a name no case declares, shows that the fused walk keeps
        // the object types it is handed.
        seeded.object_types[Atom("pkg.Seed")] = {};

        // The reference result: lowering when asked for, then the union rewrite, and the names
        // last, so that they are read from the rewritten tree.
        if (lower) transforms::lower_param_props(in_turn.body);
        transforms::rewrite_null_unions(in_turn.body);
        ModuleNameTables want;
        // Starts from the same seed as the fused call; otherwise the tables would differ by that
        // entry.
        want.object_types = seeded.object_types;
        transforms::collect_module_names(want, in_turn);

        ModuleNames got = prepare_module_names(fused, seeded.object_types, lower);
        EXPECT_TRUE(fused == in_turn) << c.name << "\n" << pass_test::print_module(fused) << "\n"
                                      << pass_test::print_module(in_turn);
        expect_same_names(got, want, c.name);
        // The fixed counts catch what the comparison cannot: both ways agreeing on a table that is
        // empty or too full.
        EXPECT_EQ(got.classes.size(), c.classes) << c.name;
        // The one added is the seeded `pkg.Seed`: the case with two object types expects three
        // entries.
        EXPECT_EQ(got.object_types.size(), c.object_types + 1) << c.name;
        EXPECT_EQ(got.exported_aliases.size(), c.exported_aliases) << c.name;
        EXPECT_EQ(got.fn_type_aliases.size(), c.fn_type_aliases) << c.name;
      }
    }
  });
}

}  // namespace driver_module_prepare_test
