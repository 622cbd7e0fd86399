#pragma once
// Kotlin and Swift parameters are read-only. A parameter that its body assigns to (=, a
// compound operator, ++ or --) is renamed "reassigned" + Name, and the body opens with
// `var name = reassignedName;`, so the rest of the body is unchanged. Names are matched by
// text. Assignments are searched everywhere in the body, also inside other assignments
// (x = (a = 1) reassigns a). A constructor's parameter property keeps its name: it names a
// property of the class too.
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using ParamTable = absl::flat_hash_map<Atom, ast::BindingIdent*>;

// Finds the parameters of `table` that the walked statements assign to, renaming each
// binding when first found.
class ParamReassignFinder : public visit::SkipTypes<visit::Visit> {
 public:
  explicit ParamReassignFinder(const ParamTable& table) : table_(table) {}
  void visit_assign_expr(const ast::AssignExpr& n) override;
  void visit_update_expr(const ast::UpdateExpr& n) override;

  // Old names, in the order they were first found.
  std::vector<Atom> found;

 private:
  void note(const ast::Ident& id);
  const ParamTable& table_;
};

void rewrite_reassigned_params(const ParamTable& table, ast::List<ast::Stmt>& body);

// One walk finds and rewrites: every assignment or update of a name is logged in walk order
// while some function with parameters encloses it, and a function's body, once walked, reads
// its own stretch of the log (its nested functions included), so no body is walked twice.
class ParamReassignRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function& n) override;
  visit::Flow enter_arrow_expr(ast::ArrowExpr& n) override;
  void leave_arrow_expr(ast::ArrowExpr& n) override;
  visit::Flow enter_constructor(ast::Constructor& n) override;
  void leave_constructor(ast::Constructor& n) override;
  visit::Flow enter_block_stmt(ast::BlockStmt& n) override;
  void leave_block_stmt(ast::BlockStmt& n) override;
  visit::Flow enter_assign_expr(ast::AssignExpr& n) override;
  void leave_update_expr(ast::UpdateExpr& n) override;

 private:
  // A function whose parameters may be reassigned, while its children are walked.
  struct Frame {
    const ast::BlockStmt* body;
    size_t start = 0;  // the log's size when the body's walk began
    size_t end = 0;    // and when it ended
  };
  // Entering a function-like node with body `body`: a frame while its children are walked, when
  // any parameter is a plain name (with or without a default), as `named` tells.
  void enter_function_like(bool named, ast::BlockStmt* body);
  // Leaving it: copies the parameters its body reassigned; `fill` puts them in a table, which
  // is made only when the body assigned a name.
  template <typename Fill>
  void leave_function_like(ast::BlockStmt* body, Fill&& fill);
  void note(const ast::Ident& id);

  std::vector<Frame> frames_;
  // Per function-like node being walked: whether it has a frame.
  std::vector<bool> framed_;
  std::vector<Atom> log_;
};

void copy_reassigned_params(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
