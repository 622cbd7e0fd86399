#pragma once
// ArkTS declares classes, it has no class values: a statement `const A = class { ... }` (let
// and var alike, one declarator binding a plain name to a class expression) becomes the
// declaration `class A { ... }`, wherever it stands in a statement list (module and namespace
// level, blocks, bodies). Declarations nested in the class or in a body are rewritten first.
//
// A class expression's own name (`const A = class Inner { ... }`) names the class inside its
// body; the declaration is named A, so the body's references to Inner are made references to A
// (inside a class declaration its name refers to the class itself). Where that could change
// what a name refers to (the body declares something named A or Inner, or writes Inner as a
// shorthand property) the statement stays as it was.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

// Made of hooks: a list's statements are rewritten on the way out of it, its own statements
// walked by then, so the pass can share the walk of the rows before it.
class ClassExprDeclRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  void leave_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_stmts(ast::List<ast::Stmt>& n) override;
};

// Rewrites one statement in place when it declares a name for a class expression.
void rewrite_class_expr_decl(ast::Stmt& s);
// The declarator of `s` when `s` is such a statement (the rewrite may still keep it, see
// declared_class_name); else null.
ast::VarDeclarator* class_declarator(ast::Stmt& s);
// The name the class of such a declarator has once the statement is rewritten: the declared
// name, or the class expression's own where the rewrite keeps the statement. Read from the
// class as it stands: a rewrite of the statement later reads the class as it is then.
const ast::Ident& declared_class_name(ast::VarDeclarator& d);

void class_exprs_to_decls(ast::Module& module);

}  // namespace zek::arkts
