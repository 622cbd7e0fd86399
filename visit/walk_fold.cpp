// The default walks of Fold.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

SourceSpan Fold::fold_span(SourceSpan n) { return n; }

#define ZEK_STRUCT(Name, snake)                                                        \
  Name Fold::fold_##snake(Name n) { return fold_children(*this, std::move(n)); }       \
  Name fold_with(Name n, Fold& v) { return call(v, std::move(n)); }                     \
  Name fold_children_with(Name n, Fold& v) { return fold_children(v, std::move(n)); }
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) ZEK_STRUCT(Name, snake)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#define ZEK_CONTAINER(Type, name) ZEK_STRUCT(Type, name)
#include "ast/nodes.def"
#include "visit/containers.def"
#include "ast/nodes_undef.inc"
#undef ZEK_CONTAINER

}  // namespace zek::visit
