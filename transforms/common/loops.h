#pragma once
// Three-clause `for` loops become `while` loops for the Kotlin and Swift printers, which have
// no such loop: the initialiser moves in front of the loop (inside a labelled block that the
// printers write as a `run` or `do` block, so its names stay local), the update moves to the
// end of the body, and every `continue` that continues the loop runs the update first.
//
// A `continue` continues the loop when it is unlabelled and no other loop stands between it
// and the loop, or when it names one of the loop's labels from any depth; only those get a
// copy of the update (a `continue outer` in an inner loop runs the update of outer alone).
// Labels that named a lowered loop keep naming it: they move onto the `while`, inside the
// block that holds the initialiser. A `continue` in a single-statement slot (`if (c)
// continue;`) gets a block holding the copy and the `continue`.
//
// A `let` or `const` head makes one binding per iteration, which a closure made in the
// test, the update or the body keeps. Where such a closure names a head binding, that name
// gets a carrier that holds its value from one iteration to the next. Each iteration declares
// the name afresh from its carrier, runs the update (which belongs to the new iteration's
// binding; a flag skips it before the first), the test and the body, and copies the name back
// to its carrier at the end and before each `continue`:
//   scope: { let i = 0; let _i = i, _first = true;
//            while (true) { let i = _i; if (_first) _first = false; else i++;
//                           if (!(i < n)) break; body; _i = i; } }
// Where nothing captures a head binding the loop keeps the plain form.
//
// A `var` head's bindings belong to the function, but the scope block keeps them to the loop:
// where the statements around the loop name them too, the head's declarations move in front
// of the loop instead (a name the list declares before the loop is assigned there instead),
// and the loop keeps no scope block.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// The label text of the block around a lowered loop with an initialiser, by target.
inline constexpr std::string_view kKotlinScopeLabel = "ZEKAndroid_run";
inline constexpr std::string_view kSwiftScopeLabel = "ZEKiOS_do";

// Inserts copies of the update before each `continue` of one lowered loop's body.
class LoopBodyRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // `step`: the statements each `continue` of the loop runs first (the update, the copies to
  // the carriers); `labels`: the labels written on the loop, outermost first.
  LoopBodyRewriter(std::span<const ast::Stmt> step, std::span<const Atom> labels) : step_(step), labels_(labels) {}
  LoopBodyRewriter(const ast::Stmt& update, std::span<const Atom> labels)
      : LoopBodyRewriter(std::span<const ast::Stmt>(&update, 1), labels) {}
  void rewrite_stmts(ast::List<ast::Stmt>& list);

  static constexpr std::uint64_t kEnterStmtKinds =
      visit::kinds_of<ast::Stmt, ast::WhileStmt, ast::DoWhileStmt, ast::ForStmt, ast::ForInStmt, ast::ForOfStmt>();
  static constexpr std::uint64_t kLeaveStmtKinds = kEnterStmtKinds | visit::kinds_of<ast::Stmt, ast::ContinueStmt>();
  void visit_mut_stmts(ast::List<ast::Stmt>& list) override;
  void enter_stmt(ast::Stmt& s) override;
  void leave_stmt(ast::Stmt& s) override;
  // A function or class body has labels and loops of its own: no `continue` there continues
  // this loop.
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_class(ast::Class&) override {}
  void visit_mut_getter_prop(ast::GetterProp&) override {}
  void visit_mut_setter_prop(ast::SetterProp&) override {}

 private:
  bool continues_this_loop(const ast::Stmt& s) const;

  std::span<const ast::Stmt> step_;
  std::span<const Atom> labels_;
  // Loops entered inside the body and not yet left.
  unsigned inner_loops_ = 0;
};

// The names a loop's `var` head declares, or none for a loop without one.
using VarHeadNames = std::vector<Atom> (*)(const ast::Stmt& loop);
// Per loop whose `var` head outlives it: the names of its head that the list declares before it.
using OutlivingVarHeads = absl::flat_hash_map<const ast::Stmt*, absl::flat_hash_set<Atom>>;

// The loops of a statement list (each the loop statement, through its labels) whose `var`
// head declares a name that another statement of the list names: a use after the loop, or
// a function that reads it. Another loop declaring the same name in its own `var` head is no
// use of it. Property names are no uses.
template <typename T>
OutlivingVarHeads outliving_var_heads(const ast::List<T>& list, VarHeadNames head_names);

class LoopsLowering : public visit::VisitMut {
 public:
  explicit LoopsLowering(ast::TargetLanguage target) : target_(target) {}
  // Labels are read on the way in; loops are lowered, and labels moved, on the way out.
  static constexpr std::uint64_t kEnterStmtKinds = visit::kinds_of<ast::Stmt, ast::LabeledStmt, ast::ForStmt>();
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<ast::Stmt, ast::ForStmt, ast::LabeledStmt>();
  void enter_stmt(ast::Stmt& s) override;
  void leave_stmt(ast::Stmt& s) override;
  // A list's `var` heads that outlive their loops move out before its elements are walked.
  visit::Flow enter_stmts(ast::List<ast::Stmt>& list) override;
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& list) override;
  // Whether its walk of `list` is the default one: no `var` head in it to move.
  bool walks_elements_only(const ast::List<ast::Stmt>& list) const;
  // Whether some loop got per-iteration bindings or had its `var` head moved out: the only
  // lowerings that write assignments, tests or negations the loop did not hold already.
  bool made_new_syntax() const { return made_new_syntax_; }
  // Closures are counted on the way, so that a loop without one inside is known to have no
  // head binding a closure keeps, without a search of its own.
  visit::Flow enter_function(ast::Function&) override { return closure(); }
  visit::Flow enter_arrow_expr(ast::ArrowExpr&) override { return closure(); }
  visit::Flow enter_class(ast::Class&) override { return closure(); }
  visit::Flow enter_getter_prop(ast::GetterProp&) override { return closure(); }
  visit::Flow enter_setter_prop(ast::SetterProp&) override { return closure(); }

 private:
  // Moves the declarations of `var` heads that outlive their loops in front of the loops.
  template <typename T>
  void hoist_outliving_var_heads(ast::List<T>& list);
  visit::Flow closure() {
    ++closures_;
    return visit::Flow::Descend;
  }
  // `closures`: whether the loop holds a closure.
  void lower_for(ast::Stmt& s, std::vector<Atom> labels, bool closures);
  // The loop with one binding per iteration of each head name a closure in it names; none
  // when no closure names one.
  std::optional<ast::Stmt> lower_per_iteration(ast::ForStmt& f, std::span<const Atom> labels, bool closures);
  // A name made by the pass, `base` or `base` numbered, none of `taken` (which gains it).
  ast::Ident made_name(std::string_view base, absl::flat_hash_set<Atom>& taken);
  void move_label_inside(ast::Stmt& s);

  ast::TargetLanguage target_;
  // The labels written on a `for` loop (outermost first), by the loop, from when the
  // outermost label is entered until the loop is lowered.
  absl::flat_hash_map<const ast::Stmt*, std::vector<Atom>> loop_labels_;
  // Labelled blocks made for labelled loops, whose own labels move inside when left.
  absl::flat_hash_set<const ast::Stmt*> scope_blocks_;
  // The mark of the carriers and flags this pass makes, once it makes one.
  std::optional<HygieneMark> mark_;
  // Closures entered so far, and the count when each `for` loop being walked was entered.
  size_t closures_ = 0;
  std::vector<size_t> closures_at_loop_;
  bool made_new_syntax_ = false;
};

// Runs the loop lowering over every item of the module.
void lower_loops(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
