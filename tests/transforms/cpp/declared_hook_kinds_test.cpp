// Declared hook kinds of the C++ passes cover every kind their hooks act on (see
// declared_kinds_check.h).
#include <gtest/gtest.h>

#include "declared_kinds_check.h"
#include "pass_test_support.h"
#include "transforms/cpp/css_enum_access.h"
#include "transforms/cpp/shared_block_vectors.h"

namespace zek::cpp {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

TEST(CppDeclaredHookKinds, CoverEveryKindTheHookActsOn) {
  HygieneHolder h;
  expect_declared_kinds_cover("CssEnumAccessRewriter", [](Module&) { return CssEnumAccessRewriter(); });
  expect_declared_kinds_cover("SharedBlockVectorRewriter", [](Module&) { return SharedBlockVectorRewriter(); });
}

}  // namespace
}  // namespace zek::cpp
