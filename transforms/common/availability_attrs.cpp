/*
 * Filters and rewrites decorators that are addressed to a runtime object. A decorator list met on
 * the walk first loses the entries for other runtimes, then the entries for this one are reduced
 * to plain attributes. Lists noted in kept_ skip the filter; kept_ is a stack pushed on entering a
 * member and popped on leaving it, so each push needs its matching pop.
 */
#include "transforms/common/availability_attrs.h"

#include <algorithm>

namespace zek::transforms {

using namespace zek::ast;

namespace {

// O.x or O.x(...): the member access.
MemberExpr* decorator_member(Expr& e) {
  if (auto* m = e.get_if<MemberExpr>()) return m;
  // A call whose callee is not an ordinary expression gives null, like any other shape.
  auto* call = e.get_if<CallExpr>();
  auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  return callee ? (*callee)->get_if<MemberExpr>() : nullptr;
}

const Ident* member_object(MemberExpr* m) { return m ? m->obj->get_if<Ident>() : nullptr; }

}  // namespace

void AvailabilityAttrRewriter::retain_available(List<Decorator>& n) const {
  std::erase_if(n, [&](Decorator& d) {
    const Ident* obj = member_object(decorator_member(*d.expr));
    // With the runtime ZEKiOS, ZEKAndroid.x goes, while other.x and a bare x stay.
    return obj && obj->sym.str().starts_with("ZEK") && obj->sym.str() != runtime_;
  });
}

void AvailabilityAttrRewriter::rewrite_decorator(Decorator& d) const {
  MemberExpr* m = decorator_member(*d.expr);
  const Ident* obj = member_object(m);
  const Ident* prop = m ? m->prop.get_if<Ident>() : nullptr;
  if (!obj || !prop || obj->sym.str() != runtime_) return;
  Ident name = *prop;  // the member access that holds it is replaced below
  // Read now, because the name is moved away below.
  bool available = name.sym.str() == "available";
  if (auto* call = d.expr->get_if<CallExpr>()) {
    *call->callee.as<Box<Expr>>() = Expr(std::move(name));
    if (!available) return;
    for (auto& a : call->args) {
      // Only string literals change, keeping their place: available("a", 1) becomes available(a,
      // 1).
      const auto* lit = a.expr->get_if<Lit>();
      const Str* s = lit ? lit->get_if<Str>() : nullptr;
      if (s) *a.expr = Expr(Ident{s->span, s->value, false});
    }
  } else {
    *d.expr = Expr(std::move(name));
  }
}

visit::Flow AvailabilityAttrRewriter::enter_decorators(List<Decorator>& n) {
  // Compared by address, so a different list nested inside a kept member is still filtered.
  if (kept_.empty() || kept_.back() != &n) retain_available(n);
  for (auto& d : n) rewrite_decorator(d);
  return visit::Flow::Skip;
}

visit::Flow AvailabilityAttrRewriter::enter_function(Function& n) {
  // Filtering a list again later does no harm: what it keeps once it keeps again.
  retain_available(n.decorators);
  return visit::Flow::Descend;
}

void rewrite_availability_attrs(List<ModuleItem>& items, std::string runtime) {
  AvailabilityAttrRewriter pass(std::move(runtime));
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
