#pragma once
// The renaming's two read-only finders: which identifiers carry a hygiene context, and
// whether code calls `eval` directly (or holds a with statement).
#include <cstdint>

#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

// Gathers the key of every identifier with a non-empty context. Plain-name positions
// (non-computed keys, member properties, export specifiers) are not visited, the left side
// of an assignment written as a call argument is skipped, and interface and alias
// declarations, function-type parameters and `as` targets contribute only the simple names
// of their type references (TypeRefNameCollector).
class ContextIdentCollector : public visit::Visit {
 public:
  absl::flat_hash_set<IdentKey> ids;
  bool in_call_args = false;

  void visit_ident(const Ident& n) override;
  void visit_prop_key(const PropKey& n) override;
  // A member's name is no reference: only a computed key is walked.
  void visit_member_key(const MemberKey& n) override;
  void visit_super_prop_expr(const SuperPropExpr& n) override;
  // The arguments of a call or `new` are walked with in_call_args set; an optional call's are
  // walked as any other list.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, OptChainExpr>();
  void enter_expr(const Expr& n) override;
  void visit_expr_or_spreads(const List<ExprOrSpread>& n) override;
  void visit_expr_or_spread(const ExprOrSpread& n) override;
  void visit_named_export(const NamedExport& n) override;
  void visit_ts_interface_decl(const TsInterfaceDecl& n) override;
  void visit_ts_type_alias_decl(const TsTypeAliasDecl& n) override;
  void visit_ts_fn_param(const TsFnTypeParam& n) override;
  void visit_ts_as_expr(const TsAsExpr& n) override;

 private:
  // The argument lists of the optional calls entered, until they are walked.
  absl::flat_hash_set<const List<ExprOrSpread>*> opt_call_args_;
};

// Adds the simple name of every type reference it meets to a shared set, context or not.
class TypeRefNameCollector : public visit::Visit {
 public:
  explicit TypeRefNameCollector(absl::flat_hash_set<IdentKey>& ids) : ids_(ids) {}
  void visit_ts_type_ref(const TsTypeRef& n) override;

 private:
  absl::flat_hash_set<IdentKey>& ids_;
};

// Sets `found` on a direct call whose callee is the bare identifier `eval`, and on a with
// statement when `count_with_stmts` is set. Type syntax is never entered.
class EvalCallFinder : public visit::SkipTypes<visit::Visit> {
 public:
  explicit EvalCallFinder(bool count_with_stmts) : count_with_stmts(count_with_stmts) {}
  bool found = false;
  bool count_with_stmts;

  // A call is looked at on the way into it.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<Expr, CallExpr>();
  void enter_expr(const Expr& n) override;
  void visit_with_stmt(const WithStmt& n) override;
  void visit_prop_key(const PropKey& n) override;
  // A member's name is no call: only a computed key is walked.
  void visit_member_key(const MemberKey& n) override;
  void visit_super_prop_expr(const SuperPropExpr& n) override;
  void visit_named_export(const NamedExport& n) override;
  void visit_ts_import_equals_decl(const TsImportEqualsDecl&) override {}
  void visit_ts_namespace_export_decl(const TsNamespaceExportDecl&) override {}
};

}  // namespace zek::transforms
