#pragma once
// The plain shapes generated component code is made of, with every flag clear: a method, a
// property, a function, a parameter, a class; the component and page transforms set the few
// fields that differ. Every node carries the empty span and names the empty hygiene context.
#include <string_view>

#include "ast/nodes.h"

namespace zek::components {

ast::Ident name_ident(std::string_view name);
ast::Box<ast::Expr> name_expr(std::string_view name);
ast::Box<ast::Expr> str_expr(std::string_view text);
ast::Box<ast::Expr> bool_expr(bool value);
// obj.prop
ast::Box<ast::Expr> member_expr(ast::Box<ast::Expr> obj, std::string_view prop);
// callee(args...), no type arguments.
ast::Box<ast::Expr> call_expr(ast::Box<ast::Expr> callee, ast::List<ast::ExprOrSpread> args);
// A reference to `name` without type arguments.
ast::TsType type_ref(std::string_view name);
ast::Box<ast::TsTypeAnn> type_ann(ast::TsType type);

// A parameter without decorators.
ast::Param param(ast::Pat pat);
// No parameters, decorators, type parameters or return type; not async, generator or
// throwing; the given body.
ast::Function function(ast::List<ast::Param> params, ast::Opt<ast::BlockStmt> body);
ast::BlockStmt block(ast::List<ast::Stmt> stmts);
// A method of kind `kind`, not static, abstract, optional or override, no accessibility.
ast::ClassMethod method(ast::PropKey key, ast::Function fn, ast::MethodKind kind = ast::MethodKind::Method);
ast::ClassMethod method(std::string_view key, ast::Function fn, ast::MethodKind kind = ast::MethodKind::Method);
// The key of a member named by a source key's text: the identifier of that name, or, when the
// text is no identifier name (my-prop), the string of it at `span`, which each printer writes its
// own way (Kotlin in backticks, ArkTS quoted) or refuses with that place (Swift).
ast::PropKey member_key(std::string_view name, SourceSpan span);
// An instance property without value, type, decorators or accessors, every flag clear.
ast::ClassProp prop(ast::PropKey key);
ast::ClassProp prop(std::string_view key);
// A class without decorators, members, super class, type parameters or interfaces.
ast::Class class_shape();
ast::ClassDecl class_decl(ast::Ident ident, ast::Class cls);

ast::ModuleItem decl_item(ast::Decl decl);
ast::ModuleItem export_decl_item(ast::Decl decl);

}  // namespace zek::components
