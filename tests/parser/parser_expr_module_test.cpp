// Expressions inside whole sources, where functions, generators, async functions and classes
// set the context that `yield`, `await`, `new.target` and class expressions depend on.
#include <gtest/gtest.h>

#include "parser_expr_support.h"
#include "parser_stmt_support.h"

namespace zek::parser::testing {
namespace {

// The expression of the first expression statement found in the body of the first function
// of the module, or of the module's first statement.
const ast::Expr* first_expr(const ast::List<ast::Stmt>& stmts) {
  // Only the top level of the list is searched, so an expression inside a nested block or `if` is
  // not found. A bare `return` has no argument and is passed over.
  for (const ast::Stmt& s : stmts) {
    if (s.is<ast::ExprStmt>()) return s.as<ast::ExprStmt>().expr.get();
    if (s.is<ast::ReturnStmt>() && s.as<ast::ReturnStmt>().arg) return s.as<ast::ReturnStmt>().arg->get();
  }
  return nullptr;
}

// A failed parse comes back as text before m.module is read, so a table row then shows the error
// instead of a shape. Recoverable errors leave ok() true and are compared separately by the
// caller. A function without a body, or with no expression in it, does not end the search: the
// next item is tried.
std::string fn_body_expr(const ParsedModule& m) {
  if (!m.ok()) return "error: " + m.error_summary();
  for (const ast::ModuleItem& item : m.module->body) {
    if (!item.is<ast::Stmt>()) continue;
    const ast::Stmt& s = item.as<ast::Stmt>();
    if (s.is<ast::Decl>() && s.as<ast::Decl>().is<ast::FnDecl>()) {
      const auto& body = s.as<ast::Decl>().as<ast::FnDecl>().function->body;
      if (body) {
        if (const ast::Expr* e = first_expr(body->stmts)) return shape(*e);
      }
    }
    if (s.is<ast::ExprStmt>()) return shape(*s.as<ast::ExprStmt>().expr);
  }
  return "none";
}

struct Case {
  const char* src;
  const char* shape;
  const char* errors;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Case.
void PrintTo(const Case& c, std::ostream* os) { *os << c.src; }

class ExprInSource : public ::testing::TestWithParam<Case> {};

TEST_P(ExprInSource, ShapeAndErrors) {
  const Case& c = GetParam();
  ParsedModule m = parse_module(c.src);
  EXPECT_EQ(fn_body_expr(m), c.shape);
  EXPECT_EQ(m.error_summary(), c.errors);
}

// `yield\nfoo` gives only `(yield)`: the line break ends the yield, and `foo` is a second
// statement that first_expr does not reach. In `function f() { await x }` the tree is still built,
// and the error at 21-22 covers the operand `x`, not the keyword at 15-20.
INSTANTIATE_TEST_SUITE_P(
    Table, ExprInSource,
    ::testing::Values(
        Case{"function* g() { yield }", "(yield)", ""}, Case{"function* g() { yield* h() }", "(yield* (call h))", ""},
        Case{"function* g() { yield\nfoo }", "(yield)", ""}, Case{"function* g() { yield /re/ }", "(yield /re/)", ""},
        Case{"function* g() { yield -1 }", "(yield (- 1))", ""},
        Case{"function* g() { f(yield) }", "(call f (yield))", ""},
        Case{"async function f() { await x }", "(await x)", ""},
        Case{"async function f() { await a + b }", "(+ (await a) b)", ""},
        Case{"function f() { await x }", "(await x)", "AwaitInFunction@21-22"},
        Case{"function f() { return new.target }", "new.target", ""},
        Case{"function f() { return function () {} }", "Fn", ""},
        Case{"function f() { return async () => 1 }", "(async=> [] 1)", ""},
        Case{"x = class { m() {} }", "(= x Class)", ""},
        Case{"x = () => { return 1 }", "(= x (=> [] {}))", ""},
        Case{"await x ? y : z", "(? (await x) y z)", ""}));

// ok() has to hold although an error is recorded, which pins TS1244 as recoverable. The search is
// for the code alone and leaves its position open.
TEST(ExprInSource, AbstractMembersOfClassExpressions) {
  ParsedModule m = parse_module("x = class { abstract m(): void; abstract p: number }");
  ASSERT_TRUE(m.ok()) << m.error_summary();
  EXPECT_NE(m.error_summary().find("TS1244"), std::string::npos) << m.error_summary();
}

// The star makes an argument compulsory and `)` cannot start one. The fatal error must be the
// labelled kind, naming what was being parsed.
TEST(ExprInSource, YieldArgumentFailureIsLabelled) {
  ParsedModule m = parse_module("function* g() { yield * ) }");
  ASSERT_FALSE(m.ok());
  ASSERT_TRUE(m.fatal);
  EXPECT_EQ(m.fatal->kind().kind(), SyntaxErrorKind::WithLabel);
  EXPECT_EQ(m.fatal->kind().static_text(), "Tried to parse an argument of yield");
}

TEST(ExprInSource, AwaitStarIsFatal) {
  ParsedModule m = parse_module("async function f() { await* x }");
  ASSERT_FALSE(m.ok()) << fn_body_expr(m) << " " << m.error_summary();
  EXPECT_EQ(m.fatal->kind().kind(), SyntaxErrorKind::AwaitStar);
}

}  // namespace
}  // namespace zek::parser::testing
