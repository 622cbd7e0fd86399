#pragma once
// Every switch gets a default case: a Swift switch must be exhaustive, and a switch of the
// source without one runs none of its cases for the values it does not name. One that has none
// gets `default: break` appended after its last case; a default case anywhere in the list,
// also before other cases, leaves the switch as it is.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftSwitchDefaultAdder : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Completes the switches nested in the discriminant and the cases first.
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override;
};

// Runs the pass over the module's items.
void add_switch_defaults(ast::Module& module);

}  // namespace zek::swift
