#pragma once
// Operator forms that Kotlin and Swift write differently.
//
// OperatorAssignRewriter: the compound assignments <<=, >>=, >>>=, |=, ^=, &=, ??=, &&=, ||=
// and **= become a plain assignment of the binary expression (a |= b is a = a | b; Kotlin has
// no power operator, nor its assignment, and the printer writes a ** b as a call; neither
// Kotlin nor Swift has the logical assignments). The target is evaluated once, as the
// compound form does: an object or computed key that could have effects is kept in a
// temporary. An expansion that is a statement of its own declares its temporaries with their
// values before it (x[i++] &= 1 is const _ref = x, _ref1 = i++; _ref[_ref1] = _ref[_ref1] & 1);
// one read as a value assigns them as the target is read, declared in a `var` before the
// statement (y = (x[i++] &= 1) is var _ref, _ref1; y = ((_ref = x)[(_ref1 = i++)] = ...)).
// The right operand is parenthesised where the binary expression would otherwise read it
// differently.
//
// OperatorsLowering: a function type in an optional position is parenthesised, so that
// the optional form applies to the whole type: f?: () => void becomes f?: (() => void)?.
#include <optional>
#include <vector>

#include "ast/nodes.h"
#include "transforms/toolkit/fresh_names.h"
#include "visit/visitors.h"

namespace zek::transforms {

// The binary operator a compound assignment applies (a += b assigns a + b); none for `=` and
// the pair operator.
std::optional<ast::BinaryOperator> compound_binary_operator(ast::AssignOperator op);
// Whether `e` as the right operand of a binary expression is written in parentheses, so that
// it is read as it stands.
bool needs_parens_as_right_operand(const ast::Expr& e);

// Most expansions need no temporary, so the items are walked without statement injection
// first, and those holding an expansion that does (x[i++] &= 1) are walked again with it,
// which expands what the first walk left: the temporaries and their names come out as one
// walk with injection would make them.
class OperatorAssignRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::AssignExpr>();
  void leave_expr(ast::Expr& e) override;
  // The walk of the module's items, and the second walk of those that need it.
  void visit_mut_module_items(ast::List<ast::ModuleItem>& items) override;
  void visit_mut_module_item(ast::ModuleItem& item) override;
  // The first walk of the module's items (a chain may walk only some of them).
  virtual void walk_items(ast::List<ast::ModuleItem>& items) { SkipTypes::visit_mut_module_items(items); }
  // What the pass does around the walk of a module item of its own list, `walk` standing for
  // that walk (which a chain may make of only some parts of the item).
  template <typename F>
  void around_item(const ast::ModuleItem& item, F&& walk) {
    item_ = &item;
    left_ = false;
    walk();
    item_ = nullptr;
    if (left_) second_walk_.push_back(&item);
  }

 private:
  // Made when the first name is needed: a rewriter that expands nothing makes no mark, and
  // one copied before its walk makes its own.
  toolkit::FreshNames& names() { return names_ ? *names_ : names_.emplace(); }
  std::optional<toolkit::FreshNames> names_;
  // The module item being walked (none outside the module's own list), and whether it holds
  // an expansion left for the second walk.
  const ast::ModuleItem* item_ = nullptr;
  bool left_ = false;
  // The items whose expansions were left, in list order.
  std::vector<const ast::ModuleItem*> second_walk_;
};

// Runs the compound-assignment expansion over every item of the module.
void expand_compound_assigns(ast::List<ast::ModuleItem>& items);

struct OperatorsLoweringSwitches {
  // Kotlin: the output option isX; Swift: isPureSwift.
  bool a = false;
  // The output option isPlugin.
  bool b = false;
  // On for Swift.
  bool c = false;
};

class OperatorsLowering : public visit::VisitMut {
 public:
  explicit OperatorsLowering(OperatorsLoweringSwitches switches) : switches_(switches) {}
  visit::Flow enter_param(ast::Param& n) override;
  visit::Flow enter_ts_property_signature(ast::TsPropertySignature& n) override;
  visit::Flow enter_class_prop(ast::ClassProp& n) override;

  // Wraps a function type in parentheses, and then in its optional form when asked.
  static void paren_fn_type(ast::TsTypeAnn& ann, bool make_optional);

 private:
  OperatorsLoweringSwitches switches_;
};

void lower_operators(ast::List<ast::ModuleItem>& items, OperatorsLoweringSwitches switches);

}  // namespace zek::transforms
