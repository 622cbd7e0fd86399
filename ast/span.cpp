// Spans of the enums and of the dotted names, generated from the node description: an enum
// returns its live variant's span (the struct spans, and the enum variants whose payload
// starts with its span, are inline, in ast/span.h).
#include "ast/span.h"

#include <vector>

namespace zek::ast {
namespace span_detail {
namespace {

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

}  // namespace

SourceSpan dotted_span(const TsQualifiedName& n) {
  return fold_dotted(n, [](const TsQualifiedName& q) -> const TsEntityName& { return q.left; },
                     [](const TsQualifiedName& q) { return q.right.span; });
}
SourceSpan dotted_span(const JSXMemberExpr& n) {
  return fold_dotted(n, [](const JSXMemberExpr& m) -> const JSXObject& { return m.obj; },
                     [](const JSXMemberExpr& m) { return m.prop.span; });
}

}  // namespace span_detail

#define ZEK_STRUCT(Name, ...)
#define ZEK_FIELD(Name, field, ...)
#define ZEK_STRUCT_END(Name)
#define ZEK_ENUM(Name, ...)                                                             \
  SourceSpan span_detail::variant_span(const Name& n) {                                 \
    return n.visit([](const auto& payload) { return span_of(payload); });               \
  }
#define ZEK_VARIANT(Name, Variant, ...)
#define ZEK_ENUM_END(Name)
#include "ast/nodes.def"
#include "ast/nodes_undef.inc"

}  // namespace zek::ast
