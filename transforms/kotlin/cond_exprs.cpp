#include "transforms/kotlin/expression_rewrites.h"

#include <vector>

#include "ast/span.h"
#include "transforms/toolkit/build.h"

namespace zek::kotlin {

using namespace zek::ast;

Box<Stmt> branch_block(Box<Expr> e) {
  SourceSpan s = span_of(*e);
  List<Stmt> stmts;
  stmts.push_back(tk::expr_stmt(s, std::move(e)));
  return Box<Stmt>(tk::block_stmt(s, std::move(stmts)));
}

// A conditional in the else branch of another is the next link of an else-if chain, which
// prints flat: nested blocks would indent each link further than the one before. The chain
// is gathered in a loop and built from its last link up.
void CondExprRewriter::enter_expr(Expr& n) {
  auto* c = n.get_if<CondExpr>();
  if (!c) return;
  std::vector<CondExpr*> links{c};
  while (auto* next = links.back()->alt->get_if<CondExpr>()) links.push_back(next);
  Box<Stmt> alt = branch_block(std::move(links.back()->alt));
  for (size_t i = links.size(); i-- > 1;) {
    CondExpr& link = *links[i];
    alt = Box<Stmt>(Stmt(IfStmt{link.span, std::move(link.test), branch_block(std::move(link.cons)), std::move(alt)}));
  }
  IfStmt made{c->span, std::move(c->test), branch_block(std::move(c->cons)), std::move(alt)};
  n = Expr(std::move(made));
}

void rewrite_cond_exprs(Module& module) {
  CondExprRewriter pass;
  visit::visit_mut_with(module, pass);
}

}  // namespace zek::kotlin
