// What binds each name of a module: one table, each set printed sorted.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pass_test_support.h"
#include "transforms/common/bound_names.h"
#include "visit/visitors.h"

namespace zek::transforms {
namespace transforms_common_bound_names_test {

using namespace zek::pass_test;

// Renders a plain set of names or a map from name to count. An entry with a `second` member is
// printed as name, star and count, so a class declared twice shows as `A*2`; other entries print
// as the name alone.
template <typename Set>
std::string sorted(const Set& set) {
  std::vector<std::string> names;
  for (const auto& entry : set) {
    // The test must be `if constexpr`: in a template the branch not taken is discarded, so
    // `entry.second` need not exist for a set, nor `entry.str()` for a map.
    if constexpr (requires { entry.second; }) names.push_back(std::string(entry.first.str()) + "*" + std::to_string(entry.second));
    else names.push_back(std::string(entry.str()));
  }
  // Sorting makes the text independent of the order in which the container yields its entries.
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// An empty set still prints its label, which is why the wanted strings hold two spaces before the
// next bar, as in `enums:  |`.
std::string shown(const BoundNames& b) {
  return "classes: " + sorted(b.classes) + " | statics: " + sorted(b.classes_with_statics) +
         " | functions: " + sorted(b.functions) + " | enums: " + sorted(b.enums) + " | others: " + sorted(b.others) +
         " | shorthand: " + sorted(b.shorthand_pattern_keys) + " | namespaces: " + sorted(b.namespaces);
}

TEST(BoundNames, Table) {
  HygieneHolder h;
  const Row cases[] = {
      {"classes counted, statics in the body or a static block, nested ones too",
       "class A {} class A {} class B { static n = 1; } class C { static {} } function f() { class D { static m() {} } }",
       "classes: A*2 B*1 C*1 D*1 | statics: B C D | functions: f*1 | enums:  | others:  | shorthand:  | namespaces: "},
      {"functions counted, nested ones too; expressions' names are others",
       "function f() { function g() {} } function f() {} const h = function k() {}; const c = class E {};",
       "classes:  | statics:  | functions: f*2 g*1 | enums:  | others: E c h k | shorthand:  | namespaces: "},
      {"variables, parameters, pattern names and imports; enums counted",
       "import d, { a as b } from 'm'; import * as ns from 'n'; let x; function f(p, ...r) {}"
       " const [q] = z; const { s: t, u, v = 1 } = z; enum En { One } function g() { enum En { Two } }",
       "classes:  | statics:  | functions: f*1 g*1 | enums: En*2 | others: b d ns p q r t x | shorthand: u v | namespaces: "},
      {"nothing inside an enum counts",
       "enum E { A = ((p) => 1)(2), B = (class K {}, function h(q) { return 3; })() }",
       "classes:  | statics:  | functions:  | enums: E*1 | others:  | shorthand:  | namespaces: "},
      {"types bind nothing here",
       "interface I { m(x: number): void } type T = { k: string }; let y: (a: number) => void;",
       "classes:  | statics:  | functions:  | enums:  | others: y | shorthand:  | namespaces: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ast::Module m = parse(c.src);
    // The plain form reads the whole body in one call and serves as the baseline for the two
    // rounds below.
    EXPECT_EQ(shown(collect_bound_names(m.body)), c.want);
    // Read on the way of another walk, over every item or every other one (the rest read on
    // their own): the same names.
    for (const bool every_other : {false, true}) {
      // One flag per top-level item: 1 means the shared walk visits it, 0 leaves it to the
      // separate collection.
      std::vector<char> walk(m.body.size(), 1);
      // Clears the odd positions, and only in the second round. Five items give 1 0 1 0 1; a
      // module of one item gives the same flags in both rounds.
      for (size_t i = 1; every_other && i < walk.size(); i += 2) walk[i] = 0;
      BoundNamesOver<visit::SkipTypes<visit::VisitMut>> pass;
      // The pass is primed once, before its first item is visited.
      visit::prime_walk(pass);
      for (size_t i = 0; i < m.body.size(); ++i)
        if (walk[i]) visit::visit_mut_with(m.body[i], pass);
      // Adds the unvisited items to the table the walk has already filled. In the first row the
      // two `class A` are items 0 and 1, so `A*2` comes out of the second round only if both
      // routes count into the same table.
      collect_bound_names_of_unmarked(m.body, walk, pass.bound.names);
      EXPECT_EQ(shown(pass.bound.names), c.want) << (every_other ? "every other item walked" : "every item walked");
    }
  }
}

// The parser reads no namespaces: one is built around a parsed body.
TEST(BoundNames, Namespaces) {
  HygieneHolder h;
  // Parsed on its own first, since its statements are moved into the namespace below; `inner.body`
  // is not read after that.
  ast::Module inner = parse("export class J {} function g() {}");
  ast::Module m;
  m.body.push_back(ast::ModuleItem(ast::Stmt(ast::Decl(ast::Box<ast::TsModuleDecl>(ast::TsModuleDecl{
      SourceSpan(), false, false, ast::IdentOrStr(ast::Ident{SourceSpan(), Atom("N"), false}),
      ast::TsNamespaceContent(ast::TsModuleBlock{SourceSpan(), std::move(inner.body)})})))));
  // Declarations inside the namespace are counted as they would be at the top level, the exported
  // class included, and `N` itself appears only under namespaces.
  EXPECT_EQ(shown(collect_bound_names(m.body)),
            "classes: J*1 | statics:  | functions: g*1 | enums:  | others:  | shorthand:  | namespaces: N");
}

}  // namespace transforms_common_bound_names_test
}  // namespace zek::transforms
