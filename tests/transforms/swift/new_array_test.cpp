// Array constructions with elements become the labelled initialiser call.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/new_array.h"

namespace zek::swift_pass_test {
namespace {

TEST(SwiftNewArrayRewriter, Table) {
  expect_table(
      {
          {"new Array(1, 2, 3);", "Array.init(elements = 1, 2, 3);\n"},
          // One argument is one element, not a length.
          {"new Array(5);", "Array.init(elements = 5);\n"},
          // The call carries the type argument too (the printer does not write a call's).
          {"new Array<string>(s);", "Array<string>.init(elements = s);\n"},
          {"new Array(); new Array;", "new Array();\nnew Array;\n"},
          // The first element's spread cannot carry the label and goes; later ones keep theirs.
          {"new Array(...xs);", "Array.init(elements = xs);\n"},
          {"new Array(a, ...xs);", "Array.init(elements = a, ...xs);\n"},
          // Labels written in the source stay.
          {"new Array(count = 3, repeating = 0);", "Array.init(count = 3, repeating = 0);\n"},
          {"new globalThis.Array(1); new Arr(1); new array(1); Array(1, 2);",
           "new globalThis.Array(1);\nnew Arr(1);\nnew array(1);\nArray(1, 2);\n"},
          // Constructions in the arguments are rewritten too.
          {"new Array(new Array(1));", "Array.init(elements = Array.init(elements = 1));\n"},
          {"f(() => new Array(x));", "f(()=>Array.init(elements = x));\n"},
      },
      walk<swift::SwiftNewArrayRewriter>());
}

TEST(SwiftNewArrayRewriter, CallKeepsTheTypeArguments) {
  pass_test::HygieneHolder h;
  ast::Module m = pass_test::parse("new Array<string>(s); new Array(t);");
  swift::SwiftNewArrayRewriter pass;
  visit::visit_mut_with(m.body, pass);
  const auto& typed = m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>();
  ASSERT_TRUE(typed.type_args);
  EXPECT_TRUE((*typed.type_args)->params[0]->is<ast::TsKeywordType>());
  EXPECT_EQ(typed.span, SourceSpan());
  EXPECT_FALSE(m.body[1].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>().type_args);
}

}  // namespace
}  // namespace zek::swift_pass_test
