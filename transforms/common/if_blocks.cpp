/*
 * Gives each unbraced if branch a block of its own, on the way out of the if statement.
 */
#include "transforms/common/if_blocks.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

void wrap_in_block(Box<Stmt>& branch) {
  List<Stmt> stmts;
  // The statement moves out before the new block overwrites its place.
  stmts.push_back(std::move(*branch));
  *branch = Stmt(BlockStmt{SourceSpan(), std::move(stmts)});
}

}  // namespace

void DeclarationStmtRewriter::leave_stmt(Stmt& n) {
  auto* i = n.get_if<IfStmt>();
  if (!i) return;
  if (!i->cons->is<BlockStmt>()) wrap_in_block(i->cons);
  // An else-if stays bare.
  if (i->alt && !(*i->alt)->is<BlockStmt>() && !(*i->alt)->is<IfStmt>()) wrap_in_block(*i->alt);
}

void put_if_branches_in_blocks(List<ModuleItem>& items) {
  DeclarationStmtRewriter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
