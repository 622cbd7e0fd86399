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
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::arkts {

class StaticBlockMerger : public visit::SkipTypes<visit::VisitMut> {
 public:
  // A field moved so whose type neither the source nor its value gives, at its place.
  std::vector<Diagnostic> errors;

  // For a walk shared with ClassExprDeclRewriter, which makes `const A = class { ... }` the
  // declaration `class A { ... }` on the way out of the list holding it, after this row has
  // merged the class's members: such a class is named by the declaration it becomes, as it
  // would be were the statement rewritten first. (Alone, the class stays a value, and its
  // static parts cannot read the name, which is set only once they have run.)
  static StaticBlockMerger naming_declared_classes() {
    StaticBlockMerger merger;
    merger.declared_names_ = true;
    return merger;
  }

  visit::Flow enter_class_decl(ast::ClassDecl& n) override;
  void leave_class_decl(ast::ClassDecl&) override { classes_.pop_back(); }
  visit::Flow enter_class_expr(ast::ClassExpr& n) override;
  void leave_class_expr(ast::ClassExpr&) override { classes_.pop_back(); }
  // The members are not walked; their list is merged on the way out, once the rows walking
  // beside this one have seen it as written.
  visit::Flow enter_class_members(ast::List<ast::ClassMember>&) override { return visit::Flow::Skip; }
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
  // With declared names: the statements of the lists around the walk that declare a name
  // for a class expression, and the declarator of one being walked.
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_module_items(ast::List<ast::ModuleItem>&) override { leave_list(); }
  visit::Flow enter_stmts(ast::List<ast::Stmt>& n) override;
  void leave_stmts(ast::List<ast::Stmt>&) override { leave_list(); }
  visit::Flow enter_var_declarator(ast::VarDeclarator& n) override;
  void leave_var_declarator(ast::VarDeclarator&) override { declaring_ = nullptr; }

 private:
  // Where the name of a class around the walk is read when its members are merged, its own
  // name walked (and renamed, where a row renames it) by then: the class's own name (none
  // for an unnamed class), or the declarator whose declaration the class becomes.
  struct Named {
    const ast::Ident* own = nullptr;
    ast::VarDeclarator* declared = nullptr;
  };
  void note_declarator(ast::Stmt& s);
  void leave_list();

  // The classes around the walk, innermost last: the last is the one whose members are
  // merged.
  std::vector<Named> classes_;
  bool declared_names_ = false;
  // The declarators of the lists around the walk that `declared_names_` looks for,
  // innermost list last, where each list's start is; only compared, never read.
  std::vector<const ast::VarDeclarator*> declarators_;
  std::vector<size_t> list_starts_;
  // The one of them being walked, until its walk ends.
  ast::VarDeclarator* declaring_ = nullptr;
};

void merge_static_blocks(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
