#pragma once
// What a pass leaves behind when it takes a node out of the tree, and small builders.
//
// Every placeholder carries the empty span (lo, hi and ctxt 0) throughout; an identifier
// inside one has the empty atom as its name.
#include <utility>

#include "ast/nodes.h"

namespace zek::ast {

// The Invalid expression with the empty span.
Expr placeholder_expr();
// A new box holding the Invalid pattern with the empty span.
Box<Pat> placeholder_pat();
// Empty span, a new box holding the placeholder expression as `obj`, and as `prop` the
// Ident variant with the empty atom (not optional).
MemberExpr placeholder_member_expr();
// A Var declaration holding a new empty VarDecl: kind Var, not declared, no declarators.
Decl dummy_decl();

// Take a node out and leave the matching placeholder in its place.
Expr take_expr(Expr& e);
Expr take_expr(Box<Expr>& e);
Pat take_pat(Pat& p);
Pat take_pat(Box<Pat>& p);
MemberExpr take_member_expr(MemberExpr& m);
Decl take_decl(Decl& d);

// One expression from a list: a single expression is returned itself (no sequence around
// it); an empty list or several expressions become a sequence with the empty span holding
// the whole list in order.
Box<Expr> expr_from_exprs(List<Box<Expr>> exprs);

}  // namespace zek::ast
