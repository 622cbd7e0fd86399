// The default walks of VisitMut.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

void VisitMut::visit_mut_span(SourceSpan&) {}

#define ZEK_STRUCT(Name, snake)                                                \
  void VisitMut::visit_mut_##snake(Name& n) { walk_method(*this, n); }       \
  void visit_mut_with(Name& n, VisitMut& v) { call(v, n); }                     \
  void visit_mut_children_with(Name& n, VisitMut& v) { walk_children(v, n); }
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
