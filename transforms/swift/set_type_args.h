#pragma once
// Set takes no type arguments in the Swift output unless it is pure Swift (the runtime's set
// type is not generic there): they go from every type reference to the plain name Set
// (Set<string> in an annotation, a cast, a type argument list), from calls and `new`
// expressions of it, and from an instantiation expression Set<T> standing as a value. The
// name is matched by its text alone; a qualified name (ns.Set) or a member (a.Set) is not.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftSetTypeArgEraser : public visit::VisitMut {
 public:
  void visit_mut_ts_type_ref(ast::TsTypeRef& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_new_expr(ast::NewExpr& n) override;
  // Set<T> as a value becomes the name Set.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::TsInstantiation>();
  void enter_expr(ast::Expr& n) override;
};

// Runs the pass over the module's items.
void erase_set_type_args(ast::Module& module);

}  // namespace zek::swift
