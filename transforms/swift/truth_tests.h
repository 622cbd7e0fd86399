#pragma once
// Tests of values that are no Bool. Swift's conditions, `!`, `&&` and `||` take a Bool alone,
// where the dialect tests whether any value is truthy. A name tested so (the test of an if, a
// loop or a `?:`, or the operand of a `!`, through parentheses, `&&` and `||`) whose declared
// type makes the test plain becomes that comparison: a number is neither 0 (nor -0) nor NaN
// (`n.doubleValue != 0 && !n.doubleValue.isNaN`, an absent one read as `(n ?? 0)`), a string is
// not empty (`s != ""`, an optional one not nil either), an optional Bool is true (`b == true`)
// and a value of any other optional, class, array or function type is not nil (`o != nil`). A
// member of the class read through `this` (`this.count`) is tested so by the type its
// declaration gives it. A number or string literal tested is the Bool it tests as.
// A `||` or `&&` whose first operand is such a name is a value of the operands' type, the first
// that decides: `n || 5` is `test(n) ? n : 5` and `s && t` is `test(s) ? t : s` (a chain of one
// operator `a || b || c` picks in turn); one whose value nothing reads, and the expansion of
// `x ||= v` and `x &&= v`, assign or run under an if: `if (!test(x)) { x = v }`.
// A name whose declared type has no such test (`any`, a union of other types, an enum, a type
// parameter, a function or a class named by its declaration) is refused at its place, as a `||` or `&&` of values of other
// types is; names of no declared type (or bound elsewhere) and other expressions are left as
// written.
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::swift {

// Fed by a walk of the finished tree on its way in; writes what it was fed once the walk is done.
class TruthTests {
 public:
  // The test of an if, a loop or a conditional (`negated` false), or the operand of a `!`.
  void condition(const ast::Expr& test, bool negated) {
    // Most tests are comparisons or calls, which test nothing here.
    const auto* lit = test.get_if<ast::Lit>();
    if (test.is<ast::Ident>() || (lit && (lit->is<ast::Number>() || lit->is<ast::Str>())) || this_member(test))
      return tests_.push_back({&test, negated, this_class()});
    if (test.is<ast::ParenExpr>() || is_logical(test)) tested_operands(test, negated);
  }
  // A `&&` or `||` met on the way in (one the tests above hold is no value).
  void logical(const ast::Expr& e);
  // Parentheses met on the way in: a value of a `&&` or `||` written inside them needs none more.
  void parentheses(const ast::Expr& e) {
    const auto& inner = *e.as<ast::ParenExpr>().expr;
    if (is_logical(inner)) parenthesized_.insert(&inner);
  }
  // A statement of an expression, met before its expression.
  void statement(const ast::Stmt& s) {
    const ast::Expr& e = *s.as<ast::ExprStmt>().expr;
    const auto* a = e.get_if<ast::AssignExpr>();
    if ((a && a->right->is<ast::BinExpr>()) || e.is<ast::BinExpr>() || e.is<ast::ParenExpr>()) logical_statement(s);
  }
  // The class whose instance `this` is in what the walk enters next (none: a function's own
  // `this`, or a static member's, which is the class), until it leaves it.
  void enter_this(const ast::Class* cls) { this_classes_.push_back(cls); }
  void leave_this() { this_classes_.pop_back(); }
  // A type parameter declared: a value of its type may be of any type.
  void type_param(const ast::Ident& name) { type_params_.insert(name.sym); }
  // Rewrites what was found in `module`, the module the walk read, and returns the refusals.
  std::vector<Diagnostic> write(ast::Module& module);

  static bool is_logical(const ast::Expr& e) {
    const auto* b = e.get_if<ast::BinExpr>();
    return b && (b->op == ast::BinaryOperator::LogicalAnd || b->op == ast::BinaryOperator::LogicalOr);
  }
  // The name of a member read through `this` (`this.m`), or null.
  static const ast::Ident* this_member(const ast::Expr& e) {
    const auto* m = e.get_if<ast::MemberExpr>();
    return m && m->obj->is<ast::ThisExpr>() ? m->prop.get_if<ast::Ident>() : nullptr;
  }

 private:
  const ast::Class* this_class() const { return this_classes_.empty() ? nullptr : this_classes_.back(); }
  void tested_operands(const ast::Expr& test, bool negated);
  void logical_statement(const ast::Stmt& s);
  struct Tested {
    const ast::Expr* value;
    bool negated;  // the operand of a `!` itself, whose comparison is put in parentheses
    const ast::Class* this_class;
  };
  std::vector<Tested> tests_;
  template <typename N>
  struct Found {
    const N* node;
    const ast::Class* this_class;
  };
  // The `&&` and `||` read as values, outermost first.
  std::vector<Found<ast::Expr>> values_;
  // The statements of a `&&` or `||` (or a logical assignment's expansion).
  std::vector<Found<ast::Stmt>> statements_;
  std::vector<const ast::Class*> this_classes_;
  absl::flat_hash_set<ast::Atom> type_params_;
  // The `&&` and `||` of tests and statements, which are no values.
  absl::flat_hash_set<const ast::Expr*> no_values_;
  // The `&&` and `||` that stand in parentheses.
  absl::flat_hash_set<const ast::Expr*> parenthesized_;
};

}  // namespace zek::swift
