#pragma once
// Small statement helpers shared by the parts of the branch simplifier.
#include "ast/nodes.h"

namespace zek::opt {

class SettledStatements;

// Replaces `e` by the expression held in `inner` (a child of `e`).
inline void replace_expr(ast::Expr& e, ast::Box<ast::Expr>& inner) {
  ast::Expr taken = std::move(*inner);
  e = std::move(taken);
}

// Whether the branch simplifier's walk of `e` would change nothing: a name, a literal, `this`,
// a member read, binary operator, unary operator or update of such operands, or an array or
// object literal of them (plain properties only), up to `depth` levels (anything deeper or of
// another shape is taken as not idle, and walked). No function, class, pattern, statement,
// sequence, conditional or assignment can be inside such a shape, and an operator of it has
// no invalid operand, so the walk would only pass through.
bool compound_branch_walk_idle(const ast::Expr& e, int depth);
// Names, `this` and literals (most operands) answer without a call.
inline bool branch_walk_idle(const ast::Expr& e, int depth = 4) {
  switch (e.kind()) {
    case ast::Expr::Kind::Ident:
    case ast::Expr::Kind::This:
    case ast::Expr::Kind::Lit: return true;
    default: return compound_branch_walk_idle(e, depth);
  }
}

// A declaration statement holding `v`.
ast::Stmt var_decl_stmt(ast::VarDecl v);

// Cuts the list after its first top-level return or throw (kept) or unlabelled break (and,
// with `continue_ends`, unlabelled continue), which is removed. The function declarations and
// `var` names of what is cut are kept after the cut (as a `var` declaration without
// initialisers). Returns false, changing nothing, when what would be cut holds a `let`,
// `const` or `class` declaration. With the settled-statement notes, noted statements are
// not searched.
bool cut_after_jump(ast::List<ast::Stmt>& list, bool continue_ends, const SettledStatements* settled = nullptr);

// Whether the switch folding may change `s`. Only a literal, a name or a unary or update
// expression as the discriminant lets a case be known to match or not; with any other, only
// a switch without cases, or one whose cases with a test are all empty before a final
// default, folds.
bool switch_may_fold(const ast::SwitchStmt& s);

}  // namespace zek::opt
