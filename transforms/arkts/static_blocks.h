#pragma once
// ArkTS allows one static block per class: the statements of every later `static { ... }` of
// a member list are appended, in order, to the first one's, and the later blocks go. A
// class's body and its companion members are merged apart. The members themselves are not
// looked into, so a class declared inside a member of another keeps its blocks. Where a block
// of the list declares a name, each block's statements stay in a block of their own inside the
// merged one, so that their names keep their scopes. Where a static field's value is computed
// between two blocks, the blocks and such values run together in the last block's place
// instead, in member order, each value assigned to its field (through the class's name, or
// `this` in an unnamed class), so that the order in which they run stays the source's.
#include <vector>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

class StaticBlockMerger : public visit::SkipTypes<visit::VisitMut> {
 public:
  visit::Flow enter_class_decl(ast::ClassDecl& n) override;
  void leave_class_decl(ast::ClassDecl&) override { class_names_.pop_back(); }
  visit::Flow enter_class_expr(ast::ClassExpr& n) override;
  void leave_class_expr(ast::ClassExpr&) override { class_names_.pop_back(); }
  // The members are not walked; their list is merged on the way out, once the rows walking
  // beside this one have seen it as written.
  visit::Flow enter_class_members(ast::List<ast::ClassMember>&) override { return visit::Flow::Skip; }
  void leave_class_members(ast::List<ast::ClassMember>& n) override;

 private:
  // The names of the classes around the walk, innermost last: the last is the one whose
  // members are merged (none for an unnamed class).
  std::vector<ast::Opt<ast::Ident>> class_names_;
};

void merge_static_blocks(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
