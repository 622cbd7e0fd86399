// The Kotlin pipeline's walk before the chain: lowering parameter properties, rewriting nullable
// unions and collecting the name tables in one walk gives the module and the tables that the
// three steps give one after the other.
#include <gtest/gtest.h>

#include "driver/pipelines/kotlin_prepare.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/class_members.h"
#include "transforms/common/null_unions.h"

namespace zek::driver {
namespace {

using transforms::ModuleNameTables;

// Same keys in the same order, and equal values.
template <typename Map, typename Eq>
bool same_table(const Map& a, const Map& b, Eq eq) {
  // The sizes have to match before the walk starts: the loop below stops only at the end of `b`,
  // so a shorter `a` would send `i` past its own end.
  if (a.size() != b.size()) return false;
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++i, ++j)
    if (i->first != j->first || !eq(i->second, j->second)) return false;
  return true;
}

void expect_same_tables(const ModuleNameTables& got, const ModuleNameTables& want, const char* name) {
  auto eq = [](const auto& x, const auto& y) { return x == y; };
  EXPECT_TRUE(same_table(got.object_types, want.object_types, eq)) << name;
  EXPECT_TRUE(same_table(got.classes, want.classes, eq)) << name;
  EXPECT_TRUE(same_table(got.interfaces, want.interfaces, eq)) << name;
  // The return types are compared through a dereference, so two equal types held in separate
  // objects count as equal; the two tables come from separate copies of the module.
  EXPECT_TRUE(same_table(got.fn_type_aliases, want.fn_type_aliases,
                         [](const transforms::FnTypeAliasSig& x, const transforms::FnTypeAliasSig& y) {
                           return x.params == y.params && *x.return_type == *y.return_type &&
                                  x.type_params == y.type_params;
                         }))
      << name;
  // The form of `std::equal` that takes both ends also fails on lists of different lengths, and it
  // holds the aliases to the same order.
  EXPECT_TRUE(std::equal(got.exported_aliases.begin(), got.exported_aliases.end(), want.exported_aliases.begin(),
                         want.exported_aliases.end()))
      << name;
}

struct Case {
  const char* name;
  const char* src;
  size_t classes, interfaces, object_types;  // what the tables hold, as a check on the case
};

const Case kCases[] = {
    {"parameter properties with nullable types",
     "class A { constructor(public a: string | null, readonly b: number, c: boolean | null) {} }", 1, 0, 0},
    {"declarations at every depth",
     "interface I { x: number | null; f(a: string | null): void }\n"
     "type T = { a: number | null; b?: string };\ntype F = (x: number | null) => string | null;\n"
     "function f() { class Inner { constructor(private k: T | null) {} } interface J { y: I | null } "
     "return class { m(q: number | null) { type U = { u: boolean | null }; } }; }\n"
     "class Outer { m() { class Nested { constructor(public n: string) {} } } }",
     3, 2, 2},
    {"a name declared twice keeps its first place",
     "type T = { a: number };\nclass C {}\ntype T = { b: string | null; c: number };\nclass C { x: number | null = null }",
     1, 0, 1},
    {"exports", "export default interface D { d: number | null }\nexport { a as b, c, d as 'e' };\n"
                "export class E { constructor(protected e: E | null) {} }",
     1, 1, 0},
};

TEST(KotlinModulePrep, SameAsTheThreeStepsInTurn) {
  pass_test::run_in_hygiene_scope([] {
    for (const auto& c : kCases) {
      // With `lower` false the parameter properties stay as written in both modules, so the fused
      // walk must still rewrite unions and collect names without the first step.
      for (bool lower : {true, false}) {
        ast::Module in_turn = pass_test::parse_module(c.src, {.loose = true});
        // Copied before any rewrite, so both ways start from the same parsed tree.
        ast::Module fused = in_turn;
        ModuleNameTables seeded;
        // A name known beforehand must survive the collecting and keep its place, since
        // `same_table` compares order as well as content.
        seeded.object_types[Atom("pkg.Seed")] = {};

        if (lower) transforms::lower_param_props(in_turn.body);
        transforms::rewrite_null_unions(in_turn.body);
        ModuleNameTables want;
        want.object_types = seeded.object_types;
        // Names are collected last, so the expected tables hold the types as they stand after
        // lowering and rewriting.
        transforms::collect_module_names(want, in_turn);

        ModuleNameTables got = prepare_kotlin_names(fused, seeded.object_types, lower);
        EXPECT_TRUE(fused == in_turn) << c.name << "\n" << pass_test::print_module(fused) << "\n"
                                      << pass_test::print_module(in_turn);
        expect_same_tables(got, want, c.name);
        // Comparing the tables with each other would also pass if both were empty; the counts rule
        // that out.
        EXPECT_EQ(got.classes.size(), c.classes) << c.name;
        EXPECT_EQ(got.interfaces.size(), c.interfaces) << c.name;
        // One more for `pkg.Seed`: the second case declares two object types and expects three
        // entries.
        EXPECT_EQ(got.object_types.size(), c.object_types + 1) << c.name;
      }
    }
  });
}

}  // namespace
}  // namespace zek::driver
