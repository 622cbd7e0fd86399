#pragma once
// Whether an expression is a plain data literal (numbers, strings, booleans, null, and arrays
// and object literals built only from those) and a rough measure of its printed size, from
// one read-only walk. The optimizer's simplifiers and the lowering passes compare the cost
// against limits of their own.
#include <cstdint>
#include <utility>

#include "visit/visitors.h"

namespace zek::utils {

class LiteralCostVisitor : public visit::Visit {
 public:
  explicit LiteralCostVisitor(bool allow_non_json_values) : allow_non_json_values(allow_non_json_values) {}

  // Meaningful only while is_literal is set; it stops growing once the flag is cleared.
  uint64_t cost = 0;
  bool is_literal = true;
  // Infinite numbers and array holes are accepted as literal.
  bool allow_non_json_values = false;

  void visit_expr(const ast::Expr& e) override;
  void visit_array_lit(const ast::ArrayLit& a) override;
  void visit_prop(const ast::Prop& p) override;
  void visit_prop_key(const ast::PropKey& k) override;
};

// (is literal, cost) of an expression.
std::pair<bool, uint64_t> literal_cost(const ast::Expr& e, bool allow_non_json_values);

// The literal flag with non-JSON values allowed, for the forms callers hold: an expression,
// an optional expression (absent is literal), one object-literal property, the entries of an
// object literal (a spread is not literal) and the elements of an array literal (holes skipped).
bool is_literal_expr(const ast::Expr& e);
bool is_literal_expr(const ast::Opt<ast::Box<ast::Expr>>& e);
bool is_literal_prop(const ast::Prop& p);
bool is_literal_props(const ast::List<ast::ObjectLitItem>& props);
bool is_literal_elems(const ast::List<ast::Opt<ast::ExprOrSpread>>& elems);

}  // namespace zek::utils
