/*
 * Two walks over the same code: one lists each identifier it reads, in visiting order with repeats
 * kept, the other gathers the symbols it binds into a set.
 */
#include "transforms/swift/value_names.h"

namespace zek::swift {

using namespace zek::ast;

void ReadNames::visit_expr(const Expr& n) {
  if (const auto* id = n.get_if<Ident>()) {
    read.push_back(id);
    return;
  }
  visit::Visit::visit_expr(n);
}

void ReadNames::visit_prop(const Prop& n) {
  if (const auto* id = n.get_if<Ident>()) read.push_back(id);
  visit::Visit::visit_prop(n);
}

void BoundNames::visit_binding_ident(const BindingIdent& n) { names.insert(n.id.sym); }

// The function's own name is added here, then the walk goes on inside to reach nested bindings.
void BoundNames::visit_fn_decl(const FnDecl& n) {
  names.insert(n.ident.sym);
  visit::visit_children_with(n, *this);
}

void BoundNames::visit_class_decl(const ClassDecl& n) {
  names.insert(n.ident.sym);
  visit::visit_children_with(n, *this);
}

}  // namespace zek::swift
