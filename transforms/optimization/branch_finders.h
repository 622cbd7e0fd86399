#pragma once
// Read-only questions the branch simplifier asks before it rewrites code: where control may
// jump, and which names would have to survive if a piece of code were deleted.
#include <optional>
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::opt {

class SettledStatements;

// Each question may be given the settled-statement notes of the walk that asks it: a noted
// statement holds no other statement, so its answer is read from its own kind, without a walk.

// Finds `return`, `throw` and unlabelled `break`/`continue`; with `in_conditional` clear at
// the start, only those inside an if branch or a switch case count.
class JumpFinder : public visit::SkipTypes<visit::Visit> {
 public:
  bool in_conditional = false;
  bool found = false;
  const SettledStatements* settled = nullptr;

  void visit_stmt(const ast::Stmt& s) override;
  void visit_return_stmt(const ast::ReturnStmt&) override;
  void visit_throw_stmt(const ast::ThrowStmt&) override;
  void visit_break_stmt(const ast::BreakStmt& n) override;
  void visit_continue_stmt(const ast::ContinueStmt& n) override;
  void visit_if_stmt(const ast::IfStmt& n) override;
  void visit_switch_stmt(const ast::SwitchStmt& n) override;
  void visit_fn_decl(const ast::FnDecl&) override {}
  void visit_class_decl(const ast::ClassDecl&) override {}
  void visit_fn_expr(const ast::FnExpr&) override {}
  void visit_class_expr(const ast::ClassExpr&) override {}
  void visit_method_prop(const ast::MethodProp& n) override;
};

bool has_conditional_jump(const ast::List<ast::Stmt>& stmts, const SettledStatements* settled = nullptr);
bool has_conditional_jump(const ast::Stmt& stmt, const SettledStatements* settled = nullptr);
bool has_jump(const ast::List<ast::Stmt>& stmts);

// True when a `break` without a label (or, with `continue_too`, a `continue` without a
// label or any labelled `continue`) sits nested inside the statements, outside any inner
// loop, switch or function: unwrapping the enclosing construct would send it elsewhere.
// Breaks that are themselves elements of the list are not counted (callers cut the list
// there).
bool has_nested_break(const ast::List<ast::Stmt>& stmts, bool continue_too,
                      const SettledStatements* settled = nullptr);

// The names deleting a statement would lose from its function scope: the binding names of
// `var` declarations at any depth (not inside nested functions, arrows, methods, classes or
// namespaces; not catch parameters or assignment targets), and the name of a function
// declaration that is the statement itself. A function declared inside a block is local to
// that block in module code, so it is not collected. Duplicates are kept, in walk order.
// Unlike utils::collect_decls (every binding a piece of code declares, let and const and
// parameters included, for lowering passes), this is only what a function scope would lose.
std::vector<ast::Ident> collect_var_ids(const ast::Stmt& stmt, const SettledStatements* settled = nullptr);

// A `var` declaration (dummy span) of the names of collect_var_ids, none when it is empty.
std::optional<ast::VarDecl> hoist_var_ids(const ast::Stmt& stmt, const SettledStatements* settled = nullptr);
// The `var` declaration of the given identifiers, without initialisers.
ast::VarDecl var_decl_of(const std::vector<ast::Ident>& ids);

// The identifiers bound by a pattern, in order.
void collect_pat_idents(const ast::Pat& p, std::vector<ast::Ident>& out);

// A `let`, `const` or `class` declaration among the statement's direct parts (its own
// statement, or the elements of a list): deleting or moving it may change which binding a
// name refers to.
bool is_lexical_decl(const ast::Stmt& s);

}  // namespace zek::opt
