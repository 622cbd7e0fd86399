#pragma once
// Object and array literals for the Kotlin target. A small object literal becomes a call of
// the runtime's short constructor _zO("key" to value, ...). Very large literals would make
// one JVM method too large to load, so they are cut into generated chunk functions: an object
// of more than 500 primitive values becomes a lazily built ZEKJSONObject constant filled from
// chunks of 300 pairs, an array of more than 1000 plain elements the sum of chunks of 1000.
// The generated functions and constants go to the front of the module.
#include <optional>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::transforms {

struct HugeLiteralState {
  ast::List<ast::Stmt> generated;  // in the order they were made
  uint32_t counter = 0;            // literals split so far, objects and arrays alike
};

// "key" to value for a key-value or shorthand property; none for other entries. The key and
// value move out of the entry.
std::optional<ast::ExprOrSpread> prop_to_pair_arg(ast::ObjectLitItem& item);
// _zO(pairs...), made of the literal's entries, which move into it.
ast::Expr make_obj_of_call(ast::ObjectLit&& lit);
// The reference to the constant that replaces the literal, or none when it does not qualify
// (the literal is then left as it was; otherwise its entries have moved into the chunks).
std::optional<ast::Expr> split_huge_object(ast::ObjectLit& lit, HugeLiteralState& state, size_t limit = 500);
// The sum of the chunk calls that replaces the literal, or none when it is small enough (the
// literal is then left as it was; otherwise its elements have moved into the chunks).
std::optional<ast::Expr> split_huge_array(ast::ArrayLit& lit, HugeLiteralState& state, size_t chunk = 1000);

class HugeLiteralSplitter : public visit::VisitMut {
 public:
  explicit HugeLiteralSplitter(HugeLiteralState& state) : state_(state) {}
  // Children first: nested literals are rewritten before the literal that holds them.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::ArrayLit, ast::ObjectLit>();
  void leave_expr(ast::Expr& n) override;
  // Object literals in decorator arguments are annotation data and stay literals.
  void visit_mut_decorator(ast::Decorator& n) override;

  // One error for each entry that a _zO call could not hold (a spread, an accessor...):
  // left out silently, it would vanish from the object.
  std::vector<Diagnostic> errors;

 private:
  HugeLiteralState& state_;
  bool in_decorator_ = false;
};

// Returns the errors of the entries that no _zO call can hold; the caller refuses the compile.
std::vector<Diagnostic> run_huge_literal_splitter(ast::List<ast::ModuleItem>& items);
// The same, walking only the items marked in `walk` (one mark per item, in order; an item
// past the marks is walked).
std::vector<Diagnostic> run_huge_literal_splitter(ast::List<ast::ModuleItem>& items, const std::vector<char>& walk);

}  // namespace zek::transforms
