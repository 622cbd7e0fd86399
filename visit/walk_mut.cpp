// The default walks of VisitMut.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

void VisitMut::visit_mut_span(SourceSpan&) {}

#define ZEK_EACH_METHOD(Name, snake)                                           \
  void VisitMut::visit_mut_##snake(Name& n) { walk_method(*this, n); }       \
  void WalkEntry<Name>::visit_mut_with(Name& n, VisitMut& v) { call(v, n); }                     \
  void WalkEntry<Name>::visit_mut_children_with(Name& n, VisitMut& v) {                        \
    if (!leaf_children(v, n)) walk_children(v, n);                             \
  }
#include "visit/each_method.inc"

}  // namespace zek::visit
