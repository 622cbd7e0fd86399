// ContextIdentCollector and its companion for type positions (see finders.h).
#include "transforms/base/finders.h"

#include <absl/container/inlined_vector.h>

namespace zek::transforms {

void ContextIdentCollector::visit_ident(const Ident& n) {
  if (!n.span.ctxt.is_empty()) ids.insert(to_key(n));
}

void ContextIdentCollector::visit_prop_key(const PropKey& n) {
  if (const ComputedPropName* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void ContextIdentCollector::visit_member_key(const MemberKey& n) {
  if (const ComputedPropName* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void ContextIdentCollector::visit_super_prop_expr(const SuperPropExpr& n) {
  if (const ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void ContextIdentCollector::enter_expr(const Expr& e) {
  const auto* chain = e.get_if<OptChainExpr>();
  if (const auto* call = chain && chain->base ? chain->base->get_if<OptCall>() : nullptr) opt_call_args_.insert(&call->args);
}

void ContextIdentCollector::visit_expr_or_spreads(const List<ExprOrSpread>& n) {
  // Such a list is the arguments of a call, of `new` or of an optional call.
  if (!opt_call_args_.empty() && opt_call_args_.erase(&n) > 0) return Visit::visit_expr_or_spreads(n);
  const bool saved = in_call_args;
  in_call_args = true;
  Visit::visit_expr_or_spreads(n);
  in_call_args = saved;
}

void ContextIdentCollector::visit_expr_or_spread(const ExprOrSpread& n) {
  // f(a = b) assigns outside the callee's view of names: only the value side counts.
  if (in_call_args) {
    if (const AssignExpr* a = n.expr->get_if<AssignExpr>()) {
      visit_expr(*a->right);
      return;
    }
  }
  visit_expr(*n.expr);
}

void ContextIdentCollector::visit_named_export(const NamedExport& n) {
  if (n.src) return;
  if (n.asserts) visit_object_lit(**n.asserts);
}

void ContextIdentCollector::visit_ts_interface_decl(const TsInterfaceDecl& n) {
  TypeRefNameCollector types(ids);
  if (n.type_params) {
    for (const TsTypeParam& p : (*n.type_params)->params) {
      if (p.constraint) types.visit_ts_type(**p.constraint);
      if (p.default_) types.visit_ts_type(**p.default_);
    }
  }
  for (const TsExprWithTypeArgs& e : n.extends) {
    types.visit_expr(*e.expr);
    if (e.type_args) types.visit_ts_type_param_instantiation(**e.type_args);
  }
  for (const TsInterfaceMember& m : n.body.body) types.visit_ts_interface_member(m);
}

void ContextIdentCollector::visit_ts_type_alias_decl(const TsTypeAliasDecl& n) {
  TypeRefNameCollector types(ids);
  if (n.type_params) {
    for (const TsTypeParam& p : (*n.type_params)->params) {
      if (p.constraint) types.visit_ts_type(**p.constraint);
      if (p.default_) types.visit_ts_type(**p.default_);
    }
  }
  types.visit_ts_type(*n.type_ann);
}

void ContextIdentCollector::visit_ts_fn_param(const TsFnTypeParam& n) {
  TypeRefNameCollector types(ids);
  types.visit_ts_fn_param(n);
}

void ContextIdentCollector::visit_ts_as_expr(const TsAsExpr& n) {
  // A chain of them (a as T as U ...) in one loop: the innermost operand, then each link's type
  // inside out, as the calls of each link's method would take them.
  absl::InlinedVector<const TsAsExpr*, 4> links{&n};
  while (const auto* inner = links.back()->expr->get_if<TsAsExpr>()) links.push_back(inner);
  visit_expr(*links.back()->expr);
  for (size_t i = links.size(); i-- > 0;) {
    TypeRefNameCollector types(ids);
    types.visit_ts_type(*links[i]->type_ann);
  }
}

void TypeRefNameCollector::visit_ts_type_ref(const TsTypeRef& n) {
  if (const Ident* id = n.type_name.get_if<Ident>()) ids_.insert(to_key(*id));
}

}  // namespace zek::transforms
