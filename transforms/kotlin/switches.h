#pragma once
// Switch statements shaped for Kotlin's `when`: a `when` branch never falls through, takes
// several conditions at once and has no `break`. Fall-through is resolved by copying the
// bodies a case runs into, empty cases join the next case's conditions, the trailing `break`
// of each case goes, a break that ends an if of the case turns the rest of the case into that
// if's else branch, and every case body becomes one statement.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class SwitchLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Rewrites the switch, then walks its discriminant and the remaining cases, so a switch
  // nested in a case body is rewritten after the outer one.
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override;
};

// Whether control can reach the end of the statement list (some path runs past its last
// statement): a case whose body can falls through into the next case's body.
bool stmts_complete_normally(const ast::List<ast::Stmt>& stmts);

// Runs the pass over a whole module.
void lower_switches(ast::Module& module);

}  // namespace zek::kotlin
