// Run blocks, printed as Kotlin (each top-level block is a `val runBlockN = run` property).
#include <gtest/gtest.h>

#include "ast/span.h"
#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/run_blocks.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(RunBlockWrapper, Table) {
  expect_table(
      {
          {"import { a } from \"m\"; console.log(1); let x = 2; x++; foo(); function f() {} if (x) {}", "import m.a\n{\n    console.log(1)\n}\nvar x = 2\n{\n    x++\n    foo()\n}\nfun f() {}\n{\n    if (x) {}\n}\n"},
          {"function f() {} class C {}", "fun f() {}\nopen class C {\n}\n"},
          {"a(); b();", "{\n    a()\n    b()\n}\n"},
          {"a(); const y = 1; b();", "{\n    a()\n}\nval y = 1\n{\n    b()\n}\n"},
          // A source block inside a run block runs in place, not as a lambda.
          {"{ a(); } b();", "{\n    a()\n    b()\n}\n"},
          {"{ const v = 1; a(v); } b();", "{\n    run {\n        val v = 1\n        a(v)\n    }\n    b()\n}\n"},
          {"outer: for (;;) { break outer; }", "{\n    outer@ for(;;){\n        break@outer\n    }\n}\n"},
      },
      kotlin::wrap_run_blocks, kotlin_after);
}

TEST(RunBlockWrapper, DecoratorStatementEndsARun) {
  // A statement made only of decorators is left by an earlier pass; put one between a() and b().
  expect_table({{"a(); b();", "{\n    a()\n}\n{\n    b()\n}\n"}},
               [](ast::Module& m) {
                 ast::DecoratorStmt d{ast::SourceSpan(), {}};
                 m.body.insert(m.body.begin() + 1, ast::ModuleItem(ast::Stmt(std::move(d))));
                 kotlin::wrap_run_blocks(m);
               },
               kotlin_after);
}

// A namespace body is grouped like the module body, inside the innermost body of A.B.
TEST(RunBlockWrapper, NamespaceBodies) {
  expect_table({{"x(); a(); b(); const z = 1; c();", "{\n    x();\n}module A.B {\n    {\n        a();\n        b();\n    }\n    const z = 1;\n    {\n        c();\n    }}\n"}},
               [](ast::Module& m) {
                 wrap_in_namespace(m, 1);
                 kotlin::wrap_run_blocks(m);
               },
               ts_after);
}

TEST(RunBlockWrapper, BlockTakesTheSpanOfItsFirstStatement) {
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse("let v = 0; a(); bb();");
  ast::SourceSpan first = ast::span_of(m.body[1].as<ast::Stmt>());
  kotlin::wrap_run_blocks(m);
  ASSERT_EQ(m.body.size(), 2u);
  const auto& block = m.body[1].as<ast::Stmt>().as<ast::BlockStmt>();
  EXPECT_EQ(block.span, first);
  EXPECT_EQ(block.stmts.size(), 2u);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
