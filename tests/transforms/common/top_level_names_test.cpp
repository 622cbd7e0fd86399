/*
 * Checks how bare references to top-level names are rewritten when a class member of the same name
 * hides them, and which names an export clause contributes. The first part resolves the module,
 * builds a TopLevelShadowScanner for a package name and lets it prefix the hidden references with
 * that package. The second calls ArkTsEmitScanner directly on a single export declaration.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/base/resolver.h"
#include "transforms/common/top_level_names.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// Gives each binding its syntax context, so that a local f and a top-level f differ although they
// are spelled alike. It has to run before the scan.
void resolve(ast::Module& m) {
  auto r = resolver(HygieneMark::fresh(), HygieneMark::fresh(), true);
  visit::visit_mut_with(m, r);
}

void qualify(ast::Module& m, const char* package) {
  resolve(m);
  auto state = TopLevelShadowScanner::make(Atom(package));
  qualify_shadowed_top_level_refs(state, m);
}

TEST(TopLevelShadowScanner, QualifiesShadowedReferences) {
  HygieneHolder h;
  // A reference is qualified when it resolves to a non-exported top-level declaration and an
  // enclosing class has a member of that name. Each unchanged row breaks one of these conditions:
  // a local const f, a class without a member f, an exported f. Accesses through this stay, and in
  // the field f = f only the value is rewritten, to a.b.f for the package a.b.
  struct Case {
    const char* name;
    const char* package;
    const char* src;
    const char* want;
  } cases[] = {
      {"method shadows function", "pkg", "function f() {} class C { f() {} g() { f(); this.f(); } }",
       "function f() {} class C { f() {} g() { pkg.f(); this.f(); } }"},
      {"local binding left alone", "pkg", "function f() {} class C { f() {} g() { const f = 1; return f; } }",
       "function f() {} class C { f() {} g() { const f = 1; return f; } }"},
      {"no shadowing member", "pkg", "function f() {} class C { g() { f(); } }",
       "function f() {} class C { g() { f(); } }"},
      {"dotted package", "a.b", "const f = 1; class C { f = f; }", "const f = 1; class C { f = a.b.f; }"},
      {"property shadows var", "pkg", "let x = 1; class C { x = 2; m() { return x + this.x; } }",
       "let x = 1; class C { x = 2; m() { return pkg.x + this.x; } }"},
      {"exported declarations do not count", "pkg", "export function f() {} class C { f() {} g() { f(); } }",
       "export function f() {} class C { f() {} g() { f(); } }"},
      {"nested class", "pkg", "function f() {} function h() { return class { f() {} g() { f(); } }; }",
       "function f() {} function h() { return class { f() {} g() { pkg.f(); } }; }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    qualify(m, c.package);
    expect_module(m, c.want, c.name);
  }
}

TEST(TopLevelShadowScanner, Deterministic) {
  expect_deterministic("function f() {} let g = 1; class C { f() {} g = 2; m() { return f() + g; } }",
                       [](ast::Module& m) { qualify(m, "io.pkg"); }, "qualify");
}

TEST(ArkTsEmitScanner, CollectsExportedNames) {
  HygieneHolder h;
  // The outward name is the one collected: a as b yields b. String names and namespace exports
  // yield nothing, while a from clause makes no difference.
  struct Case {
    const char* src;
    std::vector<std::string> want;
  } cases[] = {
      {"export { a };", {"a"}},
      {"export { a as b, c };", {"b", "c"}},
      {"export { a as 'x' };", {}},
      {"export { a, b } from 'm';", {"a", "b"}},
      {"export * as ns from 'm';", {}},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    std::vector<std::string> out;
    // The export must be the first item of the source, and namespace re-exports are read as a
    // NamedExport as well.
    ArkTsEmitScanner::collect_export_names(out, m.body[0].as<ast::ModuleDecl>().as<ast::NamedExport>());
    EXPECT_EQ(out, c.want) << c.src;
  }
}

}  // namespace
}  // namespace zek::transforms
