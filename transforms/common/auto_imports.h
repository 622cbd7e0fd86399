#pragma once
// Automatic imports: names that a module uses but neither imports nor declares at its top
// level get an import from the source that the options' table lists them under. Names are
// matched by text (no scope analysis); every identifier the walk reaches counts as a use,
// type names included.
#include <vector>

#include <tsl/ordered_map.h>
#include <tsl/ordered_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// A name path: [n] imports n; [a, b] imports a as b; longer paths import their last name.
using NamePath = std::vector<Atom>;
// Source -> name paths, in the order the options list them (the order reaches the output).
using AutoImportTable = tsl::ordered_map<Atom, std::vector<NamePath>, std::hash<Atom>>;

// Appends one import declaration per source whose names the module uses, after every
// existing item. An empty table leaves the module unwalked.
void auto_import(const AutoImportTable& table, ast::List<ast::ModuleItem>& items);

class AutoImportCollector : public visit::Visit {
 public:
  using BoundNames = tsl::ordered_set<Atom, std::hash<Atom>>;
  AutoImportCollector(const AutoImportTable& table, const BoundNames& bound) : table_(table), bound_(bound) {}
  void visit_ident(const ast::Ident& n) override { inspect_ident(n); }
  void inspect_ident(const ast::Ident& n);

  // Source -> paths found, each list in the order of first use.
  AutoImportTable found;

 private:
  const AutoImportTable& table_;
  const BoundNames& bound_;
  BoundNames recorded_;
};

}  // namespace zek::transforms
