// Declared hook kinds of the common passes cover every kind their hooks act on (see
// declared_kinds_check.h); and the check itself catches a kind left out.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "declared_kinds_check.h"
#include "pass_test_support.h"
#include "transforms/common/ext_api_requests.h"
#include "transforms/common/for_in_of.h"
#include "transforms/common/generic_args.h"
#include "transforms/common/if_blocks.h"
#include "transforms/common/loops.h"
#include "transforms/common/numbers.h"
#include "transforms/common/operators.h"
#include "transforms/common/regexp_literals.h"
#include "transforms/common/typeof_checks.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

TEST(DeclaredHookKinds, CoverEveryKindTheHookActsOn) {
  HygieneHolder h;
  // The check is given a factory, not a pass, because it builds a new pass for each of its two
  // runs over a source; state left by one run cannot reach the other. Some passes are listed a
  // second time with another target or flag, so that both settings are compared.
  expect_declared_kinds_cover("ExtApiRequestRewriter", [](Module&) { return ExtApiRequestRewriter(); });
  expect_declared_kinds_cover("ForInOfLowering", [](Module&) { return ForInOfLowering(); });
  expect_declared_kinds_cover("AndroidViewRewriter kotlin",
                              [](Module&) { return AndroidViewRewriter(default_generic_arg_counts(), TargetLanguage::Kotlin); });
  expect_declared_kinds_cover("AndroidViewRewriter swift",
                              [](Module&) { return AndroidViewRewriter(default_generic_arg_counts(), TargetLanguage::Swift); });
  expect_declared_kinds_cover("DeclarationStmtRewriter", [](Module&) { return DeclarationStmtRewriter(); });
  expect_declared_kinds_cover("LoopsLowering", [](Module&) { return LoopsLowering(TargetLanguage::Kotlin); });
  expect_declared_kinds_cover("NumberLiteralRewriter", [](Module&) { return NumberLiteralRewriter(); });
  expect_declared_kinds_cover("NumberLowering", [](Module&) { return NumberLowering(false); });
  expect_declared_kinds_cover("NumberLowering objects", [](Module&) { return NumberLowering(true); });
  expect_declared_kinds_cover("OperatorAssignRewriter", [](Module&) { return OperatorAssignRewriter(); });
  expect_declared_kinds_cover("RegExpLiteralLowering", [](Module&) { return RegExpLiteralLowering(); });
  expect_declared_kinds_cover("TypeofCheckRewriter", [](Module&) { return TypeofCheckRewriter(true, TargetLanguage::Kotlin); });
  expect_declared_kinds_cover("TypeofCheckRewriter swift", [](Module&) { return TypeofCheckRewriter(true, TargetLanguage::Swift); });
}

// The check itself catches a declaration that leaves out a kind the hook acts on.
struct UnderDeclared : visit::VisitMut {
  // Names calls only, while the hook below acts on identifiers. This mismatch is deliberate: it is
  // what the check has to make visible.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CallExpr>();
  void leave_expr(Expr& e) override {
    if (auto* id = e.get_if<Ident>()) id->sym = Atom("renamed");
  }
};

TEST(DeclaredHookKinds, ALeftOutKindShowsAsADifference) {
  HygieneHolder h;
  // Kept in a variable because `run_declared` takes the factory by non-const reference, to which a
  // temporary lambda cannot bind.
  auto make = [](Module&) { return UnderDeclared(); };
  // With the declaration honoured, the hook sees the call node alone, which is no Ident, so
  // nothing is renamed.
  EXPECT_EQ(run_declared("f(x);", make, true), "f(x);\n");
  // With the declaration ignored, the hook also sees the callee and the argument and renames both.
  // The two outputs differ, and this difference is what makes `expect_declared_kinds_cover` fail.
  EXPECT_EQ(run_declared("f(x);", make, false), "renamed(renamed);\n");
}

}  // namespace
}  // namespace zek::transforms
