#pragma once
// Bundle-time name passes:
//  - qualify_shadowed_top_level_refs: inside a class that has a member named like a
//    top-level declaration, references to that declaration (told apart from local bindings
//    of the same name by their hygiene context) go through the package name, since the
//    Kotlin and Swift outputs would otherwise resolve them to the member;
//  - ArkTsEmitScanner::collect_export_names: the names a module's named exports export.
#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using NamesByContext = absl::flat_hash_map<HygieneContext, absl::flat_hash_set<Atom>>;

class TopLevelShadowScanner : public visit::VisitMut {
 public:
  explicit TopLevelShadowScanner(Atom qualifier) : qualifier_(std::move(qualifier)) {}
  static TopLevelShadowScanner make(Atom qualifier) { return TopLevelShadowScanner(std::move(qualifier)); }

  void record_top_level_decl(const ast::ModuleItem& item);
  void record_name(const Atom& name, HygieneContext ctxt);
  void visit_mut_class_members(ast::List<ast::ClassMember>& n) override;

 private:
  NamesByContext names_by_context_;
  absl::flat_hash_set<Atom> top_level_names_;
  Atom qualifier_;
};

class TopLevelRefQualifier : public visit::VisitMut {
 public:
  TopLevelRefQualifier(const NamesByContext& names, std::string_view qualifier,
                       const absl::flat_hash_set<Atom>& shadowed)
      : names_(names), qualifier_(qualifier), shadowed_(shadowed) {}
  void leave_expr(ast::Expr& n) override;

 private:
  const NamesByContext& names_;
  std::string_view qualifier_;
  const absl::flat_hash_set<Atom>& shadowed_;
};

void qualify_shadowed_top_level_refs(TopLevelShadowScanner& state, ast::Module& module);

struct ArkTsEmitScanner {
  // Appends the exported name of each named specifier (the name after `as` when there is
  // one, else the local name), when it is an identifier.
  static void collect_export_names(std::vector<std::string>& out, const ast::NamedExport& decl);
};

}  // namespace zek::transforms
