/*
 * Lowers array literals that hold a spread into method calls, in two stages: a read-only finder
 * tests each item, and the changing pass walks just the items with a hit. The rewrite runs on
 * leaving an expression, so literals nested in the elements are lowered before the outer one is
 * rebuilt. Elements are moved out of the old literal, which the call then replaces.
 */
#include "transforms/common/array_spread.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

bool has_spread(const ArrayLit& a) {
  for (const auto& e : a.elems)
    if (e && e->spread) return true;
  return false;
}

template <typename N>
bool holds_array_spread(const N& n) {
  ArraySpreadFinder f;
  visit::visit_with(n, f);
  return f.found;
}

Box<Expr> array_of(List<Opt<ExprOrSpread>> elems) { return Box<Expr>(Expr(ArrayLit{SourceSpan(), std::move(elems)})); }

}  // namespace

void ArraySpreadFinder::visit_array_lit(const ArrayLit& n) {
  // One hit settles the answer, so literals met later are not searched.
  if (found) return;
  if (has_spread(n)) {
    found = true;
    return;
  }
  visit::visit_children_with(n, *this);
}

void SpreadLowering::leave_expr(Expr& e) {
  auto* arr = e.get_if<ArrayLit>();
  if (!arr || !has_spread(*arr)) return;
  Opt<Box<Expr>> first;
  // Holds the plain elements since the last spread; flushing it before the next spread and at the
  // end keeps the order. [1, ...a, 2, 3] gives first = [1] and the arguments a, [2, 3].
  List<Opt<ExprOrSpread>> buffer;
  List<ExprOrSpread> args;
  for (auto& elem : arr->elems) {
    if (!elem) continue;  // a hole
    if (elem->spread) {
      if (!first) {
        first = std::move(elem->expr);
        continue;
      }
      if (!buffer.empty()) args.push_back(ExprOrSpread{std::nullopt, array_of(std::move(buffer))}), buffer = {};
      args.push_back(ExprOrSpread{std::nullopt, std::move(elem->expr)});
    } else if (!first) {
      List<Opt<ExprOrSpread>> one;
      one.push_back(std::move(elem));
      // The receiver must be an array, so a leading plain element is wrapped alone: [1, 2, ...a]
      // becomes [1].concat([2], a).
      first = array_of(std::move(one));
    } else {
      buffer.push_back(std::move(elem));
    }
  }
  if (!buffer.empty()) args.push_back(ExprOrSpread{std::nullopt, array_of(std::move(buffer))});
  // Always set here, since has_spread found at least one element that is no hole.
  Box<Expr> receiver = std::move(*first);
  // Member access binds tighter than `as`, so the cast needs parentheses: (a as T).slice().
  if (receiver->is<TsAsExpr>()) receiver = tk::paren(SourceSpan(), std::move(receiver));
  // No arguments means the literal held a single spread, and slice keeps the result a separate
  // array.
  const bool copy = args.empty();
  Box<Expr> call = tk::call({.span = SourceSpan(),
                             .callee = tk::member({.span = SourceSpan(), .obj = std::move(receiver),
                                                   .prop = Atom(copy ? "slice" : "concat")}),
                             .args = std::move(args)});
  e = std::move(*call);
}

void SpreadLowering::rewrite_module_items(List<ModuleItem>& items) {
  bool any = false;
  for (const auto& item : items) any = any || holds_array_spread(item);
  if (!any) return;
  visit::prime_walk(*this);
  for (auto& item : items)
    if (holds_array_spread(item)) visit::visit_mut_with(item, *this);
}

void lower_array_spread(List<ModuleItem>& items) {
  SpreadLowering pass;
  pass.rewrite_module_items(items);
}

bool holds_array_spread(const ModuleItem& item) { return holds_array_spread<ModuleItem>(item); }

}  // namespace zek::transforms
