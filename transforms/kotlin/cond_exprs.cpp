#include "transforms/kotlin/expression_rewrites.h"

#include "ast/span.h"
#include "transforms/toolkit/build.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

Box<Stmt> branch_block(Box<Expr> e) {
  SourceSpan s = span_of(*e);
  List<Stmt> stmts;
  stmts.push_back(tk::expr_stmt(s, std::move(e)));
  return Box<Stmt>(tk::block_stmt(s, std::move(stmts)));
}

}  // namespace

void CondExprRewriter::enter_expr(Expr& n) {
  auto* c = n.get_if<CondExpr>();
  if (!c) return;
  IfStmt made{c->span, std::move(c->test), branch_block(std::move(c->cons)), branch_block(std::move(c->alt))};
  n = Expr(std::move(made));
}

void rewrite_cond_exprs(Module& module) {
  CondExprRewriter pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
