// JSX stays JSX in the Swift text (the shared frame writes it back in its own shape); the
// frame's hooks into the Swift printers.
#include "ast/span.h"
#include "codegen/swift/emitter.h"

namespace zek::codegen::swift {

using namespace zek::ast;

// ---- the frame's hooks

void SwiftEmitter::print_ident(const Ident& id) { return emit_ident(id); }
void SwiftEmitter::print_expr(const Expr& e) { return emit_expr(e); }
void SwiftEmitter::print_stmt(const Stmt& s) { return emit_stmt_in(s); }
void SwiftEmitter::print_for_init(const ForInit& i) { return emit_for_init(i); }
void SwiftEmitter::print_ts_type(const TsType& t) { return emit_ts_type(t); }
void SwiftEmitter::print_lit(const Lit& lit) { return emit_lit(lit); }
void SwiftEmitter::print_spread(const SpreadElement& s) { return emit_spread_element(s); }

// The opening element supplies the span for the whole list. Of the two callbacks, the first prints
// an item and the second gives that item's span.
void SwiftEmitter::print_jsx_attrs(const JSXOpeningElement& o) {
  return emit_list(o.span, o.attrs.data(), o.attrs.size(), true, lf::JsxAttributes,
                   [&](const JSXAttrItem& item) { return print_jsx_attr(item); },
                   [](const JSXAttrItem& item) { return span_of(item); });
}

// Here the caller supplies the enclosing span, where the attribute list takes it from its opening
// element.
void SwiftEmitter::print_jsx_children(SourceSpan parent, const List<JSXChild>& children) {
  return emit_list(parent, children.data(), children.size(), true, lf::JsxChildren,
                   [&](const JSXChild& c) { return print_jsx_child(c); },
                   [](const JSXChild& c) { return span_of(c); });
}

// Object literals print their spread entries through this method too, so a change here shows both
// in JSX and in dictionary entries.
void SwiftEmitter::emit_spread_element(const SpreadElement& s) {
  const SourceSpan expr = span_of(*s.expr);
  // The outer bounds of token and operand together: with `...` at 10 to 13 and the operand at 13
  // to 17, lo is 10 and hi is 17.
  const SourcePos lo = s.dot3_token.lo.value < expr.lo.value ? s.dot3_token.lo : expr.lo;
  const SourcePos hi = s.dot3_token.hi.value > expr.hi.value ? s.dot3_token.hi : expr.hi;
  // Comments must go out before the mark and the dots, or they would land inside the spread.
  if (comments_) leading_comments(lo, false);
  mark(lo);
  punct("...");
  emit_expr(*s.expr);
  return mark(hi);
}

}  // namespace zek::codegen::swift
