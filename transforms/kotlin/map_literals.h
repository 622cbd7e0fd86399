#pragma once
// Object and array literals that stand for runtime maps and arrays become calls of the
// runtime's constructor functions: an object literal is wrapped in _zM(...) (when objects are
// maps), the single literal argument of _zM or zekMapOf becomes key "to" value pairs, and an
// array literal cast to an array type becomes _zA<T>(...).
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// {a: 1} -> _zM({a: 1}); not inside decorators, and not the argument of a map call itself.
class ObjectLiteralMapOfWrapper : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::ObjectLit>();
  void leave_expr(ast::Expr& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_decorator(ast::Decorator& n) override;

 private:
  bool skip_ = false;  // set while a decorator's expression is walked
};

// _zM({a: 1, [k]: v}) -> _zM("a" to 1, k to v); zekMapOf([["x", 1]]) -> zekMapOf("x" to 1).
// No entry is dropped: an entry that cannot be a pair (a spread, a method, an accessor, a
// hole, an array entry without exactly a key and a value) is reported in `errors` and the
// call is left as it stands.
class ZekMapOfRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void leave_expr(ast::Expr& n) override;
  visit::Flow enter_object_lit(ast::ObjectLit&) override {
    ++met_;
    return visit::Flow::Descend;
  }
  std::vector<Diagnostic> errors;
  // How many of the object literals walked so far are still in place (not taken apart into
  // pairs): a walk of an item that leaves this count as it found it left no object literal
  // (nor any of their properties) in the item.
  std::size_t left_in_place() const { return met_ - taken_; }
  // Whether some pair it made has a computed key (which may be a plain name): the only pairs
  // a census could take for assignments to a parameter.
  bool made_computed_keys() const { return computed_keys_; }

 private:
  bool computed_keys_ = false;
  std::size_t met_ = 0;
  std::size_t taken_ = 0;
};

// [a, b] as Array<T> (or as T[]) -> _zA<T>(a, b), spreads kept. A hole has no element to
// pass: it is reported in `errors` and the cast is left as written, so no element is lost.
class ArrayAsCastRewriter : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::TsAsExpr>();
  void leave_expr(ast::Expr& n) override;
  std::vector<Diagnostic> errors;
};

// Whether an object-literal entry has a pair `key to value`: spreads, assignment properties,
// accessors and methods have none.
bool has_map_entry(const ast::ObjectLitItem& item);
// The pair `key to value` for one object-literal entry that has one (see has_map_entry); the
// entry's value moves into it.
ast::ExprOrSpread take_map_entry(ast::ObjectLitItem& item);

void wrap_object_literals_in_map_of(ast::Module& module);
// The entries that could not become map entries, one error each; empty when all could.
std::vector<Diagnostic> rewrite_map_of_calls(ast::Module& module);
// The holes that could not become elements, one error each; empty when there were none.
std::vector<Diagnostic> rewrite_array_casts(ast::Module& module);

}  // namespace zek::kotlin
