#pragma once
// The source span of any node.
//
// A node with a `span` field returns it; an enum returns the span of the node its live
// variant holds; the nodes without a span field join the spans of their parts:
//   FnExpr, FnDecl, MethodProp     the span of their Function
//   ClassExpr, ClassDecl           the span of their Class
//   SpreadElement                  dot3_token joined with the expression's span
//   KeyValueProp, AssignProp,      the key's span joined with the value's span
//   KeyValuePatProp
//   TsQualifiedName                left (recursively) joined with right
//   JSXMemberExpr                  obj (recursively) joined with prop
//   JSXNamespacedName              ns joined with name
//   BindingIdent                   the span of its identifier
//   ExprOrSpread                   the spread marker (when present) joined with the expression
//   ExportDefaultSpecifier         the span of the exported name
// A join runs from the lo of the first part to the hi of the last with the first part's
// context; the span constructor orders the two positions.
#include "ast/nodes.h"

namespace zek::ast {

#define ZEK_EACH_NODE(Name) SourceSpan span_of(const Name& n);
#include "ast/each_node.inc"

template <typename T>
SourceSpan span_of(const Box<T>& n) {
  return span_of(*n);
}

// Joins two spans: lo of `first`, hi of `last`, the context of `first`, positions ordered.
constexpr SourceSpan join_spans(const SourceSpan& first, const SourceSpan& last) {
  return SourceSpan(first.lo, last.hi, first.ctxt);
}

}  // namespace zek::ast
