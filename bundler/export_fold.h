#pragma once
// The exports of a module that the bundle wraps into a function, as the entries of the object
// that function returns: each module item is folded in turn, its export syntax stripped to the
// plain statement, and the names it exports are added to the entries in the order met.
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/span.h"

namespace zek::bundler {

class ExportObjectFolder {
 public:
  // `generated`: the context of the export lists the bundler writes itself; such a list stays
  // where it is. `keeps_export_lists`: a module whose own export lists still say what the
  // bundle exports (the entry) keeps every list; another module's lists written in its source
  // go, their names living on in the returned object only.
  explicit ExportObjectFolder(HygieneContext generated, bool keeps_export_lists = false)
      : generated_ctxt(generated), keeps_export_lists_(keeps_export_lists) {}

  // The item that replaces `item`; the names it exports are appended to `entries`. An export
  // of a declaration that binds no value (interface, type alias, enum, namespace) and a string
  // export name stop the run.
  ast::ModuleItem fold_module_item(ast::ModuleItem item);
  // Takes note of the names `items` declare only as types (interfaces and type aliases, with no
  // value of the name): an export list's entry of such a name, or one marked as a type, holds
  // no value and adds no entry.
  void note_types(const ast::List<ast::ModuleItem>& items);
  void add_shorthand_entry(const ast::Ident& id);
  void add_key_value_entry(const ast::Ident& exported, const ast::Ident& local);

  ast::List<ast::ObjectLitItem> entries;
  HygieneContext generated_ctxt;

 private:
  bool keeps_export_lists_;
  absl::flat_hash_set<ast::IdentKey> types_;
};

// The names a declaration binds as values: a class's, a function's, an enum's, a variable
// declaration's bindings; none for types.
void add_value_names(const ast::Decl& decl, absl::flat_hash_set<ast::IdentKey>& out);
// The names a declaration item declares: interfaces and type aliases go to `types`, values to
// `values`. A name in both is a value.
void add_decl_names(const ast::ModuleItem& item, absl::flat_hash_set<ast::IdentKey>& types,
                    absl::flat_hash_set<ast::IdentKey>& values);

}  // namespace zek::bundler
