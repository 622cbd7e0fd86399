#pragma once
// Comma sequences as Kotlin statements: Kotlin has no comma operator, so a sequence that is a
// statement, the value of a `return` or `throw`, or the value of a declaration of one name
// becomes its steps, one statement each, before the statement that takes the last value
// (a++, b++ is a++ then b++; return a, b is a then return b). A statement so split in a
// single-statement slot (a branch, a loop body) becomes a block of its steps. A temporary
// declared without a value and assigned by the statement right after it (var _ref; _ref = e,
// which the destructuring lowering of a bundle writes) is declared with that value: Kotlin
// takes no declaration without a type or a value. A sequence read as a value elsewhere is
// left to the printer, which writes it as a run block returning its last step.
#include <vector>

#include "ast/nodes.h"
#include "transforms/common/bound_names.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class SequenceStatements : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveStmtKinds =
      visit::kinds_of<ast::Stmt, ast::ExprStmt, ast::ReturnStmt, ast::ThrowStmt>();
  void visit_mut_stmts(ast::List<ast::Stmt>& list) override;
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void leave_stmt(ast::Stmt& s) override;
  // The module's items walked where `walk` marks them (one mark per item), the item list itself
  // rewritten whole.
  void visit_marked_module_items(ast::List<ast::ModuleItem>& items, const std::vector<char>& walk);

 private:
  // The statements that a list being walked holds directly, the one being walked last: their
  // sequences are split into the list itself; any other statement's into a block.
  std::vector<const ast::Stmt*> list_members_;
};

void split_sequence_statements(ast::Module& module);
// The same, walking into the items `walk` marks only: an item that holds no sequence and no
// assignment to a bare temporary holds nothing it splits or joins.
void split_sequence_statements_in_items(ast::Module& module, const std::vector<char>& walk);
// The same, returning the names the module binds (transforms::collect_bound_names) as read on
// the way: splitting and joining bind and unbind no name.
transforms::BoundNames split_sequence_statements_reading_bound_names(ast::Module& module,
                                                                     const std::vector<char>& walk);

}  // namespace zek::kotlin
