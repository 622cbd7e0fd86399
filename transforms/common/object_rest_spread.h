#pragma once
// Object rest and spread lowering for bundles:
//  - ObjectSpreadLowering turns {a, ...b} into ZEKJSONObject.assign({a}, b) (or, by option,
//    _object_spread/_object_spread_props calls); the first argument is always a fresh object,
//    so no spread source is written to;
//  - ObjectRestLowering turns {a, ...rest} patterns (declarations, assignments, parameters,
//    for-in/of heads) into plain destructuring plus a call that copies the remaining own
//    properties, through temporaries.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

struct ObjectRestSpreadOptions {
  bool loose_rest_helper = true;  // _object_without_properties_loose
  bool assign_spread = true;      // ZEKJSONObject.assign as the spread callee
  bool flat_spread_args = true;   // one call, no _object_spread_props nesting
};

// Type-level syntax is not entered: an object literal there (a computed key of a type
// literal's member) is no value the program builds.
class ObjectSpreadLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ObjectSpreadLowering(ObjectRestSpreadOptions options) : options_(options) {}
  void leave_expr(ast::Expr& n) override { rewrite_expr(n); }
  void rewrite_expr(ast::Expr& n);

 private:
  ObjectRestSpreadOptions options_;
};

// Runs the spread lowering over every item of a module.
void lower_object_spread(ObjectRestSpreadOptions options, ast::List<ast::ModuleItem>& items);

// Whether an item holds an object literal with a spread element outside type-level syntax:
// what the spread lowering rewrites.
bool holds_object_spread(const ast::ModuleItem& item);

// ZEKJSONObject.assign, from two plain identifiers.
ast::Box<ast::Expr> json_object_assign_callee();
// The call that copies the own properties of `obj` other than `excluded`.
ast::Expr rest_extraction_call(ast::Expr obj, ast::List<ast::Box<ast::Expr>> excluded, bool loose);
// One key expression per remaining object-pattern property.
ast::List<ast::Box<ast::Expr>> excluded_keys(const ast::List<ast::ObjectPatItem>& props);

// Whether a node holds an object pattern with a rest element anywhere outside type-level
// syntax (a function type's parameters are no bindings).
class ObjectRestFinder : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void visit_object_pat(const ast::ObjectPat& n) override;
};
bool has_object_rest(const ast::Pat& p);
// Whether an item holds an object pattern with a rest element: what the rest lowering rewrites.
bool holds_object_rest(const ast::ModuleItem& item);

// Type-level syntax is not entered: a function type's parameters are no bindings.
class ObjectRestLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ObjectRestLowering(ObjectRestSpreadOptions options) : options_(options) {}

  // Entry: lowers the module when it holds an object rest pattern.
  static void run(ObjectRestSpreadOptions options, ast::Module& module);

  void rewrite_module_items(ast::List<ast::ModuleItem>& items);
  void rewrite_stmts(ast::List<ast::Stmt>& stmts);
  ast::Pat split_rest_pattern(size_t& index, ast::Pat pat, const ast::Expr& obj, bool rest_as_assignment,
                              bool index_array_elements);
  void insert_binding(size_t index, ast::VarDeclarator decl);
  void push_binding(ast::VarDeclarator decl);
  void rewrite_var_declarators(ast::List<ast::VarDeclarator>& decls);

  // The walk: statement lists, declarator lists, assignments and function-like forms.
  void visit_mut_stmts(ast::List<ast::Stmt>& n) override { rewrite_stmts(n); }
  void visit_mut_var_declarators(ast::List<ast::VarDeclarator>& n) override;
  // An ambient (`declare`) declaration binds no value: its rest elements stay.
  void visit_mut_var_decl(ast::VarDecl& n) override {
    if (!n.declare) visit::visit_mut_children_with(n, *this);
  }
  void leave_expr(ast::Expr& n) override;
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override;
  void visit_mut_catch_clause(ast::CatchClause& n) override;
  void visit_mut_setter_prop(ast::SetterProp& n) override;

  ast::List<ast::VarDeclarator> vars;
  ast::List<ast::VarDeclarator> mutable_vars;
  ast::List<ast::Box<ast::Expr>> exprs;

 private:
  // Lowers the parameters' object rest patterns; returns the declaration to put first in the
  // body, if any.
  std::optional<ast::Stmt> rewrite_params(ast::List<ast::Param>& params);
  template <typename Head>
  void rewrite_for_head(Head& head, ast::Box<ast::Stmt>& body);
  ObjectRestSpreadOptions options_;
  // Patterns nested in patterns being split, bounded like the destructuring lowering's.
  uint32_t depth_ = 0;
};

}  // namespace zek::transforms
