#pragma once
// Renames identifiers through a target's table of runtime names (a built-in class name to
// the runtime's class, say). Every identifier the walk reaches is looked up, except member
// properties (obj.Array keeps its name, and so do names inside obj[...]), the parts of a
// dotted type name after the first (in A.B.C only A), and the imported name of an import
// specifier (only its local name).
#include <memory>
#include <string>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using RenameMap = absl::flat_hash_map<std::string, std::string>;

class IdentMapRenamer : public visit::VisitMut {
 public:
  // The table is read once into atoms: a lookup per identifier then hashes one word.
  explicit IdentMapRenamer(const RenameMap& table);
  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_member_expr(ast::MemberExpr& n) override;
  void visit_mut_ts_entity_name(ast::TsEntityName& n) override;
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& n) override;

 private:
  // Shared by copies of the renamer: a chain's copy of a process-wide renamer copies no table.
  std::shared_ptr<const absl::flat_hash_map<Atom, Atom>> table_;
};

void rename_through_map(ast::List<ast::ModuleItem>& items, const RenameMap& table);

}  // namespace zek::transforms
