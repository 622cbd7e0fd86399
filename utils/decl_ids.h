#pragma once
// The binding identifiers a piece of code declares, for passes that drop code but must keep
// a `var` for every name it declared (the optimizer's branch simplifier).
//
// DeclIdCollector records, in the order met and with duplicates, every identifier bound by a
// pattern (declarators, parameters, catch clauses, for-in and for-of heads, nested
// destructuring) and the name of every function declaration, whose parameters and body are
// collected too. Function expressions are not entered; arrow functions are. Assignment
// targets, class names, imports and type-level declarations are never recorded, and a
// `declare` variable declaration is skipped whole.
#include <optional>
#include <vector>

#include "visit/visitors.h"

namespace zek::utils {

class DeclIdCollector : public visit::SkipTypes<visit::Visit> {
 public:
  ast::List<ast::Ident> ids;

  void visit_pat(const ast::Pat& p) override;
  void visit_assign_pat_prop(const ast::AssignPatProp& p) override;
  void visit_var_decl(const ast::VarDecl& d) override;
  void visit_fn_decl(const ast::FnDecl& d) override;
  void visit_assign_expr(const ast::AssignExpr& e) override;
  void visit_fn_expr(const ast::FnExpr&) override {}
};

ast::List<ast::Ident> collect_decls(const ast::Stmt& s);
ast::List<ast::Ident> collect_decls(const ast::Box<ast::Stmt>& s);

// The declaration a module item holds, bare or exported (`export const a = 1`); none for other
// items.
const ast::Decl* item_decl(const ast::ModuleItem& item);

// The identifiers a variable declaration binds, declarator by declarator, each pattern left to
// right (holes skipped; an object pattern's key-value, shorthand and rest properties in order).
std::vector<ast::Ident> var_binding_idents(const ast::VarDecl& decl);

// The names a declaration binds as values: a class's, a function's, an enum's, a variable
// declaration's bindings; none for types.
std::vector<ast::Ident> decl_value_idents(const ast::Decl& decl);

// `var a, b, ...` for the names the statement declares (no initialisers, the empty span;
// each declarator has its identifier's span); none when it declares nothing.
std::optional<ast::VarDecl> hoist_declared_ids(const ast::Stmt& s);
std::optional<ast::VarDecl> hoist_declared_ids(const ast::Box<ast::Stmt>& s);

}  // namespace zek::utils
