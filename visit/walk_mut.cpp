// The default walks of VisitMut.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

void VisitMut::visit_mut_span(SourceSpan&) {}

// A default method runs the node's hooks around its walk, when the visitor overrides them; an
// expression's and a statement's hooks are run by the walk itself (walk_method).
#define ZEK_EACH_HOOK(Name, snake)                                                  \
  void VisitMut::visit_mut_##snake(Name& n) {                                       \
    const NodeHooks& hooks = *walk_state.node_hooks;                                \
    constexpr int bit = method_bits::snake##_bit;                                   \
    if (!hooks.enters.has(bit) || enter_##snake(n) == Flow::Descend) walk_method(*this, n); \
    if (hooks.leaves.has(bit)) leave_##snake(n);                                    \
  }
#include "visit/each_hook.inc"
void VisitMut::visit_mut_expr(Expr& n) { walk_method(*this, n); }
void VisitMut::visit_mut_stmt(Stmt& n) { walk_method(*this, n); }

#define ZEK_EACH_METHOD(Name, snake)                                                        \
  void WalkEntry<Name>::visit_mut_with(Name& n, VisitMut& v) { call(v, n); }                \
  void WalkEntry<Name>::visit_mut_children_with(Name& n, VisitMut& v) {                     \
    if (!leaf_children(v, n)) walk_children(v, n);                                          \
  }
#include "visit/each_method.inc"

}  // namespace zek::visit
