#pragma once
// Rename application: carries out a rename decision (a RenameTable from identifier identity
// to new name) on a tree. Where a rename would change what a module exports or imports, or
// which property an object literal or pattern names, the surrounding syntax is rewritten so
// that the outside view stays the same: an export of the new name under the old one, an
// import of the old name as the new one, a property that keeps its key.
#include <cstdint>

#include <absl/container/flat_hash_map.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/large_tables.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

// In blocks of its own when large, as the renaming's other tables (transforms/base/scope_collector.h).
using RenameTable = LargeHashMap<IdentKey, Atom>;

// Renames `id` when the table has a different name for it: the new name with the empty
// context, positions kept. Returns whether it was renamed.
bool rename_through_table(const RenameTable& map, Ident& id);

// The next candidate for a base name: the name itself, then name__1, name__2, ...
Atom rename_candidate(const Atom& base, uint32_t& counter);

class RenameApplier : public visit::VisitMut {
 public:
  explicit RenameApplier(const RenameTable& map) : map_(map) {}

  void visit_mut_ident(Ident& n) override;
  void visit_mut_module_items(List<ModuleItem>& n) override;
  void visit_mut_module_item(ModuleItem& n) override;
  // A member's name is no binding: only a computed key is walked.
  void visit_mut_member_key(MemberKey& n) override;
  void visit_mut_super_prop_expr(SuperPropExpr& n) override;
  void visit_mut_prop_key(PropKey& n) override;
  void visit_mut_prop(Prop& n) override;
  void visit_mut_object_pat_item(ObjectPatItem& n) override;
  void visit_mut_import_named_specifier(ImportNamedSpecifier& n) override;
  void visit_mut_named_export(NamedExport& n) override;
  void visit_mut_export_named_specifier(ExportNamedSpecifier& n) override;
  void visit_mut_jsx_member_expr(JSXMemberExpr& n) override;

  // Export declarations that renames created, waiting to follow the item being visited.
  List<ModuleItem> pending_items;

 private:
  void collect_export_bindings(Pat& p, List<ExportSpec>& specs);
  void record_export(const Ident& old_id, const Ident& renamed, List<ExportSpec>& specs);

  const RenameTable& map_;
};

}  // namespace zek::transforms
