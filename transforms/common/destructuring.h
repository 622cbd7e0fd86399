#pragma once
// Destructuring lowering for bundles: array and object binding patterns become plain
// declarations that read elements and properties through temporaries, so that the printers
// only ever see identifier bindings. Object rest elements must be gone before (the object
// rest lowering runs first).
//
// Defaults test `t == null`: loose equality takes undefined and null alike, which is what
// the targets' single null value needs.
#include <cstdint>

#include <absl/container/flat_hash_set.h>

#include "ast/ident_key.h"
#include "ast/nodes.h"
#include "common/deep_work.h"
#include "visit/visitors.h"

namespace zek::transforms {

// How deep patterns may nest in one another before the lowering stops with "too deeply
// nested": each level costs several frames of recursion, which a worker thread's stack holds
// this many of; deep work (common/deep_work.h), on a stack that holds the deepest pattern the
// parser accepts, goes on further.
inline constexpr uint32_t kMaxLoweredPatternDepth = 1000;
inline uint32_t lowered_pattern_depth_limit() { return in_deep_work() ? UINT32_MAX : kMaxLoweredPatternDepth; }

// Whether a node holds a pattern other than a plain identifier binding (or an invalid one).
// Like the rewriters below, it never enters type-level syntax.
class DestructuringPatFinder : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void visit_pat(const ast::Pat& n) override { inspect_pat(n); }
  void inspect_pat(const ast::Pat& n);
};

// Whether an item holds a pattern the folder lowers; without one, rewrite_module_items leaves
// the items as they are.
bool holds_destructuring_pattern(const ast::ModuleItem& item);

class DestructuringPatRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Appends the lowered form of `decl` to `out` (temporaries of an exported declaration go
  // to `pending` instead, to be declared before the export).
  void lower_var_declarator(ast::List<ast::VarDeclarator>& out, ast::VarDeclarator decl);
  void visit_mut_var_declarators(ast::List<ast::VarDeclarator>& n) override;
  // An ambient (`declare`) declaration binds no value and produces no code: its patterns stay.
  void visit_mut_var_decl(ast::VarDecl& n) override {
    if (!n.declare) visit::visit_mut_children_with(n, *this);
  }
  void visit_mut_export_decl(ast::ExportDecl& n) override;

  ast::List<ast::VarDeclarator> pending;
  bool exporting = false;
  // The temporaries that hold the checked value of an empty object pattern (`const {} = e`):
  // they bind nothing anyone reads, so the statement lists make their checks statements.
  absl::flat_hash_set<ast::IdentKey> checks;

 private:
  // Patterns nested in patterns, lowered one inside the other.
  uint32_t depth_ = 0;
  void lower_again(ast::List<ast::VarDeclarator>& out, ast::VarDeclarator decl);
};

class DestructuringFolder : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Flags the bundler creates the folder with; the core lowering does not read them.
  DestructuringFolder(bool non_arkts = true, ast::TargetLanguage target = ast::TargetLanguage::Kotlin)
      : non_arkts_(non_arkts), target_(target) {}

  void rewrite_module_items(ast::List<ast::ModuleItem>& items);
  void lower_stmts(ast::List<ast::Stmt>& stmts);
  // Pattern parameters become temporaries; a `let` of the patterns opens the body.
  void lower_param_pats(ast::List<ast::Param>& params, ast::List<ast::Stmt>& body);

  void visit_mut_stmts(ast::List<ast::Stmt>& n) override { lower_stmts(n); }
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_setter_prop(ast::SetterProp& n) override;
  void visit_mut_catch_clause(ast::CatchClause& n) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override;

 private:
  bool non_arkts_;
  ast::TargetLanguage target_;
};

// The identifier a pattern's value is read through (declaring it in `out` when needed).
ast::Ident make_destructuring_ref(ast::List<ast::VarDeclarator>& out, ast::Opt<ast::Box<ast::Expr>> init,
                                  bool is_array);
ast::Expr make_ref_prop_expr(const ast::Ident& ref, ast::Expr key, bool computed);
// obj.prop, a copy of obj; the name keeps its own span (the key's, where it is one of the
// source), which the toolkit's member, spanning the name with the access, would not.
ast::Expr member_keeping_prop_span(const ast::Expr& obj, ast::Ident prop);
// t == null ? d : t
ast::Expr make_default_cond(const ast::Ident& t, ast::Box<ast::Expr> d);

}  // namespace zek::transforms
