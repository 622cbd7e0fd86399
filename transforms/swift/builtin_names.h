#pragma once
// Two built-in names of the source that Swift spells otherwise: every identifier named
// Boolean becomes Bool, and every one named Number becomes NSNumber, wherever it stands
// (values, types, declarations, property names after a dot). The keyword types boolean and
// number are not identifiers and stay. The names are compared by text alone, so a declaration
// of the module under either name is renamed with all its uses.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftBooleanRenamer : public visit::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override;
};

class SwiftNumberRenamer : public visit::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override;
};

}  // namespace zek::swift
