/*
 * Records the first await met and narrows the default walk at object and class members to the
 * parts evaluated in place. Only statements test `found`, so the rest of the current expression is
 * still walked after a hit.
 */
#include "utils/top_level_await.h"

namespace zek::utils {

using namespace zek::ast;

namespace {
const Expr* computed_key(const PropKey& key) {
  const auto* c = key.get_if<ComputedPropName>();
  return c ? &*c->expr : nullptr;
}
}  // namespace

void NodeFinder::visit_stmt(const Stmt& s) {
  if (found) return;
  visit::visit_children_with(s, *this);
}

void NodeFinder::visit_prop(const Prop& p) {
  const PropKey* key = nullptr;
  switch (p.kind()) {
    case PropKind::KeyValue: {
      // A value is evaluated with the object literal, at the top level like its key.
      const auto& kv = p.as<KeyValueProp>();
      if (const Expr* k = computed_key(kv.key)) visit_expr(*k);
      visit_expr(*kv.value);
      return;
    }
    case PropKind::Getter: key = &p.as<GetterProp>().key; break;
    case PropKind::Setter: key = &p.as<SetterProp>().key; break;
    case PropKind::Method: key = &p.as<MethodProp>().key; break;
    default: return;
  }
  if (const Expr* k = computed_key(*key)) visit_expr(*k);
}

void NodeFinder::visit_class_member(const ClassMember& m) {
  const PropKey* key = nullptr;
  if (const auto* prop = m.get_if<ClassProp>()) key = &prop->key;
  else if (const auto* method = m.get_if<ClassMethod>()) key = &method->key;
  // A member that is neither a ClassProp nor a ClassMethod is passed over whole.
  if (!key) return;
  if (const Expr* k = computed_key(*key)) visit_expr(*k);
}

void NodeFinder::visit_await_expr(const AwaitExpr& e) {
  // Guarded so that a later hit in the same statement keeps the earlier place: `[await a, await
  // b]` leaves the span of `await a`.
  if (!found) at = e.span;
  found = true;
}

void NodeFinder::visit_for_of_stmt(const ForOfStmt& s) {
  if (s.is_await) {
    if (!found) at = s.span;
    found = true;
    // The loop itself settles the answer, so its children need no walk.
    return;
  }
  visit::visit_children_with(s, *this);
}

}  // namespace zek::utils
