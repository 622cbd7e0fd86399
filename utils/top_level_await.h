#pragma once
// NodeFinder finds a top-level await: an await expression or a for-await loop that runs when
// the module itself is evaluated, not inside a function, an arrow function or the body of a
// class member or object-literal method. The bundler hands it a module's items one by one and
// reads `found` afterwards (and `at`, the first one's place); once set, later statements are not
// walked.
//
// What is entered is everything evaluated at the top level: statements, variable
// initialisers, enum initialisers, namespace bodies, exported declarations and default-
// exported expressions, class decorators, heritage and computed member keys, object-literal
// values and computed keys, patterns with their defaults, JSX attributes and children.
// Functions, arrow functions, member bodies, property values of classes and all type syntax
// are not.
#include "visit/visitors.h"

namespace zek::utils {

class NodeFinder : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  ast::SourceSpan at;

  void visit_stmt(const ast::Stmt& s) override;
  void visit_prop(const ast::Prop& p) override;
  void visit_class_member(const ast::ClassMember& m) override;
  void visit_await_expr(const ast::AwaitExpr& e) override;
  void visit_for_of_stmt(const ast::ForOfStmt& s) override;
  // Not entered: their bodies run later, when called.
  void visit_fn_decl(const ast::FnDecl&) override {}
  void visit_fn_expr(const ast::FnExpr&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
};

}  // namespace zek::utils
