#pragma once
// Template literal lowering for targets without template strings: an untagged template
// becomes a "+" chain (or "concat" calls) that always starts with a string, so the result is
// a string; a tagged template becomes a call of its tag with a strings array that a
// generated "_templateObject" function builds once and then hands out again, so every
// evaluation of one tagged template passes the identical array.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Type-level syntax is not entered (a template literal type stays as written).
class TemplateLiteralLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  TemplateLiteralLowering(bool plus_concatenation, bool loose_tagged_helper)
      : plus_concatenation_(plus_concatenation), loose_tagged_helper_(loose_tagged_helper) {}

  // Children first (inner templates are lowered before outer ones), then this expression.
  void leave_expr(ast::Expr& n) override { rewrite_expr(n); }
  void rewrite_expr(ast::Expr& n);
  // Walks every item, then puts the generated functions after the leading directives and
  // super or import call statements.
  void rewrite_module_items(ast::List<ast::ModuleItem>& items);

  ast::List<ast::Stmt> added;

 private:
  ast::Expr lower_tpl(ast::Tpl& tpl);
  ast::Expr lower_tagged(ast::TaggedTpl& tagged);
  bool plus_concatenation_;
  bool loose_tagged_helper_;
};

}  // namespace zek::transforms
