/*
 * Deletes guard statements at the top level of a module and in the statement lists nested below
 * it. remove_ios_guards builds the pass and calls run_module, which filters the items and then
 * walks the survivors; visit_mut_stmts filters and descends in the same way for the lists that
 * walk reaches. Both levels share the one test, is_ios_guard.
 */
#include "transforms/common/ios_guards.h"

#include <algorithm>

namespace zek::transforms {

using namespace zek::ast;

bool PlatformAvailabilityRewriter::is_ios_guard(const Stmt& s) {
  const auto* i = s.get_if<IfStmt>();
  if (!i) return false;
  const auto* call = i->test->get_if<CallExpr>();
  if (!call) return false;
  const auto* callee = call->callee.get_if<Box<Expr>>();
  if (!callee) return false;
  const auto* member = (*callee)->get_if<MemberExpr>();
  if (!member) return false;
  const auto* prop = member->prop.get_if<Ident>();
  if (!prop) return false;
  const auto* obj = member->obj->get_if<Ident>();
  if (!obj || obj->sym.str() != "ZEKiOS") return false;
  // Exactly one argument, a string literal, is required: ZEKiOS.available(v) or a call with two
  // arguments stays.
  if (call->args.size() != 1 || call->args[0].spread) return false;
  const auto* lit = call->args[0].expr->get_if<Lit>();
  if (!lit || !lit->is<Str>()) return false;
  const std::string_view name = prop->sym.str();
  return name == "macros" || name == "available" || name == "unavailable";
}

void PlatformAvailabilityRewriter::retain_items(List<Stmt>& stmts) {
  std::erase_if(stmts, [](const Stmt& s) { return is_ios_guard(s); });
}

void PlatformAvailabilityRewriter::visit_mut_stmts(List<Stmt>& list) {
  retain_items(list);
  visit::visit_mut_children_with(list, *this);
}

void PlatformAvailabilityRewriter::run_module(List<ModuleItem>& items) {
  std::erase_if(items, [](const ModuleItem& item) {
    // An item that holds no statement gives null here and is kept.
    const auto* s = item.get_if<Stmt>();
    return s && is_ios_guard(*s);
  });
  visit::prime_walk(*this);
  for (auto& item : items) visit::visit_mut_with(item, *this);
}

void remove_ios_guards(List<ModuleItem>& items) {
  PlatformAvailabilityRewriter pass;
  pass.run_module(items);
}

}  // namespace zek::transforms
