#pragma once
// Overriding properties on Swift: a class property marked `override` (with a plain name n)
// keeps its type but loses its value, which moves into a new private stored property __n at
// the end of the same member list; the overriding property reads it through a getter and,
// unless it is read-only, writes it through a setter. The members' own children are not
// walked: a class nested in a method stays as it is. An abstract property without a value,
// which would be a stored property with none, becomes a computed one whose getter (and setter,
// unless it is read-only) is { fatalError() }, so that an override of it is valid.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftGetSetRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_class_members(ast::List<ast::ClassMember>& members) override;
};

}  // namespace zek::swift
