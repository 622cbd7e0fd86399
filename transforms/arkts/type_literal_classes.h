#pragma once
// A type alias of an object type becomes a class extending the runtime's ZEKObject, one
// property per property or method signature:
//   type Point = { x: number; label?: string; move(dx: number): void }
//   class Point extends ZEKObject { x!: number; label: string | null = null; move!: (dx: number) => void }
// A property that may be absent or null starts as null; any other is definitely assigned
// (`!`) unless the dialect's initial value gives it one. Signatures no property stands for
// (call, construct, index, accessor signatures, computed or non-identifier keys, properties
// without a type) are left out. Aliases of other types stay. Aliases nested anywhere (blocks,
// function bodies, namespaces, exports) are found. The walk enters types too (an alias's
// type, annotations, type arguments); no alias stands inside one, so nothing there changes.
#include <optional>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

class TypeLitAliasClassRewriter : public visit::VisitMut {
 public:
  void leave_decl(ast::Decl& n) override;
};

// The class property for one member of the object type (moved from), or none.
std::optional<ast::ClassMember> convert_type_lit_member(ast::TsInterfaceMember& member);

void type_literal_aliases_to_classes(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
