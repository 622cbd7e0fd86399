// Declared hook kinds of the ArkTS passes cover every kind their hooks act on (see
// declared_kinds_check.h).
#include <gtest/gtest.h>

#include "declared_kinds_check.h"
#include "pass_test_support.h"
#include "transforms/arkts/functions.h"
#include "transforms/arkts/json_objects.h"

namespace zek::arkts {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

TEST(ArkTSDeclaredHookKinds, CoverEveryKindTheHookActsOn) {
  HygieneHolder h;
  expect_declared_kinds_cover("FnExprToArrowRewriter", [](Module&) { return FnExprToArrowRewriter(); });
  expect_declared_kinds_cover("NestedFunctionRewriter", [](Module&) { return NestedFunctionRewriter(); });
  expect_declared_kinds_cover("InstanceofTypeArgsStripper", [](Module&) { return InstanceofTypeArgsStripper(); });
  expect_declared_kinds_cover("JsonObjectTypeRewriter", [](Module&) { return JsonObjectTypeRewriter(); });
}

}  // namespace
}  // namespace zek::arkts
