// `new Date(...)` calls the initialiser by name.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/dates.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

// The match is on the bare, case-sensitive name under `new`, so `date` and `Dates` stay. Arguments
// are walked too, which is why the inner `new Date()` of the nested row changes as well, and a
// missing argument list stays missing.
TEST(SwiftDateRewriter, Table) {
  expect_table(
      {
          {"new Date();", "new Date.init();\n"},
          {"new Date(y, m, d);", "new Date.init(y, m, d);\n"},
          {"new Date;", "new Date.init;\n"},
          {"new Date(new Date().getTime());", "new Date.init(new Date.init().getTime());\n"},
          // Other uses of the name, and other callees, stay.
          {"Date.now(); Date(); Date.parse(s); let d: Date; x instanceof Date;",
           "Date.now();\nDate();\nDate.parse(s);\nlet d: Date;\nx instanceof Date;\n"},
          {"new globalThis.Date(); new date(); new Dates();", "new globalThis.Date();\nnew date();\nnew Dates();\n"},
          // A class of the module named Date is constructed the same way.
          {"class Date {} new Date();", "class Date {\n}\nnew Date.init();\n"},
      },
      walk<swift::SwiftDateRewriter>());
}

TEST(SwiftDateRewriter, MemberStandsWhereTheCalleeStood) {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse("new Date();");
  // Copied by value before the walk, because the pass replaces this callee with a member
  // expression.
  const SourceSpan callee_span = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<NewExpr>().callee->as<Ident>().span;
  swift::SwiftDateRewriter pass;
  visit::visit_mut_with(m.body, pass);
  const auto& member = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<NewExpr>().callee->as<MemberExpr>();
  // Without a real position here, the three comparisons below could pass on spans that are all
  // empty. The new member, its object and its property must each carry the old callee's span.
  EXPECT_FALSE(callee_span.is_dummy());
  EXPECT_EQ(member.span, callee_span);
  EXPECT_EQ(member.obj->as<Ident>().span, callee_span);
  EXPECT_EQ(member.prop.as<Ident>().span, callee_span);
}

}  // namespace
}  // namespace zek::swift_pass_test
