#pragma once
// Kotlin output drops the statements that test an iOS-only condition: an `if` whose test is
// ZEKiOS.available("..."), ZEKiOS.unavailable("...") or ZEKiOS.macros("..."), with its else
// branch. Every statement list of the module is filtered, keeping order.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Type-level syntax holds no statement: it is not entered.
class PlatformAvailabilityRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // `if (ZEKiOS.macros|available|unavailable("..."))`: a check that only the iOS printer reads.
  static bool is_ios_guard(const ast::Stmt& s);
  // Drops every iOS guard from the list, keeping the others in order.
  static void retain_items(ast::List<ast::Stmt>& stmts);
  // A list loses its guards before any of its statements is walked: a dropped guard is
  // never visited.
  void run_module(ast::List<ast::ModuleItem>& items);
  void visit_mut_stmts(ast::List<ast::Stmt>& list) override;
};

void remove_ios_guards(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
