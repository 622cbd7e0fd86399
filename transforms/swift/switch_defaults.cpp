#include "transforms/swift/switch_defaults.h"

#include <algorithm>

namespace zek::swift {

using namespace zek::ast;

void SwiftSwitchDefaultAdder::visit_mut_switch_stmt(SwitchStmt& n) {
  visit::visit_mut_children_with(n, *this);
  if (std::ranges::any_of(n.cases, [](const SwitchCase& c) { return !c.test; })) return;
  List<Stmt> cons;
  cons.push_back(Stmt(BreakStmt{SourceSpan(), std::nullopt}));
  n.cases.push_back(SwitchCase{SourceSpan(), std::nullopt, std::move(cons)});
}

void add_switch_defaults(Module& module) {
  SwiftSwitchDefaultAdder pass;
  visit::visit_mut_with(module.body, pass);
}

}  // namespace zek::swift
