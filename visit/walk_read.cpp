// The default walks of Visit.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

void Visit::visit_span(const SourceSpan&) {}

// For each node, visit_children_with tries leaf_children first and runs the general walk_children
// only when that returns false, so children are not walked twice.
#define ZEK_EACH_METHOD(Name, snake)                                           \
  void Visit::visit_##snake(const Name& n) { walk_method(*this, n); }         \
  void WalkEntry<Name>::visit_with(const Name& n, Visit& v) { call(v, n); }                      \
  void WalkEntry<Name>::visit_children_with(const Name& n, Visit& v) {                         \
    if (!leaf_children(v, n)) walk_children(v, n);                             \
  }
#include "visit/each_method.inc"

bool walks_link_in_place(const WalkState& s, const Expr& e) {
  const unsigned kind = static_cast<unsigned>(e.kind());
  // Both tests must pass: for kind 3, bit 3 of kHeadKinds must be set and the methods set must
  // hold kExprPayloadBits[3].
  return (kHeadKinds >> kind & 1u) && s.methods->has(kExprPayloadBits[kind]);
}

}  // namespace zek::visit
