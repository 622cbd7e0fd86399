#include "transforms/common/availability_attrs.h"

#include <algorithm>

namespace zek::transforms {

using namespace zek::ast;

namespace {

// O.x or O.x(...): the member access.
MemberExpr* decorator_member(Expr& e) {
  if (auto* m = e.get_if<MemberExpr>()) return m;
  auto* call = e.get_if<CallExpr>();
  auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  return callee ? (*callee)->get_if<MemberExpr>() : nullptr;
}

const Ident* member_object(MemberExpr* m) { return m ? m->obj->get_if<Ident>() : nullptr; }

}  // namespace

void AvailabilityAttrRewriter::visit_mut_decorators(List<Decorator>& n) {
  std::erase_if(n, [&](Decorator& d) {
    const Ident* obj = member_object(decorator_member(*d.expr));
    return obj && obj->sym.str().starts_with("ZEK") && obj->sym.str() != runtime_;
  });
  for (auto& d : n) {
    MemberExpr* m = decorator_member(*d.expr);
    const Ident* obj = member_object(m);
    const Ident* prop = m ? m->prop.get_if<Ident>() : nullptr;
    if (!obj || !prop || obj->sym.str() != runtime_) continue;
    Ident name = *prop;  // the member access that holds it is replaced below
    bool available = name.sym.str() == "available";
    if (auto* call = d.expr->get_if<CallExpr>()) {
      *call->callee.as<Box<Expr>>() = Expr(std::move(name));
      if (!available) continue;
      for (auto& a : call->args) {
        const auto* lit = a.expr->get_if<Lit>();
        const Str* s = lit ? lit->get_if<Str>() : nullptr;
        if (s) *a.expr = Expr(Ident{s->span, s->value, false});
      }
    } else {
      *d.expr = Expr(std::move(name));
    }
  }
}

void AvailabilityAttrRewriter::visit_mut_function(Function& n) {
  visit_mut_decorators(n.decorators);
  for (auto& p : n.params) {
    visit_mut_decorators(p.decorators);
    visit::visit_mut_with(p.pat, *this);
  }
  if (n.body) visit::visit_mut_with(*n.body, *this);
}

void rewrite_availability_attrs(List<ModuleItem>& items, std::string runtime) {
  AvailabilityAttrRewriter pass(std::move(runtime));
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
