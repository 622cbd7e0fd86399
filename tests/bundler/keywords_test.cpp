// Keyword renaming by printing, one table per target: source in, the renamer over every item,
// printed text out.
#include "bundler/keywords.h"

#include <gtest/gtest.h>

#include "bundler/bundler.h"
#include "common/hygiene.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
namespace bundler_keywords_test {

using namespace zek::ast;

const pass_test::Road kRoad{.loose = true};

// The target is captured by value because the pass runs after this function has returned. Its
// renamer is made anew for each module and shared by the module's items, so a binding in one item
// and its use in another get the same new name.
pass_test::Pass keywords(TargetLanguage target) {
  return pass_test::Pass([target](Module& m) {
    KeywordRenamer r(target);
    for (ModuleItem& item : m.body) r.visit_mut_module_item(item);
  });
}

// A new name is k plus the old one with its first letter raised: is becomes kIs. Names seen from
// outside must not change, so shorthand and specifiers are written out: { fun } becomes { fun:
// kFun }, and export { val } becomes export { kVal as val }.
const pass_test::Row kKotlinRows[] = {
    {"binding and use", "let is = 1; f(is);", "let kIs = 1; f(kIs);"},
    {"property names, private names and labels stay; a computed key follows",
     "o.class; o?.is; ({ class: 1 }); class P { #val = 1; } when: for (;;) { break when; } o[is];",
     "o.class; o?.is; ({ class: 1 }); class P { #val = 1; } when: for (;;) { break when; } o[kIs];"},
    {"shorthand property", "({ fun });", "({ fun: kFun });"},
    {"shorthand pattern", "const { fun } = o;", "const { fun: kFun } = o;"},
    {"shorthand pattern with a default", "const { fun = 1 } = o;", "const { fun: kFun = 1 } = o;"},
    {"declarations take the new name", "function is() {} class object {}", "function kIs() {} class kObject {}"},
    {"a function expression keeps its own name", "(function is() {});", "(function is() {});"},
    {"export keeps its exported name", "export { is as x }; export { val };",
     "export { kIs as x }; export { kVal as val };"},
    {"a re-export names another module's export", "export { is } from 'm';", "export { is } from 'm';"},
    {"an import is renamed with its uses", "import { is } from 'm'; f(is);", "import { is as kIs } from 'm'; f(kIs);"},
    {"default and namespace imports", "import val from 'm'; import * as when from 'n'; g(val, when);",
     "import kVal from 'm'; import * as kWhen from 'n'; g(kVal, kWhen);"},
    {"exact, case-sensitive match", "Class; classes; fun1; IS;", "Class; classes; fun1; IS;"},
    {"parameters, catch and loop heads", "function f(as, ...val) { try {} catch (is) {} for (const when of as) {} }",
     "function f(kAs, ...kVal) { try {} catch (kIs) {} for (const kWhen of kAs) {} }"},
    {"a plain parameter property keeps its name, with its uses",
     "class C { constructor(public is: number, val: number) { f(is, val); } }",
     "class C { constructor(public is: number, kVal: number) { f(is, kVal); } }"},
    {"type syntax stays", "let v: { is: number } = { is: 1 };", "let v: { is: number } = { is: 1 };"},
};

// Names that the Kotlin table renames; Swift and ArkTS run the same rows and must leave them as
// they are.
const pass_test::Row kUnchangedRows[] = {
    {"binding and use", "let is = 1; f(is);", "let is = 1; f(is);"},
    {"import and declarations", "import { is } from 'm'; function val() {} f(is, val);",
     "import { is } from 'm'; function val() {} f(is, val);"},
};

TEST(KeywordRenamer, Kotlin) { pass_test::expect_rows(kKotlinRows, {keywords(TargetLanguage::Kotlin)}, kRoad); }
TEST(KeywordRenamer, Swift) { pass_test::expect_rows(kUnchangedRows, {keywords(TargetLanguage::Swift)}, kRoad); }
TEST(KeywordRenamer, ArkTS) { pass_test::expect_rows(kUnchangedRows, {keywords(TargetLanguage::ArkTS)}, kRoad); }

TEST(KeywordRenamer, KeywordTest) {
  for (std::string_view k : {"as", "class", "fun", "is", "object", "typealias", "val", "when", "while"})
    EXPECT_TRUE(is_kotlin_hard_keyword(k)) << k;
  // The test takes whole words only: the empty string, a prefix such as i, another case and an
  // already renamed kIs all fail it.
  for (std::string_view k : {"", "Class", "classes", "fun1", "let", "const", "kIs", "i"})
    EXPECT_FALSE(is_kotlin_hard_keyword(k)) << k;
}

// One fresh mark per binding: two bindings named val stay two bindings, and a kVal already in
// the source keeps its own context.
TEST(KeywordRenamer, OneNewIdentifierPerBinding) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = pass_test::parse_module("let val = 1; g(val, kVal); function f() { let val = 2; return val; }", kRoad);
  // Resolving gives the outer and the inner val different contexts. Without it nothing would tell
  // the two bindings apart, and the split below would have no ground.
  pass_test::resolve(m, pass_test::Marks::fresh());
  // Records symbol and context together in walk order, so two walks can be compared position by
  // position.
  struct Contexts final : visit::Visit {
    std::vector<std::pair<std::string, HygieneContext>> seen;
    void visit_ident(const Ident& n) override { seen.emplace_back(std::string(n.sym.str()), n.span.ctxt); }
  };
  // Taken before the renamer runs, because it changes the module in place and the old names are
  // needed later to pick out the identifiers.
  Contexts before;
  before.visit_module(m);
  // One renamer serves both items, since it must remember the new identifier it chose for a
  // binding.
  KeywordRenamer r(TargetLanguage::Kotlin);
  for (ModuleItem& item : m.body) r.visit_mut_module_item(item);
  Contexts after;
  after.visit_module(m);
  // val (outer) x2, g, kVal (source), f, val (inner) x2, in walk order.
  ASSERT_EQ(after.seen.size(), before.seen.size());
  std::vector<HygieneContext> outer, inner;
  HygieneContext source_kval;
  // Pairing by index relies on the renaming neither adding nor removing identifiers, which the
  // size check above confirms.
  for (size_t i = 0; i < after.seen.size(); ++i) {
    // The old name is tested here, because after the renaming the former val identifiers read kVal
    // as well.
    if (before.seen[i].first == "kVal") source_kval = after.seen[i].second;
    if (before.seen[i].first != "val") continue;
    EXPECT_EQ(after.seen[i].first, "kVal");
    (before.seen[i].second == before.seen[0].second ? outer : inner).push_back(after.seen[i].second);
  }
  // Two outer ones are the declaration and the argument of g; two inner ones are the declaration
  // in f and its return. The counts must hold before the indexing below.
  ASSERT_EQ(outer.size(), 2u);
  ASSERT_EQ(inner.size(), 2u);
  EXPECT_EQ(outer[0], outer[1]);
  EXPECT_EQ(inner[0], inner[1]);
  EXPECT_NE(outer[0], inner[0]);
  // With equal contexts the renamed binding would capture the kVal that the source already uses.
  EXPECT_NE(outer[0], source_kval);
  EXPECT_NE(inner[0], source_kval);
}

TEST(KeywordRenamer, StringExportNameIsAnError) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = pass_test::parse_module("export { a as x };", kRoad);
  // The local name is replaced in the tree by hand: a string there names no binding, so the
  // renamer has nothing to rename and must stop.
  m.body[0].as<ModuleDecl>().as<NamedExport>().specifiers[0].as<ExportNamedSpecifier>().orig =
      IdentOrStr(Str{SourceSpan(), Atom("a b"), std::nullopt});
  KeywordRenamer r(TargetLanguage::Kotlin);
  try {
    for (ModuleItem& item : m.body) r.visit_mut_module_item(item);
    // Reached only when nothing was thrown; without it the test would pass in silence.
    ADD_FAILURE() << "no error";
  } catch (const BundleStop& e) {
    EXPECT_EQ(e.message, kStringNamesMessage);
  }
}

}  // namespace
}  // namespace zek::bundler
