#pragma once
// The source span of any node.
//
// A node with a `span` field returns it; an enum returns the span of the node its live
// variant holds; the nodes without a span field join the spans of their parts:
//   FnExpr, FnDecl, MethodProp     the span of their Function
//   ClassExpr, ClassDecl           the span of their Class
//   SpreadElement                  dot3_token joined with the expression's span
//   KeyValueProp, AssignProp,      the key's span joined with the value's span
//   KeyValuePatProp, ObjectOfPair
//   TsQualifiedName                left (recursively) joined with right
//   JSXMemberExpr                  obj (recursively) joined with prop
//   JSXNamespacedName              ns joined with name
//   BindingIdent                   the span of its identifier
//   ExprOrSpread                   the spread marker (when present) joined with the expression
//   ExportDefaultSpecifier         the span of the exported name
// A join runs from the lo of the first part to the hi of the last with the first part's
// context; the span constructor orders the two positions.
//
// The spans of the node structs are inline (most read a field). An enum's is inline for the
// variants whose payload starts with its span field (most of them: one test and one read);
// the others, and the dotted names, are out of line, in ast/span.cpp, one switch over inline
// struct spans.
#include <cstdint>
#include <initializer_list>
#include <new>
#include <string_view>
#include <type_traits>

#include "ast/nodes.h"

namespace zek::ast {

template <typename T>
  requires is_node_v<T>
SourceSpan span_of(const T& n);

#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...) \
  namespace span_detail { SourceSpan variant_span(const Name& n); }
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

template <typename T>
SourceSpan span_of(const Box<T>& n) {
  return span_of(*n);
}

// Joins two spans: lo of `first`, hi of `last`, the context of `first`, positions ordered.
constexpr SourceSpan join_spans(const SourceSpan& first, const SourceSpan& last) {
  return SourceSpan(first.lo, last.hi, first.ctxt);
}

namespace span_detail {

template <typename T>
struct SpanRule;  // specialised for the nodes without a span field

// Dotted names nest to the left and are folded without recursion, out of line.
SourceSpan dotted_span(const TsQualifiedName& n);
SourceSpan dotted_span(const JSXMemberExpr& n);

#define ZEK_SPAN_RULE(Node, expr)                              \
  template <>                                                  \
  struct SpanRule<Node> {                                      \
    static SourceSpan get(const Node& n) { return expr; }      \
  };

ZEK_SPAN_RULE(FnExpr, n.function->span)
ZEK_SPAN_RULE(FnDecl, n.function->span)
ZEK_SPAN_RULE(MethodProp, n.function->span)
ZEK_SPAN_RULE(ClassExpr, n.class_->span)
ZEK_SPAN_RULE(ClassDecl, n.class_->span)
ZEK_SPAN_RULE(SpreadElement, join_spans(n.dot3_token, span_of(*n.expr)))
ZEK_SPAN_RULE(KeyValueProp, join_spans(span_of(n.key), span_of(*n.value)))
ZEK_SPAN_RULE(ObjectOfPair, join_spans(n.key.span, span_of(*n.value)))
ZEK_SPAN_RULE(AssignProp, join_spans(n.key.span, span_of(*n.value)))
ZEK_SPAN_RULE(KeyValuePatProp, join_spans(span_of(n.key), span_of(*n.value)))
ZEK_SPAN_RULE(JSXNamespacedName, join_spans(n.ns.span, n.name.span))
ZEK_SPAN_RULE(BindingIdent, n.id.span)
ZEK_SPAN_RULE(ExportDefaultSpecifier, n.exported.span)
ZEK_SPAN_RULE(ExprOrSpread, n.spread ? join_spans(*n.spread, span_of(*n.expr)) : span_of(*n.expr))
ZEK_SPAN_RULE(TsQualifiedName, dotted_span(n))
ZEK_SPAN_RULE(JSXMemberExpr, dotted_span(n))
#undef ZEK_SPAN_RULE

template <typename T>
SourceSpan struct_span(const T& n) {
  if constexpr (requires { SpanRule<T>::get(n); }) {
    return SpanRule<T>::get(n);
  } else {
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(n.span)>, SourceSpan>,
                  "a node without a span field needs a span rule");
    return n.span;
  }
}

}  // namespace span_detail

namespace span_detail {

// The name of each struct's first field ("" for other types and for structs without fields).
constexpr std::string_view first_of(std::initializer_list<std::string_view> names) { return *names.begin(); }
template <typename T>
inline constexpr std::string_view first_field_v{};
#define ZEK_STRUCT(Name, ...) template <> inline constexpr std::string_view first_field_v<Name> = first_of({
#define ZEK_FIELD(Name, field, ...) #field,
#define ZEK_STRUCT_END(Name) ""});
#define ZEK_ENUM(Name, ...)
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

// A payload whose span is its span field, and that field its first: the span is read at the
// payload's address.
template <typename T>
constexpr bool span_leads() {
  if constexpr (requires { SpanRule<T>::get; }) return false;
  else if constexpr (first_field_v<T> == "span") return std::is_same_v<decltype(T::span), SourceSpan>;
  else return false;
}
template <typename... Ts>
constexpr uint64_t span_leading_kinds(TypeList<void, Ts...>) {
  static_assert(sizeof...(Ts) <= 64, "one bit per variant");
  return detail::variant_bits({span_leads<Ts>()...});
}

}  // namespace span_detail

template <typename T>
  requires is_node_v<T>
inline SourceSpan span_of(const T& n) {
  if constexpr (requires { typename T::Payloads; }) {
    constexpr uint64_t leading = span_detail::span_leading_kinds(typename T::Payloads{});
    if ((leading >> static_cast<unsigned>(n.kind())) & 1)
      return *std::launder(static_cast<const SourceSpan*>(n.payload_address()));
    return span_detail::variant_span(n);
  } else {
    return span_detail::struct_span(n);
  }
}

}  // namespace zek::ast
