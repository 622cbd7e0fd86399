/*
 * Small factories that fill in whole syntax nodes, so that callers set only what differs. They
 * build on one another: generated names start at name_ident, and the text-key overloads of method
 * and prop go through the PropKey ones. Nodes and boxes are taken by value and moved into the
 * result, which then owns them.
 */
#include "transforms/components/shapes.h"

#include "utils/expr_predicates.h"

namespace zek::components {

using namespace zek::ast;

Ident name_ident(std::string_view name) { return Ident{SourceSpan(), Atom(name), false}; }
Box<Expr> name_expr(std::string_view name) { return Box<Expr>(name_ident(name)); }
Box<Expr> str_expr(std::string_view text) { return Box<Expr>(Lit(Str{SourceSpan(), Atom(text), std::nullopt})); }
Box<Expr> bool_expr(bool value) { return Box<Expr>(Lit(Bool{SourceSpan(), value})); }

// `prop` becomes an identifier without a check, so it has to be a valid identifier name already.
Box<Expr> member_expr(Box<Expr> obj, std::string_view prop) {
  return Box<Expr>(MemberExpr{SourceSpan(), std::move(obj), MemberKey(name_ident(prop))});
}

Box<Expr> call_expr(Box<Expr> callee, List<ExprOrSpread> args) {
  return Box<Expr>(CallExpr{SourceSpan(), CallTarget(std::move(callee)), std::move(args), std::nullopt});
}

TsType type_ref(std::string_view name) {
  return TsType(TsTypeRef{SourceSpan(), TsEntityName(name_ident(name)), std::nullopt});
}

Box<TsTypeAnn> type_ann(TsType type) { return Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(type))}); }

Param param(Pat pat) { return Param{SourceSpan(), List<Decorator>(), std::move(pat)}; }

// An absent `body` gives a function with no body at all, which differs from passing an empty
// block.
Function function(List<Param> params, Opt<BlockStmt> body) {
  return Function{std::move(params), List<Decorator>(), SourceSpan(), std::move(body), false, false, false,
                  std::nullopt, std::nullopt};
}

BlockStmt block(List<Stmt> stmts) { return BlockStmt{SourceSpan(), std::move(stmts)}; }

// The values are positional and several neighbours are plain flags, so a change to the field order
// of ClassMethod could shift their meaning without a compile error.
ClassMethod method(PropKey key, Function fn, MethodKind kind) {
  return ClassMethod{SourceSpan(), std::move(key), Box<Function>(std::move(fn)), kind, false, std::nullopt,
                     false, false, false};
}

ClassMethod method(std::string_view key, Function fn, MethodKind kind) {
  return method(PropKey(name_ident(key)), std::move(fn), kind);
}

ClassProp prop(PropKey key) {
  // C++ requires designated initialisers in declaration order, so these must follow the fields of
  // ClassProp.
  return ClassProp{.span = SourceSpan(),
                   .key = std::move(key),
                   .value = std::nullopt,
                   .type_ann = std::nullopt,
                   .is_static = false,
                   .decorators = {},
                   .accessibility = std::nullopt,
                   .is_abstract = false,
                   .is_optional = false,
                   .is_override = false,
                   .readonly = false,
                   .declare = false,
                   .definite = false,
                   .getter = std::nullopt,
                   .setter = std::nullopt};
}

PropKey member_key(std::string_view name, SourceSpan span) {
  // For title the key is an identifier and `span` goes unused; for my-prop it is a string that
  // keeps `span`, so a printer can report the place.
  if (utils::is_identifier_name(name)) return PropKey(name_ident(name));
  return PropKey(Str{span, Atom(name), std::nullopt});
}

// Unlike member_key, this makes an identifier of whatever text it gets; for a key taken from
// source, pass the result of member_key to the other overload.
ClassProp prop(std::string_view key) { return prop(PropKey(name_ident(key))); }

Class class_shape() {
  return Class{SourceSpan(), List<Decorator>(), List<ClassMember>(), List<ClassMember>(), std::nullopt, false,
               std::nullopt, std::nullopt, List<TsExprWithTypeArgs>()};
}

ClassDecl class_decl(Ident ident, Class cls) { return ClassDecl{std::move(ident), false, Box<Class>(std::move(cls))}; }

ModuleItem decl_item(Decl decl) { return ModuleItem(Stmt(std::move(decl))); }

// The exported form sits in the ModuleDecl alternative of ModuleItem, while decl_item uses the
// Stmt one, so code looking for a generated declaration has to check both.
ModuleItem export_decl_item(Decl decl) { return ModuleItem(ModuleDecl(ExportDecl{SourceSpan(), std::move(decl)})); }

}  // namespace zek::components
