#pragma once
// Array literals with spread elements become calls of the array methods: [1, ...a, 2] is
// [1].concat(a, [2]) and [...a] is a.slice() (a copy). Spread arguments of calls stay. A
// module without any spread element in an array literal is not walked.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

// Whether a node holds an array literal with a spread element.
class ArraySpreadFinder : public visit::SkipTypes<visit::Visit> {
 public:
  bool found = false;
  void visit_array_lit(const ast::ArrayLit& n) override;
};

class SpreadLowering : public visit::SkipTypes<visit::VisitMut> {
 public:
  void rewrite_module_items(ast::List<ast::ModuleItem>& items);
  void leave_expr(ast::Expr& e) override;
};

void lower_array_spread(ast::List<ast::ModuleItem>& items);

// Whether an item holds an array literal with a spread element: what lower_array_spread rewrites.
bool holds_array_spread(const ast::ModuleItem& item);

}  // namespace zek::transforms
