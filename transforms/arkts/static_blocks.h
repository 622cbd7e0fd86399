#pragma once
// ArkTS allows one static block per class: the statements of every later `static { ... }` of
// a member list are appended, in order, to the first one's, and the later blocks go. A
// class's body and its companion members are merged apart. The members themselves are not
// looked into, so a class declared inside a member of another keeps its blocks. Where a block
// of the list declares a name, each block's statements stay in a block of their own inside the
// merged one, so that their names keep their scopes.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

class StaticBlockMerger : public visit::SkipTypes<visit::VisitMut> {
 public:
  void visit_mut_class_members(ast::List<ast::ClassMember>& n) override;
};

void merge_static_blocks(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
