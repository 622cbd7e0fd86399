#pragma once
// The visitor interfaces. VisitMut rewrites in place, Visit reads, Fold returns replacements.
// Each has one virtual method per node kind of the description (ast/nodes.def), one per
// container shape (visit/containers.def) and one for spans. A method's default body walks
// the node's children (visit_mut_children_with and its twins); a pass overrides only the
// methods it cares about and calls the children walk itself where it wants to continue.
#include "ast/nodes.h"

namespace zek::visit {

using namespace zek::ast;

class VisitMut {
 public:
  virtual ~VisitMut() = default;
  virtual void visit_mut_span(SourceSpan& n);
#define ZEK_STRUCT(Name, snake) virtual void visit_mut_##snake(Name& n);
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, snake) virtual void visit_mut_##snake(Name& n);
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#define ZEK_CONTAINER(Type, name) virtual void visit_mut_##name(Type& n);
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_ENUM
#undef ZEK_CONTAINER
};

class Visit {
 public:
  virtual ~Visit() = default;
  virtual void visit_span(const SourceSpan& n);
#define ZEK_STRUCT(Name, snake) virtual void visit_##snake(const Name& n);
#define ZEK_ENUM(Name, snake) virtual void visit_##snake(const Name& n);
#define ZEK_CONTAINER(Type, name) virtual void visit_##name(const Type& n);
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_ENUM
#undef ZEK_CONTAINER
};

class Fold {
 public:
  virtual ~Fold() = default;
  virtual SourceSpan fold_span(SourceSpan n);
#define ZEK_STRUCT(Name, snake) virtual Name fold_##snake(Name n);
#define ZEK_ENUM(Name, snake) virtual Name fold_##snake(Name n);
#define ZEK_CONTAINER(Type, name) virtual Type fold_##name(Type n);
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_ENUM
#undef ZEK_CONTAINER
};

// Entry operations: *_with calls the visitor's method for the node's own type;
// *_children_with runs that type's default walk.
#define ZEK_STRUCT(Name, snake)                             \
  void visit_mut_with(Name& n, VisitMut& v);                \
  void visit_mut_children_with(Name& n, VisitMut& v);       \
  void visit_with(const Name& n, Visit& v);                 \
  void visit_children_with(const Name& n, Visit& v);        \
  Name fold_with(Name n, Fold& v);                          \
  Name fold_children_with(Name n, Fold& v);
#define ZEK_ENUM(Name, snake) ZEK_STRUCT(Name, snake)
#define ZEK_CONTAINER(Type, name) ZEK_STRUCT(Type, name)
#include "ast/nodes.def"
#include "visit/containers.def"
#undef ZEK_STRUCT
#undef ZEK_FIELD
#undef ZEK_STRUCT_END
#undef ZEK_ENUM
#undef ZEK_VARIANT
#undef ZEK_ENUM_END
#undef ZEK_CONTAINER

// The standard set of empty overrides for passes that never look at type-level syntax.
template <typename Base>
class SkipTypes;

}  // namespace zek::visit
