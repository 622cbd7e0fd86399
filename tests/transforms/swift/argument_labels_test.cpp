// Arguments written as assignments to a bare name become the argument-label marker.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/argument_labels.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

TEST(SwiftArgumentLabelRewriter, Table) {
  expect_table(
      {
          {"f(a = 1, 2);", "f(ZEKiOS.argumentLabel(a, 1), 2);\n"},
          {"new Foo(name = n); obj?.run(flag = true);",
           "new Foo(ZEKiOS.argumentLabel(name, n));\nobj?.run(ZEKiOS.argumentLabel(flag, true));\n"},
          {"class A extends B { constructor() { super(value = v); } }",
           "class A extends B {\n    constructor(){\n        super(ZEKiOS.argumentLabel(value, v));\n    }\n}\n"},
          // Parentheses around the whole argument are looked through.
          {"f((a = 1));", "f(ZEKiOS.argumentLabel(a, 1));\n"},
          // Compound assignments, member and destructuring targets and plain arguments stay.
          {"f(a += 1, o.a = 1, [a, b] = pair, a);", "f(a += 1, o.a = 1, [a, b] = pair, a);\n"},
          // The spread goes with the label.
          {"f(...(a = 1));", "f(ZEKiOS.argumentLabel(a, 1));\n"},
          // A chained assignment labels its value too.
          {"f(a = b = 2);", "f(ZEKiOS.argumentLabel(a, ZEKiOS.argumentLabel(b, 2)));\n"},
          {"f(a = g(b = 1));", "f(ZEKiOS.argumentLabel(a, g(ZEKiOS.argumentLabel(b, 1))));\n"},
          // Only whole arguments.
          {"f([a = 1]); f(x + (a = 1));", "f([\n    a = 1\n]);\nf(x + (a = 1));\n"},
          {"Array.init(elements = 1, 2);", "Array.init(ZEKiOS.argumentLabel(elements, 1), 2);\n"},
          // Calls in decorators, property values and parameter defaults are reached.
          {"@d(f(a = 1)) class K { p = g(b = 2); m(@e(h(c = 3)) x = k(d = 4)) {} }",
           "@d(f(ZEKiOS.argumentLabel(a, 1)))\nclass K {\n    p = g(ZEKiOS.argumentLabel(b, 2));\n    m(\n"
           "    @e(h(ZEKiOS.argumentLabel(c, 3)))\n    x = k(ZEKiOS.argumentLabel(d, 4))) {}\n}\n"},
      },
      walk<swift::SwiftArgumentLabelRewriter>());
}

TEST(SwiftArgumentLabelRewriter, MarkerKeepsTheAssignmentsPosition) {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse("f(a = 1);");
  const SourceSpan assign_span =
      m.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>().args[0].expr->as<AssignExpr>().span;
  swift::SwiftArgumentLabelRewriter pass;
  visit::visit_mut_with(m.body, pass);
  const auto& marker = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>().args[0].expr->as<CallExpr>();
  EXPECT_FALSE(assign_span.is_dummy());
  EXPECT_EQ(marker.span, assign_span);
  EXPECT_EQ(marker.callee.as<Box<Expr>>()->as<MemberExpr>().span, SourceSpan());
}

}  // namespace
}  // namespace zek::swift_pass_test
