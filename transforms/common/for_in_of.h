#pragma once
// for-in and for-of loops iterate over the runtime's iterators on Kotlin and Swift: the key
// iterator for for-in, the value iterator for for-of, and every non-await for-of becomes a
// for-in over the value iterator. A head declaring one plain name becomes that name alone.
//
// A loop head of the native targets always declares a new variable, so a head that assigns a
// binding of its own (for (x of xs) with x declared outside, for (o.p in q)) iterates over a
// fresh variable that the body assigns to the binding first: the binding holds each element
// in turn and the last one after the loop. A `var` head whose name the statements around the
// loop use too (the binding outlives the loop) is lowered the same way, with the binding
// declared before the loop (nullable, as it is unset until the first iteration) unless a
// statement before it in the same list declares it already. Destructuring heads that assign
// stay as they are.
#include <optional>

#include "ast/nodes.h"
#include "transforms/common/loops.h"
#include "transforms/toolkit/fresh_names.h"
#include "visit/visitors.h"

namespace zek::transforms {

inline constexpr std::string_view kKeyIterator = "resolveZEKKeyIterator";
inline constexpr std::string_view kValueIterator = "resolveZEKValueIterator";

// The only statements the pass adds are the declarations of outliving `var` heads, and those
// loops are elements of a statement list (through their labels): the list walk puts them in
// front of the element, so no other statement needs watching. Type-level syntax is walked
// too (it holds no loop, so nothing there changes).
class ForInOfLowering : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveStmtKinds = visit::kinds_of<ast::Stmt, ast::ForInStmt, ast::ForOfStmt>();
  void visit_mut_stmts(ast::List<ast::Stmt>& list) override;
  // Whether its walk of `list` is the default one: no `var` head in it that could outlive
  // its loop, so nothing goes in front of an element.
  bool walks_elements_only(const ast::List<ast::Stmt>& list) const;
  void visit_mut_module_items(ast::List<ast::ModuleItem>& list) override;
  void leave_stmt(ast::Stmt& s) override;
  // Whether the walk of item list `list` passes over its item `i` (a chain may walk only some
  // of the module's items); it passes over none by default.
  virtual bool passes_over(const ast::List<ast::ModuleItem>& list, size_t i) const { return false; }

 private:
  // Notes the loops of the list whose `var` head outlives them, before the list is walked.
  template <typename T>
  void find_outliving_var_heads(const ast::List<T>& list);
  // Walks the elements in turn, each followed by the declarations its loop made.
  template <typename T>
  void walk_list(ast::List<T>& list);
  // Makes the head a fresh variable that the body assigns to the head's binding, when the
  // head assigns a binding of its own or is a `var` head that outlives the loop.
  void lower_assigning_head(const ast::Stmt& loop, ast::ForHead& left, ast::Box<ast::Stmt>& body, bool keys);

  // The loops with an outliving `var` head, with the names the list declared before them.
  OutlivingVarHeads var_heads_;
  // The declarations made for the list element being walked, to go in front of it.
  ast::List<ast::Stmt> declared_;
  std::optional<toolkit::FreshNames> fresh_;
};

// name(arg): an identifier callee, one argument, no type arguments, empty spans.
ast::Box<ast::Expr> make_call_with_expr_arg(std::string_view name, ast::Box<ast::Expr> arg);

void lower_for_in_of(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
