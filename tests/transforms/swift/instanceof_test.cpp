// Type tests become the runtime's test with the type's metatype.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/instanceof.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

TEST(SwiftInstanceofRewriter, Table) {
  expect_table(
      {
          {"x instanceof Foo;", "ZEKiOS.instanceof(x, Foo.self);\n"},
          {"x instanceof Array;", "ZEKiOS.instanceof(x, Array.self);\n"},
          {"x instanceof ns.Foo;", "ZEKiOS.instanceof(x, ns.Foo.self);\n"},
          {"!(x instanceof Foo);", "!(ZEKiOS.instanceof(x, Foo.self));\n"},
          {"a && b instanceof C;", "a && ZEKiOS.instanceof(b, C.self);\n"},
          // The inner test first: it becomes the outer call's first argument.
          {"(a instanceof B) instanceof C;", "ZEKiOS.instanceof((ZEKiOS.instanceof(a, B.self)), C.self);\n"},
          {"f((x) => x instanceof A, function (y = z instanceof B) {});",
           "f((x)=>ZEKiOS.instanceof(x, A.self), function(y = ZEKiOS.instanceof(z, B.self)) {});\n"},
          {"class K { p = v instanceof A; m() { return `${w instanceof B}`; } }",
           "class K {\n    p = ZEKiOS.instanceof(v, A.self);\n    m() {\n        return `${ZEKiOS.instanceof(w, B.self)}`;\n    }\n}\n"},
          // Other operators stay.
          {"'k' in o; a < b;", "'k' in o;\na < b;\n"},
      },
      walk<swift::SwiftInstanceofRewriter>());
}

TEST(SwiftInstanceofRewriter, CallKeepsTheTestsPosition) {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse("x instanceof Foo;");
  const SourceSpan test_span = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<BinExpr>().span;
  swift::SwiftInstanceofRewriter pass;
  visit::visit_mut_with(m.body, pass);
  const auto& call = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>();
  EXPECT_EQ(call.span, test_span);
  EXPECT_FALSE(call.span.is_dummy());
  // What the pass builds has no position.
  EXPECT_EQ(call.callee.as<Box<Expr>>()->as<MemberExpr>().span, SourceSpan());
}

}  // namespace
}  // namespace zek::swift_pass_test
