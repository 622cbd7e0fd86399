#pragma once
// The branches of every if statement become blocks (an else-if chain keeps its shape), so
// passes that add statements next to a branch's statement always have a block to add to.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class DeclarationStmtRewriter : public visit::VisitMut {
 public:
  // After the branches are walked, so a long else-if chain is walked without nesting.
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<ast::Stmt, ast::IfStmt>();
  void leave_stmt(ast::Stmt& n) override;
};

void put_if_branches_in_blocks(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
