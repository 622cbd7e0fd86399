#pragma once
// The visitor interfaces. VisitMut rewrites in place, Visit reads, Fold returns replacements.
// Each has one virtual method per node kind of the description (ast/nodes.def), one per
// container shape (visit/containers.def) and one for spans. A method's default body walks
// the node's children (visit_mut_children_with and its twins); a pass overrides only the
// methods it cares about and calls the children walk itself where it wants to continue.
#include <concepts>
#include <cstdint>

#include "ast/nodes.h"

namespace zek::visit {

using namespace zek::ast;

// Which default methods a visitor keeps, found on its first walk; the walks use it to walk
// chains in one activation. A copy starts empty and finds it again for its own type.
class WalkDefaults {
 public:
  WalkDefaults() = default;
  WalkDefaults(const WalkDefaults&) {}
  WalkDefaults& operator=(const WalkDefaults&) { return *this; }
  std::uint32_t bits = 0;
};

class VisitMut {
 public:
  virtual ~VisitMut() = default;
  WalkDefaults walk_defaults;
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
  WalkDefaults walk_defaults;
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
  WalkDefaults walk_defaults;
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
#include "ast/nodes_undef.inc"
#undef ZEK_CONTAINER

// SkipTypes<Base>: the standard set of empty overrides for passes that never look at
// type-level syntax. Base is VisitMut, Visit or Fold, or a visitor derived from one of them;
// a pass derives from SkipTypes<VisitMut> (or SkipTypes<Visit>, SkipTypes<Fold>) and adds its
// own overrides. No type annotation, type parameter list, type argument list, type, interface
// declaration, type alias declaration, index signature or import-equals reference is entered;
// enums, namespaces, heritage expressions, the expressions inside type assertions and
// constructor parameter properties are still walked.
#define ZEK_SKIPPED_TYPE_NODES(X)                                                   \
  X(TsTypeAnn, ts_type_ann)                                                         \
  X(TsTypeParamDecl, ts_type_param_decl)                                            \
  X(TsTypeParamInstantiation, ts_type_param_instantiation)                          \
  X(TsType, ts_type)                                                                \
  X(TsInterfaceDecl, ts_interface_decl)                                             \
  X(TsTypeAliasDecl, ts_type_alias_decl)                                            \
  X(TsIndexSignature, ts_index_signature)                                           \
  X(TsModuleReference, ts_module_reference)

template <typename Base>
class SkipTypes;

template <typename Base>
  requires std::derived_from<Base, VisitMut>
class SkipTypes<Base> : public Base {
 public:
  using Base::Base;
#define ZEK_SKIP(Name, snake) void visit_mut_##snake(Name&) override {}
  ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP
};

template <typename Base>
  requires std::derived_from<Base, Visit>
class SkipTypes<Base> : public Base {
 public:
  using Base::Base;
#define ZEK_SKIP(Name, snake) void visit_##snake(const Name&) override {}
  ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP
};

template <typename Base>
  requires std::derived_from<Base, Fold>
class SkipTypes<Base> : public Base {
 public:
  using Base::Base;
#define ZEK_SKIP(Name, snake) \
  Name fold_##snake(Name n) override { return n; }
  ZEK_SKIPPED_TYPE_NODES(ZEK_SKIP)
#undef ZEK_SKIP
};

}  // namespace zek::visit
