#pragma once
// Assignments read as values: a Kotlin assignment is a statement, never an expression, so
// `return n = 5`, `const z = (o.a = f())`, `y = (x[i++] |= 1)` and `g(y = 3)` (which Kotlin
// would read as a named argument) are written in forms that keep their meaning:
// - the whole value of a `return` or `throw`, of a declaration of one name, or of an
//   assignment statement (a chain a = b = c), and the body of an arrow function that assigns
//   a member: the assignment becomes statements of its own before the statement, which then
//   reads its value (`n = 5; return n`; `val _assigned = f(); o.a = _assigned; val z =
//   _assigned`). The parts of a target that the value could change are kept in temporaries
//   first, as the source evaluates them first (`val _target = i++; val _assigned = x[_target]
//   or 1; x[_target] = _assigned; y = _assigned`). The temporaries' names are the pass's own:
//   the compound and loop lowerings take theirs (_ref, _value) in the same scopes.
// - anywhere else, an assignment to a name becomes a run block ending in the name
//   (`g(run { y = 3; y })`), and one to a member or element, or a destructuring one, is
//   refused at its place.
// An arrow function declared to return void gets its assignment as a block body. What is a
// statement already (an expression statement, a step of a sequence that is not its value, a
// loop's update, the branches of a conditional statement, the right side of `&&`, `||` or `??`
// there, what `void` discards) is left as it is, but for parentheses around an assignment,
// which Kotlin takes bare only.
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "common/diagnostics.h"
#include "transforms/toolkit/fresh_names.h"
#include "transforms/toolkit/injector.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class AssignmentValues : public visit::SkipTypes<toolkit::StmtInjector> {
 public:
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::ParenExpr, ast::SeqExpr, ast::CondExpr, ast::BinExpr, ast::UnaryExpr,
                      ast::ArrowExpr, ast::AssignExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::ParenExpr, ast::AssignExpr>();
  void enter_stmt(ast::Stmt& s) override;
  void leave_stmt(ast::Stmt& s) override;
  void visit_mut_arrow_body(ast::ArrowBody& body) override;
  void enter_expr(ast::Expr& e) override;
  void leave_expr(ast::Expr& e) override;
  void visit_mut_var_decl(ast::VarDecl& n) override;
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  // An annotation's arguments are written as assignments to its parameters' names.
  void visit_mut_decorator(ast::Decorator&) override {}

  std::vector<Diagnostic> errors;
  // How many rewrites the pass has made so far (an item walked without one is as it was).
  std::size_t changes() const { return changes_; }

  // Where an expression stands, for an assignment there.
  enum class Place : uint8_t {
    Value,      // read as a value inside an expression
    Statement,  // a statement: its value is not read
    Discarded,  // its value is not read, inside an expression (c && (x = 1) as a statement)
    Whole,      // the whole value of a statement, which may run statements before it
    Chain,      // the value of an assignment of one of the two places above: written by it
    ArrowBody,  // the expression body of an arrow function
  };

 private:
  // The place marked for `e` when its parent was entered (taken: a mark is read once).
  Place take_place(const ast::Expr& e);
  void mark(const ast::Expr& e, Place p);
  // The statements before the current one that do what assignment `a` does; the value it
  // gives, which reading again gives the same (a name, a literal, this, a temporary). None
  // where it is refused.
  ast::Opt<ast::Box<ast::Expr>> hoist(ast::AssignExpr& a);
  // Keeps the parts of member target `t` that `later` could change in temporaries, declared
  // before the current statement.
  void keep_target_parts(ast::Expr& t, const ast::Expr& later);
  ast::Box<ast::Expr> keep_in_temp(ast::Box<ast::Expr> value, std::string_view base);
  void refuse(std::string what, SourceSpan span);

  // A name of its own, none the module uses (looked up when the first is made).
  ast::Ident fresh_name(std::string_view base);

  // The places marked and not yet taken, the last marked last; and of each parenthesis and
  // assignment being walked, its place, for its leave hook.
  std::vector<std::pair<const ast::Expr*, Place>> pending_;
  std::vector<Place> leave_places_;
  // Of each statement and arrow body being walked, innermost last, whether the walk is in the
  // step of the for loop it is: the step runs on every turn, and a statement put before it
  // would run once, before the loop. The step of the for loop entered last, until it is met.
  std::vector<char> in_step_;
  const ast::Expr* step_ = nullptr;
  // Made when the first name is needed (see OperatorAssignRewriter::names).
  std::optional<toolkit::FreshNames> names_;
  ast::List<ast::ModuleItem>* items_ = nullptr;  // the module's own
  std::optional<absl::flat_hash_set<Atom>> taken_;
  std::size_t changes_ = 0;
};

}  // namespace zek::kotlin
