/*
 * Wraps names and nodes in the layers a tree needs, so that nested calls read much like the source
 * they stand for. An identifier becomes a boxed expression, then a statement, then a module item,
 * each step by one call. Node arguments are taken by value and moved into the new node, so
 * ownership passes to the tree under construction.
 */
#pragma once
// Short constructors for hand-built trees in the walk tests. Spans given as a number n cover
// [n, n+1); nodes built without a number carry the dummy span, which the recorders ignore.
#include <utility>

#include "ast/nodes.h"

namespace zek::walk_test {

using namespace zek::ast;

inline SourceSpan sp(uint32_t lo) { return SourceSpan::from(lo, lo + 1); }
// Zero means "no position", so a recorded node has to be numbered from 1 upwards.
inline Ident id(const char* name, uint32_t lo = 0) { return Ident{lo ? sp(lo) : SourceSpan(), Atom(name), false}; }
inline Box<Expr> ex(const char* name) { return Box<Expr>(Expr(id(name))); }
// Boxes any node type that Expr can hold; the node is moved, so move-only parts inside it are
// allowed.
template <typename T>
Box<Expr> bx(T node) {
  return Box<Expr>(Expr(std::move(node)));
}
inline Pat bind(const char* name) { return BindingIdent{id(name), std::nullopt}; }
inline Box<TsType> tref(const char* name, uint32_t lo = 0) {
  return Box<TsType>(TsType(TsTypeRef{lo ? sp(lo) : SourceSpan(), TsEntityName(id(name)), std::nullopt}));
}
inline Box<TsTypeAnn> ann(const char* name, uint32_t lo = 0) {
  return Box<TsTypeAnn>(TsTypeAnn{lo ? sp(lo) : SourceSpan(), tref(name)});
}
inline Stmt expr_stmt(Box<Expr> e) { return ExprStmt{SourceSpan(), std::move(e)}; }
inline ModuleItem item(Stmt s) { return ModuleItem(std::move(s)); }
inline ModuleItem item(ModuleDecl d) { return ModuleItem(std::move(d)); }
inline ModuleItem expr_item(Box<Expr> e) { return item(expr_stmt(std::move(e))); }
inline ModuleItem decl_item(Decl d) { return item(Stmt(std::move(d))); }
inline BlockStmt block(List<Stmt> stmts = {}) { return BlockStmt{SourceSpan(), std::move(stmts)}; }
// The function always gets a body: with no statements it is an empty block, not an absent one.
inline Box<Function> fn(List<Param> params = {}, List<Stmt> body = {}) {
  Function f;
  f.params = std::move(params);
  f.body = block(std::move(body));
  return Box<Function>(std::move(f));
}
inline Param param(const char* name) { return Param{SourceSpan(), {}, bind(name)}; }
inline Decorator deco(const char* name, uint32_t lo = 0) { return Decorator{lo ? sp(lo) : SourceSpan(), ex(name)}; }
inline TsTypeParam type_param(const char* name, Opt<Box<TsType>> constraint = std::nullopt,
                              Opt<Box<TsType>> def = std::nullopt) {
  return TsTypeParam{SourceSpan(), id(name), false, false, false, std::move(constraint), std::move(def)};
}
inline Box<TsTypeParamInstantiation> targs(List<Box<TsType>> types, uint32_t lo = 0) {
  return Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{lo ? sp(lo) : SourceSpan(), std::move(types)});
}
// The fold over the comma operator appends from left to right, so the list keeps the order of the
// arguments.
template <typename... T>
List<Box<TsType>> types(T... names) {
  List<Box<TsType>> out;
  (out.push_back(tref(names)), ...);
  return out;
}

}  // namespace zek::walk_test
