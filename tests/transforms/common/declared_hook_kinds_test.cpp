// A pass that names the kinds its hooks act on (kLeaveExprKinds and its siblings) is walked
// with its hooks called for those kinds only, so a kind it acts on but left out of the
// declaration would silently not be rewritten. Each pass here runs twice over every source:
// once walked as its own type (the declaration honoured) and once in the walks' unknown state,
// where every hook is called for every kind. The printed trees must be the same.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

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

// Sources holding the expression and statement kinds the passes below act on, and kinds
// around them that they do not.
constexpr std::string_view kSources[] = {
    "let a = 1; let b = 2.5; a += b; a **= 2; a = a + b * 3 - (a / b); c = !d;",
    "let m: Map; let s: Set = new Set(); x instanceof Map; y instanceof Array; el.getAndroidView();",
    "if (a) f(); else if (b) g(); else { h(); } const r = /ab+c/g; q = a ? /x/ : 'y';",
    "for (const k in o) { f(k); } for (const v of xs) g(v); outer: for (let i = 0; i < n; i++) { if (i) continue outer; }",
    "while (a) { a--; } do { b++; } while (b < 3); switch (x) { case 1: y(); break; default: z(); }",
    "typeof x === 'string'; typeof y == 'number' && typeof z !== 'boolean'; const t = typeof w;",
    "function f(n: number): number { return n * 2 + Number('3'); } const g = (x) => x + 1; new Foo(1, 2);",
    "kiv_request('a', 1).then((r) => r); kiv.request(x, f(y)); class C { m() { return this.v++; } }",
};

// The printed tree of `src` after the pass `make` gives, walked as its own type (typed) or in
// the walks' unknown state (not typed).
template <typename Make>
std::string run(std::string_view src, Make make, bool typed) {
  auto m = parse(src);
  auto pass = make();
  // Marked as found with nothing kept: the typed entries (also those a pass calls on itself)
  // leave it so, and every hook is called for every kind.
  if (!typed) pass.walk_state.kept = visit::kWalkFound;
  for (auto& item : m.body) {
    if (typed) visit::visit_mut_with(item, pass);
    else visit::visit_mut_with(item, static_cast<visit::VisitMut&>(pass));
  }
  if (typed) {
    EXPECT_NE(pass.walk_state.kept, 0u) << "the typed walk did not know the pass's type";
  }
  return print(m, false);
}

template <typename Make>
void expect_declared_kinds_cover(std::string_view name, Make make) {
  for (std::string_view src : kSources) EXPECT_EQ(run(src, make, true), run(src, make, false)) << name << ": " << src;
}

TEST(DeclaredHookKinds, CoverEveryKindTheHookActsOn) {
  HygieneHolder h;
  expect_declared_kinds_cover("ExtApiRequestRewriter", [] { return ExtApiRequestRewriter(); });
  expect_declared_kinds_cover("ForInOfLowering", [] { return ForInOfLowering(); });
  expect_declared_kinds_cover("AndroidViewRewriter kotlin",
                              [] { return AndroidViewRewriter(default_generic_arg_counts(), TargetLanguage::Kotlin); });
  expect_declared_kinds_cover("AndroidViewRewriter swift",
                              [] { return AndroidViewRewriter(default_generic_arg_counts(), TargetLanguage::Swift); });
  expect_declared_kinds_cover("DeclarationStmtRewriter", [] { return DeclarationStmtRewriter(); });
  expect_declared_kinds_cover("LoopsLowering", [] { return LoopsLowering(TargetLanguage::Kotlin); });
  expect_declared_kinds_cover("NumberLiteralRewriter", [] { return NumberLiteralRewriter(); });
  expect_declared_kinds_cover("NumberLowering", [] { return NumberLowering(false); });
  expect_declared_kinds_cover("NumberLowering objects", [] { return NumberLowering(true); });
  expect_declared_kinds_cover("OperatorAssignRewriter", [] { return OperatorAssignRewriter(); });
  expect_declared_kinds_cover("RegExpLiteralLowering", [] { return RegExpLiteralLowering(); });
  expect_declared_kinds_cover("TypeofCheckRewriter", [] { return TypeofCheckRewriter(true, false); });
  expect_declared_kinds_cover("TypeofCheckRewriter swift names", [] { return TypeofCheckRewriter(false, true); });
}

// The check itself catches a declaration that leaves out a kind the hook acts on.
struct UnderDeclared : visit::VisitMut {
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<Expr, CallExpr>();
  void leave_expr(Expr& e) override {
    if (auto* id = e.get_if<Ident>()) id->sym = Atom("renamed");
  }
};

TEST(DeclaredHookKinds, ALeftOutKindShowsAsADifference) {
  HygieneHolder h;
  auto make = [] { return UnderDeclared(); };
  EXPECT_EQ(run("f(x);", make, true), "f(x);\n");
  EXPECT_EQ(run("f(x);", make, false), "renamed(renamed);\n");
}

}  // namespace
}  // namespace zek::transforms
