// Declared hook kinds of the Kotlin passes cover every kind their hooks act on (see
// declared_kinds_check.h).
#include <gtest/gtest.h>

#include "declared_kinds_check.h"
#include "pass_test_support.h"
#include "transforms/kotlin/class_refs.h"
#include "transforms/kotlin/expression_rewrites.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/map_literals.h"
#include "transforms/kotlin/member_refs.h"
#include "transforms/kotlin/number_statics.h"
#include "transforms/kotlin/reified_generics.h"
#include "transforms/kotlin/sequences.h"
#include "transforms/kotlin/switches.h"

namespace zek::kotlin {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// Hands each Kotlin pass to the shared check as a label and a factory that builds the pass for a
// module. The list is written by hand, so a new pass is covered only once it has a line here.
// Label and type are separate too, and a rename has to change both.
TEST(KotlinDeclaredHookKinds, CoverEveryKindTheHookActsOn) {
  // Declared ahead of the checks so that it lives until the test ends, and every pass is built and
  // run while it exists.
  HygieneHolder h;
  expect_declared_kinds_cover("ClassRefRewriter", [](Module&) { return ClassRefRewriter(); });
  expect_declared_kinds_cover("CondExprRewriter", [](Module&) { return CondExprRewriter(); });
  expect_declared_kinds_cover("BitwiseNotLowering", [](Module&) { return BitwiseNotLowering(); });
  expect_declared_kinds_cover("OptionalChainRewriter", [](Module&) { return OptionalChainRewriter(); });
  expect_declared_kinds_cover("OptionalIndexGetRewriter", [](Module&) { return OptionalIndexGetRewriter(); });
  // This pass is constructed from the module, as are MemberRefRewriter and SwitchLowering below,
  // so their factories use the argument they are given; the others ignore it.
  expect_declared_kinds_cover("LabelledBlockLowering", [](Module& m) { return LabelledBlockLowering(m); });
  expect_declared_kinds_cover("ObjectLiteralMapOfWrapper", [](Module&) { return ObjectLiteralMapOfWrapper(); });
  expect_declared_kinds_cover("ZekMapOfRewriter", [](Module&) { return ZekMapOfRewriter(); });
  expect_declared_kinds_cover("ArrayAsCastRewriter", [](Module&) { return ArrayAsCastRewriter(); });
  expect_declared_kinds_cover("MemberRefRewriter", [](Module& m) { return MemberRefRewriter(m); });
  expect_declared_kinds_cover("NumberStaticsRewriter", [](Module&) { return NumberStaticsRewriter(); });
  expect_declared_kinds_cover("InstantiationTypeArgEraser", [](Module&) { return InstantiationTypeArgEraser(); });
  expect_declared_kinds_cover("SwitchLowering", [](Module& m) { return SwitchLowering(m); });
  expect_declared_kinds_cover("SequenceStatements", [](Module&) { return SequenceStatements(); });
}

}  // namespace
}  // namespace zek::kotlin
