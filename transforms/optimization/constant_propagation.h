#pragma once
// ConstantPropagator: replaces the uses of a `const` binding initialised with a boolean,
// null or number literal by copies of that literal, and follows `const` aliases that a pass
// synthesised (a span without a source position). Shorthand properties and named export
// specifiers that refer to such bindings are rewritten too.
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/ident_key.h"
#include "visit/visitors.h"

namespace zek::opt {

// The constants of the module's own scope in the order the walk met them, each name with every
// value it took: what was known at any point of the walk.
class ModuleConstants {
 public:
  void add(const ast::IdentKey& k, const ast::Expr& value);
  uint32_t size() const { return static_cast<uint32_t>(values_.size()); }
  // The value of `k` once the first `known` constants were met, if it had one.
  const ast::Expr* find(const ast::IdentKey& k, uint32_t known) const;

 private:
  std::vector<ast::Expr> values_;
  absl::flat_hash_map<ast::IdentKey, std::vector<uint32_t>> at_;
};

struct PropagationScope {
  absl::flat_hash_map<ast::IdentKey, ast::Expr> vars;
  const PropagationScope* parent = nullptr;
  // The module's scope as it stood after its first `known` constants, for a function walked
  // apart (ConstantPropagator::walk_noted).
  const ModuleConstants* module = nullptr;
  uint32_t known = 0;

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

  // The functions met in the module's own scope are noted rather than walked, each with the
  // count of the module's constants known where it stands. walk_noted walks one as this walk
  // would have, later and on any thread: a function's walk changes nothing outside it, and
  // only reads the module's constants.
  struct NotedFunction {
    ast::Function* function;
    uint32_t known;
  };
  void note_functions() { noting_ = true; }
  const std::vector<NotedFunction>& noted() const { return noted_; }
  void walk_noted(const NotedFunction& f) const;

 private:
  // `k` is a constant of the present scope, of value `value`.
  void bind_constant(const ast::IdentKey& k, ast::Expr value);

  PropagationScope root_;
  PropagationScope* scope_;
  bool noting_ = false;
  ModuleConstants constants_;
  std::vector<NotedFunction> noted_;
};

}  // namespace zek::opt
