#pragma once
// The short object-literal properties expanded on Swift (see transforms/common/object_props.h).
// On this road the pass never enters type-level syntax: no object literal stands inside a type.
#include "transforms/common/object_props.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftObjectPropExpander : public visit::SkipTypes<transforms::ObjectPropExpander> {
 public:
  SwiftObjectPropExpander() : SkipTypes(ast::TargetLanguage::Swift) {}
};

}  // namespace zek::swift
