#pragma once
// Kotlin output drops the statements that test an iOS-only condition: an `if` whose test is
// ZEKiOS.available("..."), ZEKiOS.unavailable("...") or ZEKiOS.macros("..."), with its else
// branch. Every statement list of the module is filtered, keeping order.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class PlatformAvailabilityRewriter : public visit::VisitMut {
 public:
  static bool is_ios_guard(const ast::Stmt& s);
  void run_module(ast::List<ast::ModuleItem>& items);
  void visit_mut_stmts(ast::List<ast::Stmt>& list) override;
};

void remove_ios_guards(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
