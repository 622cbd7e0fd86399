#pragma once
// Renaming of a bundle's bindings. Once modules are merged, bindings of different source
// modules may share a text and differ only in their hygiene contexts, which the printers do not
// show. The renamer gives each binding a name under which it prints without capturing or
// shadowing another: a binding keeps its own text unless that text is taken where it is
// visible; otherwise it becomes text + "__" + the first free counter from 1.
//
// One run covers the whole module. A module that calls `eval` directly (or holds a with
// statement) keeps every top-level name, since code built at run time may name it; then every
// function-like unit without eval gets a run of its own.
#include <optional>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/functional/function_ref.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/span.h"
#include "transforms/base/rename.h"
#include "transforms/base/scope_collector.h"
#include "visit/visitors.h"

namespace zek::bundler {

using ast::IdentKey;

// The names of the framework's runtime that a bundle may declare itself (the page and
// component classes its code refers to by name).
inline constexpr std::string_view kFrameworkNames[] = {"GenApp",
                                                       "CreateVueComponent",
                                                       "VueComponent",
                                                       "VueComponentOptions",
                                                       "KivCloudDBElement",
                                                       "KivSharedDataComponentStyleIsolation"};
bool is_framework_name(std::string_view name);

// The identifiers a node declares. With `eval_mark` set (a module that calls eval), a
// declaration whose context's outer mark is that mark or descends from it is kept apart in
// `preserved`: its name must not change.
class DeclaredBindingCollector : public visit::Visit {
 public:
  explicit DeclaredBindingCollector(std::optional<HygieneMark> eval_mark = std::nullopt) : eval_mark(eval_mark) {}

  std::optional<HygieneMark> eval_mark;
  absl::flat_hash_set<IdentKey> bindings;
  absl::flat_hash_set<IdentKey> preserved;
  bool decl_mode = false;

  // Nothing inside an expression declares: the mode is off from its entry to its end.
  void enter_expr(const ast::Expr& n) override;
  void leave_expr(const ast::Expr& n) override;
  void visit_binding_ident(const ast::BindingIdent& n) override;
  void visit_assign_pat_prop(const ast::AssignPatProp& n) override;
  void visit_param(const ast::Param& n) override;
  void visit_constructor(const ast::Constructor& n) override;
  void visit_arrow_expr(const ast::ArrowExpr& n) override;
  void visit_var_declarator(const ast::VarDeclarator& n) override;
  void visit_catch_clause(const ast::CatchClause& n) override;
  void visit_fn_decl(const ast::FnDecl& n) override;
  void visit_fn_expr(const ast::FnExpr& n) override;
  void visit_class_decl(const ast::ClassDecl& n) override;
  void visit_class_expr(const ast::ClassExpr& n) override;
  void visit_import_decl(const ast::ImportDecl& n) override;
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl& n) override;
  void visit_ts_interface_decl(const ast::TsInterfaceDecl& n) override;
  void visit_ts_enum_decl(const ast::TsEnumDecl& n) override;
  void visit_named_export(const ast::NamedExport& n) override;
  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl&) override {}
  void visit_ts_namespace_export_decl(const ast::TsNamespaceExportDecl&) override {}
  void visit_prop_key(const ast::PropKey& n) override;
  // A member's name is no binding: only a computed key is walked.
  void visit_member_key(const ast::MemberKey& n) override;

 private:
  void record(const ast::Ident& id);
  // decl_mode as each expression being walked found it, innermost last.
  std::vector<bool> mode_outside_;
};

// Binding -> name it receives; the names given so far in one run, with the bindings given each
// (whose `took` is the run's RenameMap).
using RenameMap = transforms::RenameTable;
using ReverseNameMap = transforms::TakenNameIndex;

// What a run must respect beside its own scopes: names no binding may receive, and the free
// references carrying a framework name, which a nested binding of that name must not shadow.
struct NameLimits {
  const absl::flat_hash_set<Atom>& avoid;
  const absl::flat_hash_map<Atom, std::vector<IdentKey>>& framework_refs;
};

// Chooses a name for every binding queued in `scope` and its descendants (outer scopes first,
// bindings in declaration order) into `taken`; empties the queues, and each scope's names once
// its own bindings have theirs. `is_root` tells the module's own top
// level, where a binding with a framework name is the declaration the framework refers to.
void assign_names(transforms::ScopeNode& scope, const NameLimits& limits, ReverseNameMap& taken, bool is_root);

class PreservingRenamer : public visit::VisitMut {
 public:
  PreservingRenamer() = default;
  // `reserved`: names no binding may keep or take, as if the module read them free. `kept`:
  // top-level bindings that keep their names when another binding would take them first.
  PreservingRenamer(absl::flat_hash_set<Atom> reserved, absl::flat_hash_set<IdentKey> kept)
      : reserved_(std::move(reserved)), kept_(std::move(kept)) {}

  // Renames the module's clashing bindings in place.
  void visit_mut_module(ast::Module& m) override;
  // Calls f(i) for each i below n, on any threads (each call in the run's hygiene).
  using PieceRunner = absl::FunctionRef<void(size_t n, absl::FunctionRef<void(size_t)> f)>;
  // The same, with the walks that only gather what the items read and declare run by `run`,
  // a few stretches of the items each.
  void rename_module(ast::Module& m, PieceRunner run);
  // The reserved names, and those of the kept bindings, that the module also reads free (a
  // global, or a name the eval mode keeps), by text: no binding can hold one without hiding
  // what the module reads.
  const std::vector<Atom>& held_names_read_free() const { return held_names_read_free_; }

  // The units that get a run of their own in a module with eval.
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_fn_expr(ast::FnExpr& n) override;
  void visit_mut_fn_decl(ast::FnDecl& n) override;
  void visit_mut_class_decl(ast::ClassDecl& n) override;
  void visit_mut_getter_prop(ast::GetterProp& n) override;
  void visit_mut_setter_prop(ast::SetterProp& n) override;
  void visit_mut_method_prop(ast::MethodProp& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_class_method(ast::ClassMethod& n) override;
  void visit_mut_private_method(ast::PrivateMethod& n) override;

 private:
  template <typename N, typename Scan, typename Apply>
  void unit(N& n, Scan&& scan, Apply&& apply);

  absl::flat_hash_set<Atom> reserved_;
  absl::flat_hash_set<IdentKey> kept_;
  absl::flat_hash_set<Atom> unresolved_;
  std::vector<Atom> held_names_read_free_;
  absl::flat_hash_map<Atom, std::vector<IdentKey>> framework_refs_;
};

}  // namespace zek::bundler
