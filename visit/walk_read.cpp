// The default walks of Visit.
#include "visit/walk_impl.h"

namespace zek::visit {

using namespace walk_detail;

void Visit::visit_span(const SourceSpan&) {}

#define ZEK_STRUCT(Name, snake)                                                \
  void Visit::visit_##snake(const Name& n) { walk_children(*this, n); }        \
  void visit_with(const Name& n, Visit& v) { call(v, n); }                      \
  void visit_children_with(const Name& n, Visit& v) { walk_children(v, n); }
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
