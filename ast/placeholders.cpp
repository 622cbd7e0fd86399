/*
 * Builds the nodes that stand in for removed ones and swaps them in: the take functions move the
 * old node out with std::exchange, so its slot still holds a node afterwards.
 */
#include "ast/placeholders.h"

namespace zek::ast {

Expr placeholder_expr() { return Expr(Invalid{SourceSpan()}); }

Box<Pat> placeholder_pat() { return Box<Pat>(Pat(Invalid{SourceSpan()})); }

MemberExpr placeholder_member_expr() {
  return MemberExpr{SourceSpan(), Box<Expr>(placeholder_expr()),
                    MemberKey(Ident{SourceSpan(), Atom(), false})};
}

Decl dummy_decl() {
  return Decl(Box<VarDecl>(VarDecl{SourceSpan(), VarDeclKind::Var, false, {}}));
}

Expr take_expr(Expr& e) { return std::exchange(e, placeholder_expr()); }
// Empties the node inside the box, not the box, which must therefore hold one.
Expr take_expr(Box<Expr>& e) { return take_expr(*e); }
Pat take_pat(Pat& p) { return std::exchange(p, Pat(Invalid{SourceSpan()})); }
Pat take_pat(Box<Pat>& p) { return take_pat(*p); }
MemberExpr take_member_expr(MemberExpr& m) { return std::exchange(m, placeholder_member_expr()); }
Decl take_decl(Decl& d) { return std::exchange(d, dummy_decl()); }

bool is_placeholder(const Expr& e) { return e.is<Invalid>(); }
bool is_placeholder(const Pat& p) { return p.is<Invalid>(); }
bool is_placeholder(const Decl& d) {
  const auto* var = d.get_if<Box<VarDecl>>();
  // Kind and span are not compared, so a Let declaration with no declarators also counts.
  return var && *var && (*var)->decls.empty();
}

Box<Expr> expr_from_exprs(List<Box<Expr>> exprs) {
  // Hands over the existing box, with no new node.
  if (exprs.size() == 1) return std::move(exprs.front());
  return Box<Expr>(Expr(SeqExpr{SourceSpan(), std::move(exprs)}));
}

}  // namespace zek::ast
