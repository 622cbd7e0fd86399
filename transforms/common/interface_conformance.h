#pragma once
// Classes and interfaces that implement or extend a known interface: the members the
// interface declares are marked as overrides (Kotlin needs the mark), and a parameter the
// interface types as ZEKUnionTypeObject, written `any` in the class, takes that type (its
// optional form when the class allowed null). On Swift (the switch on) only the retyping is
// done, and interfaces are not entered.
#include <vector>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Member name -> the positions of its ZEKUnionTypeObject parameters.
using InterfaceMemberTable = tsl::ordered_map<Atom, std::vector<uint32_t>, std::hash<Atom>>;
using InterfaceTable = tsl::ordered_map<Atom, InterfaceMemberTable, std::hash<Atom>>;

class ErrorCodeDeclRewriter : public visit::VisitMut {
 public:
  explicit ErrorCodeDeclRewriter(bool swift) : swift_(swift) {}
  // Fills the table (the default IKivError entry, then the module's interfaces) and walks.
  void run(ast::List<ast::ModuleItem>& items);
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_class(ast::Class& n) override;

  InterfaceTable interfaces;

 private:
  bool swift_;
};

void rewrite_interface_conformance(ast::List<ast::ModuleItem>& items, bool swift);

}  // namespace zek::transforms
