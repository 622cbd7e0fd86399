// JSX stays JSX in the Swift text: elements, fragments, attributes and children as written.
#include "ast/span.h"
#include "codegen/swift/emitter.h"

namespace zek::codegen::swift {

using namespace zek::ast;

void SwiftEmitter::emit_jsx_element(const JSXElement& e) {
  guard_depth();
  emit_jsx_opening_element(e.opening);
  emit_jsx_children(e.span, e.children);
  if (e.closing) {
    punct("</");
    emit_jsx_element_name(e.closing->name);
    punct(">");
  }
}

void SwiftEmitter::emit_jsx_fragment(const JSXFragment& f) {
  guard_depth();
  punct("<>");
  emit_jsx_children(f.span, f.children);
  return punct("</>");
}

void SwiftEmitter::emit_jsx_element_name(const JSXTagName& n) {
  switch (n.kind()) {
    case JSXTagNameKind::Ident: return emit_ident(n.as<Ident>());
    case JSXTagNameKind::JSXMemberExpr: return emit_qualified_name(n.as<JSXMemberExpr>());
    case JSXTagNameKind::JSXNamespacedName: {
      const auto& ns = n.as<JSXNamespacedName>();
      emit_ident(ns.ns);
      punct(":");
      return emit_ident(ns.name);
    }
  }
}

void SwiftEmitter::emit_jsx_opening_element(const JSXOpeningElement& e) {
  punct("<");
  emit_jsx_element_name(e.name);
  if (!e.attrs.empty()) {
    space();
    emit_list(e.span, e.attrs.data(), e.attrs.size(), true, lf::JsxAttributes,
              [&](const JSXAttrItem& item) {
                if (const auto* s = item.get_if<SpreadElement>()) {
                  punct("{");
                  emit_spread_element(*s);
                  return punct("}");
                }
                const auto& a = item.as<JSXAttr>();
                if (const auto* id = a.name.get_if<Ident>()) {
                  emit_ident(*id);
                } else {
                  const auto& ns = a.name.as<JSXNamespacedName>();
                  emit_ident(ns.ns);
                  punct(":");
                  emit_ident(ns.name);
                }
                if (!a.value) return;
                punct("=");
                switch (a.value->kind()) {
                  case JSXAttrValKind::Lit: return emit_lit(a.value->as<Lit>());
                  case JSXAttrValKind::JSXExprContainer: {
                    const auto& c = a.value->as<JSXExprContainer>();
                    punct("{");
                    if (const auto* x = c.expr.get_if<Box<Expr>>()) emit_expr(**x);
                    return punct("}");
                  }
                  case JSXAttrValKind::JSXElement: return emit_jsx_element(*a.value->as<Box<JSXElement>>());
                  case JSXAttrValKind::JSXFragment: return emit_jsx_fragment(a.value->as<JSXFragment>());
                }
              },
              [](const JSXAttrItem& item) { return span_of(item); });
  }
  if (e.self_closing) punct("/");
  return punct(">");
}

void SwiftEmitter::emit_jsx_children(SourceSpan parent, const List<JSXChild>& children) {
  return emit_list(parent, children.data(), children.size(), true, lf::JsxChildren,
                   [&](const JSXChild& c) {
                     switch (c.kind()) {
                       case JSXChildKind::JSXText: {
                         const auto& t = c.as<JSXText>();
                         return w_.write_literal(t.value.str(), t.span);
                       }
                       case JSXChildKind::JSXExprContainer: {
                         const auto& x = c.as<JSXExprContainer>();
                         punct("{");
                         if (const auto* e = x.expr.get_if<Box<Expr>>()) emit_expr(**e);
                         return punct("}");
                       }
                       case JSXChildKind::JSXSpreadChild: {
                         punct("{");
                         punct("...");
                         emit_expr(*c.as<JSXSpreadChild>().expr);
                         return punct("}");
                       }
                       case JSXChildKind::JSXElement: return emit_jsx_element(*c.as<Box<JSXElement>>());
                       case JSXChildKind::JSXFragment: return emit_jsx_fragment(c.as<JSXFragment>());
                     }
                   },
                   [](const JSXChild& c) { return span_of(c); });
}

void SwiftEmitter::emit_spread_element(const SpreadElement& s) {
  const SourceSpan expr = span_of(*s.expr);
  const SourcePos lo = s.dot3_token.lo.value < expr.lo.value ? s.dot3_token.lo : expr.lo;
  const SourcePos hi = s.dot3_token.hi.value > expr.hi.value ? s.dot3_token.hi : expr.hi;
  if (comments_) leading_comments(lo, false);
  mark(lo);
  punct("...");
  emit_expr(*s.expr);
  return mark(hi);
}

}  // namespace zek::codegen::swift
