// Declared hook kinds of the Swift passes cover every kind their hooks act on (see
// declared_kinds_check.h).
#include <gtest/gtest.h>

#include "declared_kinds_check.h"
#include "pass_test_support.h"
#include "transforms/swift/dates.h"
#include "transforms/swift/instanceof.h"
#include "transforms/swift/new_array.h"
#include "transforms/swift/promises.h"
#include "transforms/swift/set_type_args.h"

namespace zek::swift {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// Each line gives a pass's name and a factory that builds a fresh instance of it. The factory is
// handed a module, but these five passes are default-constructed and need nothing from it, so the
// parameter stays unnamed. A pass is covered only if it has a line here, with its name spelled by
// hand.
TEST(SwiftDeclaredHookKinds, CoverEveryKindTheHookActsOn) {
  HygieneHolder h;
  expect_declared_kinds_cover("SwiftDateRewriter", [](Module&) { return SwiftDateRewriter(); });
  expect_declared_kinds_cover("SwiftInstanceofRewriter", [](Module&) { return SwiftInstanceofRewriter(); });
  expect_declared_kinds_cover("SwiftNewArrayRewriter", [](Module&) { return SwiftNewArrayRewriter(); });
  expect_declared_kinds_cover("SwiftPromiseLowering", [](Module&) { return SwiftPromiseLowering(); });
  expect_declared_kinds_cover("SwiftSetTypeArgEraser", [](Module&) { return SwiftSetTypeArgEraser(); });
}

}  // namespace
}  // namespace zek::swift
