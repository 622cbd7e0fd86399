#pragma once
// Node builders for passes. Each takes one record of named fields, written with designated
// initialisers: the records give their fields no defaults (but where a field is plainly
// optional), so a field left out is a compiler warning (-Wmissing-field-initializers, on for
// the transforms layers) rather than a silent empty value. Every builder takes the span its
// node carries; the nodes it wraps around its arguments carry the same span.
//
//   Box<Expr> pow = tk::call({.span = s,
//                             .callee = tk::member({.span = s, .obj = tk::ident_expr({.span = s, .name = "Math"}),
//                                                   .prop = "pow"}),
//                             .args = tk::args(std::move(x), std::move(y))});
#include <utility>

#include "ast/nodes.h"
#include "ast/placeholders.h"  // take, replace: moving nodes out of the tree

namespace zek::toolkit {

using namespace zek::ast;

struct IdentSpec {
  SourceSpan span;
  Atom name;
};
Ident ident(IdentSpec s);
Box<Expr> ident_expr(IdentSpec s);
// A binding of a name (a pattern without a type annotation).
Pat binding(IdentSpec s);
// A binding of a name already made (a temporary, a name taken from the source).
Pat binding(Ident id);

struct StrSpec {
  SourceSpan span;
  Atom value;
};
Str str(StrSpec s);
Box<Expr> str_expr(StrSpec s);

struct NumSpec {
  SourceSpan span;
  double value;
};
Box<Expr> num_expr(NumSpec s);

struct BoolSpec {
  SourceSpan span;
  bool value;
};
Box<Expr> bool_expr(BoolSpec s);

Box<Expr> null_expr(SourceSpan span);
Box<Expr> this_expr(SourceSpan span);

// obj.prop
struct MemberSpec {
  SourceSpan span;
  Box<Expr> obj;
  Atom prop;
};
Box<Expr> member(MemberSpec s);

// obj[prop]
struct IndexSpec {
  SourceSpan span;
  Box<Expr> obj;
  Box<Expr> index;
};
Box<Expr> index(IndexSpec s);

struct CallSpec {
  SourceSpan span;
  Box<Expr> callee;
  List<ExprOrSpread> args;
};
Box<Expr> call(CallSpec s);

struct NewSpec {
  SourceSpan span;
  Box<Expr> callee;
  List<ExprOrSpread> args;
};
Box<Expr> new_expr(NewSpec s);

// One argument without spread.
ExprOrSpread arg(Box<Expr> expr);

// Arguments without spread, in order.
template <typename... E>
List<ExprOrSpread> args(E&&... exprs) {
  List<ExprOrSpread> out;
  out.reserve(sizeof...(exprs));
  (out.push_back(ExprOrSpread{std::nullopt, Box<Expr>(std::forward<E>(exprs))}), ...);
  return out;
}

struct BinSpec {
  SourceSpan span;
  BinaryOperator op;
  Box<Expr> left;
  Box<Expr> right;
};
Box<Expr> bin(BinSpec s);

struct UnarySpec {
  SourceSpan span;
  UnaryOperator op;
  Box<Expr> arg;
};
Box<Expr> unary(UnarySpec s);

// left op right, where left is an expression target (a name or a member).
struct AssignSpec {
  SourceSpan span;
  AssignOperator op;
  Box<Expr> left;
  Box<Expr> right;
};
Box<Expr> assign(AssignSpec s);

struct CondSpec {
  SourceSpan span;
  Box<Expr> test;
  Box<Expr> cons;
  Box<Expr> alt;
};
Box<Expr> cond(CondSpec s);

Box<Expr> paren(SourceSpan span, Box<Expr> expr);
// One expression for a list: itself when there is one, else a sequence.
Box<Expr> seq(SourceSpan span, List<Box<Expr>> exprs);

struct ArrowSpec {
  SourceSpan span;
  List<Pat> params;
  ArrowBody body;
  bool is_async = false;
};
Box<Expr> arrow(ArrowSpec s);

// ---- statements
Stmt expr_stmt(SourceSpan span, Box<Expr> expr);
Stmt return_stmt(SourceSpan span, Opt<Box<Expr>> arg);
BlockStmt block(SourceSpan span, List<Stmt> stmts);
Stmt block_stmt(SourceSpan span, List<Stmt> stmts);

struct VarSpec {
  SourceSpan span;
  VarDeclKind kind;
  Pat name;
  Opt<Box<Expr>> init;
};
// One declaration of one binding: `kind name = init;`.
Stmt var_decl(VarSpec s);

struct DeclaratorSpec {
  SourceSpan span;
  Pat name;
  Opt<Box<Expr>> init;
};
// `name = init`, one entry of a declaration.
VarDeclarator declarator(DeclaratorSpec s);

struct VarDeclsSpec {
  SourceSpan span;
  VarDeclKind kind;
  List<VarDeclarator> decls;
};
// One declaration of several bindings: `kind a = x, b = y;`.
Stmt var_decls(VarDeclsSpec s);

struct IfSpec {
  SourceSpan span;
  Box<Expr> test;
  Stmt cons;
  Opt<Stmt> alt;
};
Stmt if_stmt(IfSpec s);

ModuleItem item(Stmt s);

}  // namespace zek::toolkit

namespace zek {
namespace tk = toolkit;
}
