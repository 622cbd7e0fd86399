#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/if_type_guards.h"

namespace zek::swift {
namespace transforms_swift_if_type_guards_test {

// The type-guard call is read by nothing later: the pass leaves every if as it is.
const pass_test::Row kRows[] = {
    {"instanceof tests", "if (a instanceof A && b instanceof B) f();\nelse if (c instanceof C) g();",
     "if (a instanceof A && b instanceof B) f();\nelse if (c instanceof C) g();"},
    {"if expressions and nested ifs", "function h() { if (x instanceof X) { if (y instanceof Y) k(); } }",
     "function h() { if (x instanceof X) { if (y instanceof Y) k(); } }"},
};

TEST(SwiftIfTypeGuardBuilder, ChangesNothing) { pass_test::expect_rows(kRows, {build_if_type_guards}, {.loose = true}); }

}  // namespace
}  // namespace zek::swift
