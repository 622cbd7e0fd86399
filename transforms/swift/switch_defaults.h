#pragma once
// Every switch gets a default case, and it stands last: a Swift switch must be exhaustive, a
// switch of the source without a default runs none of its cases for the values it does not
// name, and Swift refuses a case after the default. One without a default gets `default: break`
// appended after its last case. A default written before other cases moves to the end, keeping
// what the source runs: the default takes the bodies it falls into with it, a case that falls
// into the default takes a copy of the default's body, and the case that was last, which
// would now fall into the default, ends with a break.
#include <cstddef>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftSwitchDefaultAdder : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Completes the switches nested in the discriminant and the cases first.
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override;

  // The expressions and statements (at any depth) that moving defaults may copy in one module.
  // Copies of switches nested in copied bodies double with each level, so past this a switch is
  // refused (reported in `errors`) and left as it is.
  static constexpr size_t kMaxCopiedNodes = 1000000;
  std::vector<Diagnostic> errors;

 private:
  size_t copied_ = 0;
};

// Runs the pass over the module's items; returns the switches it refuses.
std::vector<Diagnostic> add_switch_defaults(ast::Module& module);

}  // namespace zek::swift
