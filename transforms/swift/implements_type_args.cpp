/*
 * Strips type arguments from the implements entries of each class the walk reaches, nested ones
 * included, except on an entry that is the plain identifier Ref.
 */
#include "transforms/swift/class_adjustments.h"

namespace zek::swift {

using namespace zek::ast;

void SwiftImplementsRewriter::visit_mut_class(Class& n) {
  for (TsExprWithTypeArgs& entry : n.implements) {
    const auto* id = entry.expr->get_if<Ident>();
    if (entry.type_args && !(id && id->sym.str() == "Ref")) entry.type_args.reset();
  }
  visit::visit_mut_children_with(n, *this);
}

void erase_implements_type_args(Module& module) {
  SwiftImplementsRewriter pass;
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
