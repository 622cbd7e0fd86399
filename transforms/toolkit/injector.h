#pragma once
// Statement injection: a pass derives from StmtInjector (or SkipTypes<StmtInjector>) and,
// while any node inside a statement is being walked, calls insert_before / insert_after to
// put new statements around that statement. The statements land:
//   - in a statement list (a block, a function or case body, the module's items) right
//     before or after the statement, module items and statements alike;
//   - in a single-statement slot (the branches of an if, a loop body) inside a new block that
//     takes the slot's place, so they run only when the statement does;
//   - in an arrow function's expression body inside a new block body, which returns the
//     expression;
//   - for the body of a labelled statement, around the labelled statement, so that a
//     continue to the label still names a loop.
// Expressions outside every statement body of their own (a loop's test or update, a
// parameter's default value, a class field's initializer) belong to the statement around
// them: what is inserted from there runs once, before or after that whole statement.
//
// The injector overrides the statement hooks (enter_stmt, leave_stmt) and the statement-list
// and arrow-body methods; a pass that overrides them too calls the injector's versions.
#include <vector>

#include "visit/visitors.h"

namespace zek::toolkit {

using namespace zek::ast;

class StmtInjector : public visit::VisitMut {
 public:
  // Inserts `s` before (after) the statement being walked, after the statements inserted
  // there before it. An internal error outside every statement.
  void insert_before(Stmt s);
  void insert_after(Stmt s);

  void visit_mut_stmts(List<Stmt>& list) override;
  void visit_mut_module_items(List<ModuleItem>& list) override;
  void visit_mut_arrow_body(ArrowBody& body) override;
  void enter_stmt(Stmt& s) override;
  void leave_stmt(Stmt& s) override;

 private:
  // The statements waiting for one statement (or expression body) to be done.
  struct Frame {
    const void* owner;
    bool in_list;
    List<Stmt> before;
    List<Stmt> after;
  };
  Frame& current(const char* what);
  // Puts a single-slot statement and what waits around it into a block in its place.
  static void wrap(Stmt& s, Frame& f);

  std::vector<Frame> frames_;
  // The body of the labelled statement just entered, which shares its frame.
  const Stmt* label_body_ = nullptr;
};

}  // namespace zek::toolkit
