/*
 * Builds syntax tree nodes from records passed by value, moving names, operands and lists out of
 * them into the new node, so a subtree handed in belongs to the result. Small builders feed larger
 * ones: an identifier becomes an expression or a pattern, and a declarator becomes a declaration
 * and then a statement. Nothing here checks that the parts make sense together.
 */
#include "transforms/toolkit/build.h"

#include "ast/placeholders.h"

namespace zek::toolkit {

Ident ident(IdentSpec s) { return Ident{s.span, std::move(s.name), false}; }
Box<Expr> ident_expr(IdentSpec s) { return Box<Expr>(ident(std::move(s))); }
Pat binding(IdentSpec s) { return binding(ident(std::move(s))); }
Pat binding(Ident id) { return Pat(BindingIdent{std::move(id), std::nullopt}); }

Str str(StrSpec s) { return Str{s.span, std::move(s.value), std::nullopt}; }
Box<Expr> str_expr(StrSpec s) { return Box<Expr>(Lit(str(std::move(s)))); }
Box<Expr> num_expr(NumSpec s) { return Box<Expr>(Lit(Number{s.span, s.value, std::nullopt})); }
Box<Expr> bool_expr(BoolSpec s) { return Box<Expr>(Lit(Bool{s.span, s.value})); }
Box<Expr> null_expr(SourceSpan span) { return Box<Expr>(Lit(Null{span})); }
Box<Expr> this_expr(SourceSpan span) { return Box<Expr>(ThisExpr{span}); }

// The property name becomes an identifier key that carries the span of the whole access, since the
// record has no span of its own for it.
Box<Expr> member(MemberSpec s) {
  return Box<Expr>(MemberExpr{s.span, std::move(s.obj), MemberKey(Ident{s.span, std::move(s.prop), false})});
}

Box<Expr> index(IndexSpec s) {
  return Box<Expr>(MemberExpr{s.span, std::move(s.obj), MemberKey(ComputedPropName{s.span, std::move(s.index)})});
}

Box<Expr> call(CallSpec s) {
  return Box<Expr>(CallExpr{s.span, CallTarget(std::move(s.callee)), std::move(s.args), std::nullopt});
}

Box<Expr> new_expr(NewSpec s) {
  NewExpr n;
  n.span = s.span;
  n.callee = std::move(s.callee);
  n.args = std::move(s.args);
  return Box<Expr>(std::move(n));
}

ExprOrSpread arg(Box<Expr> expr) { return ExprOrSpread{std::nullopt, std::move(expr)}; }
// The record's one span fills both span fields of the node. Operands go in as they are, with no
// ParenExpr put around them, so grouping has to come from `paren`.
Box<Expr> bin(BinSpec s) {
  return Box<Expr>(BinExpr{s.span, s.op, s.span, std::move(s.left), std::move(s.right)});
}

Box<Expr> unary(UnarySpec s) { return Box<Expr>(UnaryExpr{s.span, s.op, std::move(s.arg)}); }

Box<Expr> assign(AssignSpec s) {
  return Box<Expr>(AssignExpr{s.span, s.op, AssignLeft(std::move(s.left)), std::move(s.right)});
}

Box<Expr> cond(CondSpec s) {
  return Box<Expr>(CondExpr{s.span, std::move(s.test), std::move(s.cons), std::move(s.alt)});
}

Box<Expr> paren(SourceSpan span, Box<Expr> expr) { return Box<Expr>(ParenExpr{span, std::move(expr)}); }

// A list holding only `a` gives back `a` itself with its own span, and `span` goes unused; `a, b`
// becomes one SeqExpr at `span`. An empty list also yields a SeqExpr, with no entries.
Box<Expr> seq(SourceSpan span, List<Box<Expr>> exprs) {
  if (exprs.size() == 1) return std::move(exprs.front());
  return Box<Expr>(SeqExpr{span, std::move(exprs)});
}

Box<Expr> arrow(ArrowSpec s) {
  ArrowExpr a;
  a.span = s.span;
  a.params = std::move(s.params);
  a.body = Box<ArrowBody>(std::move(s.body));
  a.is_async = s.is_async;
  return Box<Expr>(std::move(a));
}

Stmt expr_stmt(SourceSpan span, Box<Expr> expr) { return Stmt(ExprStmt{span, std::move(expr)}); }
Stmt return_stmt(SourceSpan span, Opt<Box<Expr>> arg) { return Stmt(ReturnStmt{span, std::move(arg)}); }
BlockStmt block(SourceSpan span, List<Stmt> stmts) { return BlockStmt{span, std::move(stmts)}; }
Stmt block_stmt(SourceSpan span, List<Stmt> stmts) { return Stmt(block(span, std::move(stmts))); }

// Wraps the single binding in a list of one and hands it to `var_decls`, so both forms of
// declaration are built in one place. Reading `s.span` and `s.kind` afterwards is fine, as only
// the name and initialiser were moved out.
Stmt var_decl(VarSpec s) {
  List<VarDeclarator> one;
  one.push_back(declarator({.span = s.span, .name = std::move(s.name), .init = std::move(s.init)}));
  return var_decls({.span = s.span, .kind = s.kind, .decls = std::move(one)});
}

VarDeclarator declarator(DeclaratorSpec s) {
  return VarDeclarator{s.span, std::move(s.name), std::move(s.init), false, false};
}

Stmt var_decls(VarDeclsSpec s) { return Stmt(Decl(Box<VarDecl>(VarDecl{s.span, s.kind, false, std::move(s.decls)}))); }

Stmt if_stmt(IfSpec s) {
  IfStmt n;
  n.span = s.span;
  n.test = std::move(s.test);
  n.cons = Box<Stmt>(std::move(s.cons));
  // `alt` is dereferenced only when present; otherwise the node keeps its default.
  if (s.alt) n.alt = Box<Stmt>(std::move(*s.alt));
  return Stmt(std::move(n));
}

ModuleItem item(Stmt s) { return ModuleItem(std::move(s)); }

}  // namespace zek::toolkit
