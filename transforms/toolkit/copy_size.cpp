#include "transforms/toolkit/copy_size.h"

#include "visit/visitors.h"

namespace zek::toolkit {

namespace {

// Hooks rather than visit overrides keep the walk of long operator chains in one activation.
class CopySize final : public visit::SkipTypes<visit::VisitMut> {
 public:
  size_t nodes = 0;
  void enter_expr(ast::Expr&) override { ++nodes; }
  void enter_stmt(ast::Stmt&) override { ++nodes; }
};

}  // namespace

size_t copy_size(ast::List<ast::Stmt>& stmts) {
  CopySize size;
  size.visit_mut_stmts(stmts);
  return size.nodes;
}

}  // namespace zek::toolkit
