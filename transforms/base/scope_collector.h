#pragma once
// The renaming's scope tree: ScopeBindingCollector walks a node and records, per scope, the
// names declared there that may be renamed (in order of first declaration) and the set of
// every name declared or used there. After the walk the caller merges names upward and tests
// candidate names against what other identifiers already took.
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/large_tables.h"
#include "common/span.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

enum class ScopeNodeKind : uint8_t { FunctionScope = 0, BlockScope = 1 };

// The renaming's tables hold an entry per binding of a whole module (megabytes on a large one)
// and die together when its run ends: in blocks of their own they go back to the system then,
// rather than leaving the heap grown beside the tree through the passes after.

// The names already given out at one level of the renaming, and the enclosing level.
struct TakenNameIndex {
  LargeHashMap<Atom, List<IdentKey>> taken;
  // The same the other way round: per identifier, the name it took. An identifier takes one
  // name at a level, so this is also the level's rename table.
  LargeHashMap<IdentKey, Atom> took;
  const TakenNameIndex* outer_index = nullptr;

  void add(const Atom& candidate, const IdentKey& id) {
    taken[candidate].push_back(id);
    took.insert_or_assign(id, candidate);
  }
  static const Atom& key_of(const Atom& handle) { return handle; }
};

struct ScopeNode {
  List<IdentKey> rename_queue;
  LargeHashSet<IdentKey> name_set;
  // Boxed: the scopes take the tree's chunks, and a scope of many children (a large module's
  // top level) lists pointers rather than whole scopes.
  List<Box<ScopeNode>> child_scopes;
  ScopeNodeKind scope_kind = ScopeNodeKind::FunctionScope;

  // Merges every descendant's names into this scope's set (children first).
  void gather_child_names();
  // Whether `id` may take `candidate` here: no other identifier that took it, at any level
  // of the index from `index` outward, occurs in this scope's names.
  bool can_take_name(const IdentKey& id, const Atom& candidate, const TakenNameIndex& index) const;
};

class ScopeBindingCollector : public visit::Visit {
 public:
  ScopeBindingCollector(HygieneMark top_level_mark, bool catch_params_outside)
      : top_level_mark(top_level_mark), catch_params_outside(catch_params_outside) {}

  ScopeNode scope;
  List<IdentKey> pending_fn_scoped;
  HygieneMark top_level_mark;
  bool catch_params_outside = false;
  bool eval_present = false;
  bool in_declaration = false;
  bool fn_scoped_decl = false;
  bool in_catch_param = false;
  // Whether an interface's name is a binding of its scope. A bundle holds the interfaces of
  // many modules in one scope, where two of one name must part; within one module interfaces
  // of one name are one declaration.
  bool interfaces_bind = false;
  // Whether a child scope that declares nothing is folded into its parent once walked: its
  // names join the parent's (which gathers them anyway) and its children take its place. Such a
  // scope is asked nothing once the walk is done, and a large module has tens of thousands.
  bool fold_scopes_without_bindings = false;

  void declare(const IdentKey& id, bool fn_scoped);
  void record_use(const IdentKey& id);
  // Lets go of what only the walk needed; `scope` is complete.
  void end_walk();

  // ---- recording rules
  // Nothing inside an expression declares (its patterns assign); a name read is a use.
  void enter_expr(const Expr& n) override;
  void leave_expr(const Expr& n) override;
  void visit_binding_ident(const BindingIdent& n) override;
  void visit_assign_pat_prop(const AssignPatProp& n) override;
  void visit_prop_key(const PropKey& n) override;
  // A member's name is no use of a binding: only a computed key is walked.
  void visit_member_key(const MemberKey& n) override;
  void visit_super_prop_expr(const SuperPropExpr& n) override;
  void visit_var_decl(const VarDecl& n) override;
  void visit_param(const Param& n) override;
  void visit_class_decl(const ClassDecl& n) override;
  void visit_ts_type_alias_decl(const TsTypeAliasDecl& n) override;
  void visit_ts_enum_decl(const TsEnumDecl& n) override;
  void visit_ts_interface_decl(const TsInterfaceDecl& n) override;
  void visit_ts_module_decl(const TsModuleDecl& n) override;
  void visit_import_decl(const ImportDecl& n) override;
  void visit_named_export(const NamedExport& n) override;
  void visit_ts_import_equals_decl(const TsImportEqualsDecl&) override {}
  void visit_ts_namespace_export_decl(const TsNamespaceExportDecl&) override {}
  void visit_prop(const Prop& n) override;
  void visit_ts_type_ref(const TsTypeRef& n) override;
  void visit_ts_type_query(const TsTypeQuery& n) override;
  void visit_ts_import_type(const TsImportType& n) override;
  void visit_ts_fn_param(const TsFnTypeParam& n) override;

  // ---- nodes that open scopes (scope_children.cpp)
  void visit_block_stmt(const BlockStmt& n) override;
  void visit_catch_clause(const CatchClause& n) override;
  void visit_for_stmt(const ForStmt& n) override;
  void visit_for_in_stmt(const ForInStmt& n) override;
  void visit_for_of_stmt(const ForOfStmt& n) override;
  void visit_fn_decl(const FnDecl& n) override;
  void visit_fn_expr(const FnExpr& n) override;
  void visit_arrow_expr(const ArrowExpr& n) override;
  void visit_class_expr(const ClassExpr& n) override;
  void visit_class_method(const ClassMethod& n) override;
  void visit_private_method(const PrivateMethod& n) override;
  void visit_method_prop(const MethodProp& n) override;
  void visit_constructor(const Constructor& n) override;
  void visit_static_block(const StaticBlock& n) override;
  void visit_export_default_decl(const ExportDefaultDecl& n) override;

 private:
  template <typename Step>
  void open_child_scope(ScopeNodeKind kind, Step&& step);
  // in_declaration as each expression being walked found it, innermost last.
  std::vector<bool> declaration_outside_;
  // Every key scope.rename_queue has been given: the queue's repeats are kept out while this
  // scope is walked, and the set goes with the walk (each child's collector lives as long).
  absl::flat_hash_set<IdentKey> queued_;
  // Records a declaration of this scope: into its names, and into its queue unless it is there
  // already. "arguments" is never recorded.
  void declare_in_scope(const IdentKey& id);
  void function_parts(const Function& f);
  void loop_body(const Stmt& body);
  void declare_here(const Ident& id);
};

}  // namespace zek::transforms
