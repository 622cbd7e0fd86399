// The default walks of Fold.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

// Must stay the identity, since the walks leave this call out when the visitor keeps the default.
SourceSpan Fold::fold_span(SourceSpan n) { return n; }

// fold_with reaches the visitor's method behind the depth guard; fold_children_with bypasses that
// method, so an override can call it on its node without re-entering itself.
#define ZEK_EACH_METHOD(Name, snake)                                                   \
  Name Fold::fold_##snake(Name n) { return fold_children(*this, std::move(n)); }       \
  Name WalkEntry<Name>::fold_with(Name n, Fold& v) { return call(v, std::move(n)); }                     \
  Name WalkEntry<Name>::fold_children_with(Name n, Fold& v) { return fold_children(v, std::move(n)); }
#include "visit/each_method.inc"

}  // namespace zek::visit
