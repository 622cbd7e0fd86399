#pragma once
// ConstantPropagator: replaces the uses of a `const` binding initialised with a boolean,
// null or number literal by copies of that literal, and follows `const` aliases that a pass
// synthesised (a span without a source position). Shorthand properties and named export
// specifiers that refer to such bindings are rewritten too.
#include <absl/container/flat_hash_map.h>

#include "ast/ident_key.h"
#include "visit/visitors.h"

namespace zek::opt {

struct PropagationScope {
  absl::flat_hash_map<ast::IdentKey, ast::Expr> vars;
  const PropagationScope* parent = nullptr;

  const ast::Expr* find(const ast::IdentKey& k) const;
};

class ConstantPropagator : public visit::SkipTypes<visit::VisitMut> {
 public:
  ConstantPropagator() : scope_(&root_) {}

  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void visit_mut_module_decl(ast::ModuleDecl& d) override;
  // A name with a known constant value is replaced on the way in (the hook keeps long chains
  // in one activation).
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::Ident>();
  void enter_expr(ast::Expr& e) override;
  // Neither side of an assignment is touched, nor the operand of ++ and --: a literal there
  // would not even parse.
  void visit_mut_assign_expr(ast::AssignExpr&) override {}
  void visit_mut_update_expr(ast::UpdateExpr&) override {}
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_var_decl(ast::VarDecl& d) override;
  void visit_mut_export_named_specifier(ast::ExportNamedSpecifier& s) override;

 private:
  PropagationScope root_;
  PropagationScope* scope_;
};

}  // namespace zek::opt
