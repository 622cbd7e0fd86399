// The passes whose output order comes from tables they build give the same tree on repeat
// and with eight runs in flight.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/kotlin/accessor_annotations.h"
#include "transforms/kotlin/map_literals.h"
#include "transforms/kotlin/reified_generics.h"
#include "transforms/kotlin/switches.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(KotlinDeterminism, SameTreeOnRepeatAndInFlight) {
  pass_test::expect_deterministic("function f<T, U, V>(x) { a(x as V); b(x as U); c(x as T); return x as V; }",
                                  [](ast::Module& m) { kotlin::mark_reified_generics(m, true); }, "token constants");
  pass_test::expect_deterministic(
      "let a = f(); let A = g(); let b = 1; function getB() {} class C { isX = f(); x = g(); y = 1; Y = 2; }",
      kotlin::annotate_jvm_accessors, "accessor annotations");
  pass_test::expect_deterministic("v = zekMapOf({z: 1, a: 2, [k]: 3, 1: 4}); w = _zM([[\"q\", 1], [\"b\", 2]]);",
                                  [](ast::Module& m) { (void)kotlin::rewrite_map_of_calls(m); }, "map entries");
  pass_test::expect_deterministic("switch (x) { case 1: a(); case 2: case 3: b(); default: c(); case 4: d(); }",
                                  kotlin::lower_switches, "switch lowering");
}

}  // namespace
}  // namespace zek::kotlin_pass_test
