#pragma once
// Classes and interfaces that implement or extend a known interface: the members the
// interface declares are marked as overrides (Kotlin needs the mark), and a parameter the
// interface types as ZEKUnionTypeObject, written `any` in the class, takes that type (its
// optional form when the class allowed null). On Swift (the switch on) only the retyping is
// done, and interfaces are not entered. On Kotlin an interface also lends its members to
// the interfaces that extend it, and a class's members that a base class of the module (or an
// interface that base implements) declares are marked too, as is toString().
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Member name -> the positions of its ZEKUnionTypeObject parameters.
using InterfaceMemberTable = tsl::ordered_map<Atom, std::vector<uint32_t>, std::hash<Atom>>;
using InterfaceTable = tsl::ordered_map<Atom, InterfaceMemberTable, std::hash<Atom>>;

// What a class of the module declares that a subclass's member of the same name overrides:
// its non-static, non-private members by name, with the parameter count of a method (-1 for
// a property or accessor), its base class and the interfaces it implements.
// Kept in one vector (tables are filled once and never erased from): an empty one allocates
// nothing.
using MemberArities = tsl::ordered_map<Atom, int, std::hash<Atom>, std::equal_to<Atom>, std::allocator<std::pair<Atom, int>>,
                                       std::vector<std::pair<Atom, int>>>;
struct ClassMemberInfo {
  MemberArities members;
  std::optional<Atom> base;
  std::vector<Atom> interfaces;
};
using ClassTable = tsl::ordered_map<Atom, ClassMemberInfo, std::hash<Atom>>;

class ErrorCodeDeclRewriter : public visit::VisitMut {
 public:
  // The Swift target, or the Kotlin behaviour for every other.
  explicit ErrorCodeDeclRewriter(ast::TargetLanguage target) : swift_(target == ast::TargetLanguage::Swift) {}
  // Fills the table (the default IKivError entry, then the module's interfaces) and walks.
  void run(ast::List<ast::ModuleItem>& items);
  // The walk of the items once the tables are filled (a chain may walk only some of them).
  virtual void walk_items(ast::List<ast::ModuleItem>& items) {
    for (auto& item : items) visit::visit_mut_with(item, *this);
  }
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_class(ast::Class& n) override;

  InterfaceTable interfaces;
  // Kotlin only: each interface's optional properties (name, declared type), type parameters
  // and the interfaces it extends with their type arguments.
  struct InterfaceOptionals {
    std::vector<Atom> type_params;
    std::vector<std::pair<Atom, ast::Opt<ast::Box<ast::TsTypeAnn>>>> props;
    std::vector<std::pair<Atom, ast::Opt<ast::Box<ast::TsTypeParamInstantiation>>>> bases;
  };
  tsl::ordered_map<Atom, InterfaceOptionals, std::hash<Atom>> optionals;

 private:
  // Marks the members of `n` that override a member of a base class of the module, of an
  // interface such a base implements, or Any's toString().
  void mark_base_overrides(ast::Class& n);
  // Kotlin requires every property of an interface to be implemented; an optional one that a
  // class (and its bases in the module) leaves out is added to it, starting as null as the
  // source's starts absent.
  void add_left_out_optionals(ast::Class& n);

  // Kotlin only: the module's classes as they were before the walk, for the members a
  // subclass overrides. Only a class with a base reads it, so it is made on the first read.
  const ClassTable& classes();

  bool swift_;
  ast::List<ast::ModuleItem>* items_ = nullptr;  // the module's items, while run() walks them
  std::optional<ClassTable> classes_;
  // While the class table is not made: each class the walk gave members, with the count it
  // had before (they are added at the end of its list), so the table leaves them out.
  absl::flat_hash_map<const ast::Class*, size_t> grown_;
};

void rewrite_interface_conformance(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
