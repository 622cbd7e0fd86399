// Span of every node, generated from the node description: a struct returns its span
// field, an enum its live variant's span, and the nodes without a span field follow the
// rules below (a node with neither fails to compile).
#include "ast/span.h"

#include <type_traits>
#include <vector>

namespace zek::ast {
namespace {

template <typename T>
struct SpanRule;  // specialised for the nodes without a span field

template <typename T>
SourceSpan span_impl(const T& n) {
  if constexpr (requires { SpanRule<T>::get(n); }) {
    return SpanRule<T>::get(n);
  } else if constexpr (requires { n.visit([](const auto&) {}); }) {
    return n.visit([](const auto& payload) { return span_of(payload); });
  } else {
    static_assert(std::is_same_v<std::remove_cvref_t<decltype(n.span)>, SourceSpan>,
                  "a node without a span field needs a span rule");
    return n.span;
  }
}

// Dotted names (type names and JSX tag names) nest to the left; their span is folded from
// the innermost segment outwards, one join per dot, without recursion.
template <typename Node, typename LeftOf, typename RightSpan>
SourceSpan fold_dotted(const Node& n, LeftOf left_of, RightSpan right_span) {
  std::vector<const Node*> chain;
  SourceSpan s;
  for (const Node* cur = &n; cur;) {
    chain.push_back(cur);
    const auto& left = left_of(*cur);
    if (const auto* nested = left.template get_if<Box<Node>>()) {
      cur = nested->get();
    } else {
      s = left.template as<Ident>().span;
      cur = nullptr;
    }
  }
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = join_spans(s, right_span(**it));
  return s;
}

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
ZEK_SPAN_RULE(AssignProp, join_spans(n.key.span, span_of(*n.value)))
ZEK_SPAN_RULE(KeyValuePatProp, join_spans(span_of(n.key), span_of(*n.value)))
ZEK_SPAN_RULE(JSXNamespacedName, join_spans(n.ns.span, n.name.span))
ZEK_SPAN_RULE(BindingIdent, n.id.span)
ZEK_SPAN_RULE(ExportDefaultSpecifier, n.exported.span)
ZEK_SPAN_RULE(ExprOrSpread, n.spread ? join_spans(*n.spread, span_of(*n.expr)) : span_of(*n.expr))
ZEK_SPAN_RULE(TsQualifiedName,
              fold_dotted(n, [](const TsQualifiedName& q) -> const TsEntityName& { return q.left; },
                          [](const TsQualifiedName& q) { return q.right.span; }))
ZEK_SPAN_RULE(JSXMemberExpr,
              fold_dotted(n, [](const JSXMemberExpr& m) -> const JSXObject& { return m.obj; },
                          [](const JSXMemberExpr& m) { return m.prop.span; }))
#undef ZEK_SPAN_RULE

}  // namespace

#define ZEK_EACH_NODE(Name) \
  SourceSpan span_of(const Name& n) { return span_impl(n); }
#include "ast/each_node.inc"

}  // namespace zek::ast
