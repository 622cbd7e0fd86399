#pragma once
// Where the comments held after an item of a bracketed list end: a block comment after an item
// that ends in a bracket (`[f(a) /* c */, b]`) is held at the token after it, the comma or the
// closing bracket, which no node's print takes; the printers take it after the item.
#include "ast/nodes.h"
#include "ast/span.h"

namespace zek::codegen {

inline SourcePos item_start(const ast::Opt<ast::ExprOrSpread>& e) { return e ? ast::span_of(*e).lo : SourcePos(); }
inline SourcePos item_start(const ast::ObjectLitItem& item) { return ast::span_of(item).lo; }
inline SourcePos item_start(const ast::ExprOrSpread& e) { return ast::span_of(e).lo; }

// The next item's start, or the end of the list's `owner` (past its closing bracket) after the
// last item; position 0 (nothing is held) before an item left out.
template <typename T>
SourcePos held_until(const ast::List<T>& items, const T& item, SourceSpan owner) {
  if (&item == &items.back()) return owner.hi;
  return item_start(*(&item + 1));
}

}  // namespace zek::codegen
