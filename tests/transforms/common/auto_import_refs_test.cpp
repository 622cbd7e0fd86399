/*
 * Checks the pass that names anonymous classes after the property they initialize. The rows go
 * through the scanner by way of the shared row harness, and a second check calls
 * scan_auto_import_refs directly for repeatable output.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/auto_import_refs.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// A name is given only if the key is a plain identifier and the value is the class itself: h =
// class {} becomes class h {}, while a class in parentheses, inside a call or already named is
// left as it is. Nested classes are handled at each level.
const Row kNameRows[] = {
    {"identifier key", "class A { handler = class { run() {} }; }", "class A { handler = class handler { run() {} }; }"},
    {"static and typed", "class A { static Inner: any = class extends B {}; }",
     "class A { static Inner: any = class Inner extends B {}; }"},
    {"named classes keep their name", "class A { h = class K {}; }", "class A { h = class K {}; }"},
    {"string, numeric and computed keys give no name",
     "class A { 'h' = class {}; 1 = class {}; [k] = class {}; }",
     "class A { 'h' = class {}; 1 = class {}; [k] = class {}; }"},
    {"other values stay", "class A { h = f(class {}); g = (class {}); }", "class A { h = f(class {}); g = (class {}); }"},
    {"nested: the inner class's property too", "class A { h = class { k = class {}; }; }",
     "class A { h = class h { k = class k {}; }; }"},
    {"class expressions and functions", "const X = class { p = class {}; }; function f() { class B { q = class {}; } }",
     "const X = class { p = class p {}; }; function f() { class B { q = class q {}; } }"},
};

TEST(AutoImportRefScanner, AnonymousClassValuesTakeThePropertyName) {
  expect_rows(kNameRows, {walk<AutoImportRefScanner>()});
  HygieneHolder h;
  expect_deterministic("class A { h = class {}; }", [](ast::Module& mod) { scan_auto_import_refs(mod.body); },
                       "determinism");
}

}  // namespace
}  // namespace zek::transforms
