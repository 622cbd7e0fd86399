#pragma once
// When a bundle joins many modules, each brings its own imports of the same native packages.
// merge_bundle_imports keeps one import of each binding: a later duplicate is dropped and the
// references that went through it are given the hygiene context of the kept binding, so they
// name it. Side-effect imports of one source are kept once. Sources that are paths ("./a",
// "a/b") or scoped packages ("@x") name module files and are never merged.
#include <string>
#include <vector>

#include <absl/container/flat_hash_set.h>
#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Gives identifiers that went through a dropped duplicate the kept binding's context.
class DeclarationNameFinder : public visit::VisitMut {
 public:
  struct Relink {
    std::vector<HygieneContext> duplicates;
    HygieneContext target;
  };
  tsl::ordered_map<Atom, Relink, std::hash<Atom>> relinks;

  void visit_mut_ident(ast::Ident& n) override;
};

class BundleImportMerger {
 public:
  // Whether the item stays (its import possibly left with fewer specifiers).
  bool merge_import_decl(ast::ModuleItem& item);
  // Whether the specifier of an import from `source` stays.
  bool merge_import_specifier(ast::ImportSpec& spec, std::string_view source);

  absl::flat_hash_set<Atom> seen_side_effect_sources;
  tsl::ordered_map<std::string, HygieneContext> binding_keys;
  DeclarationNameFinder relinker;
};

void merge_bundle_imports(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
