// JSX elements and fragments. JSX prints no comments and records no points of its own.
#include "codegen/js/emitter.h"

namespace zek::codegen {

using namespace zek::ast;

EmitResult JsEmitter::emit_jsx_element(const JSXElement& e) {
  ZEK_EMIT(emit_jsx_opening_element(e.opening));
  ZEK_EMIT(emit_jsx_children(e.span, e.children));
  if (e.closing) {
    ZEK_EMIT(punct("</"));
    ZEK_EMIT(emit_jsx_element_name(e.closing->name));
    ZEK_EMIT(punct(">"));
  }
  return {};
}

EmitResult JsEmitter::emit_jsx_opening_element(const JSXOpeningElement& e) {
  ZEK_EMIT(punct("<"));
  ZEK_EMIT(emit_jsx_element_name(e.name));
  // Type arguments of a generic component (<C<T> />) are part of the element.
  if (e.type_args) ZEK_EMIT(emit_type_args(**e.type_args));
  if (!e.attrs.empty()) {
    ZEK_EMIT(space());
    bool first = true;
    for (const JSXAttrItem& a : e.attrs) {
      if (!first) ZEK_EMIT(space());
      first = false;
      ZEK_EMIT(emit_jsx_attr(a));
    }
  }
  if (e.self_closing) ZEK_EMIT(punct("/"));
  return punct(">");
}

EmitResult JsEmitter::emit_jsx_attr(const JSXAttrItem& item) {
  if (const auto* s = item.get_if<SpreadElement>()) {
    ZEK_EMIT(punct("{"));
    ZEK_EMIT(emit_spread_element(*s));
    return punct("}");
  }
  const JSXAttr& a = item.as<JSXAttr>();
  if (const auto* id = a.name.get_if<Ident>()) {
    ZEK_EMIT(emit_ident(*id));
  } else {
    const JSXNamespacedName& n = a.name.as<JSXNamespacedName>();
    ZEK_EMIT(emit_ident(n.ns));
    ZEK_EMIT(punct(":"));
    ZEK_EMIT(emit_ident(n.name));
  }
  if (!a.value) return {};
  ZEK_EMIT(punct("="));
  const JSXAttrVal& v = *a.value;
  switch (v.kind()) {
    case JSXAttrVal::Kind::Lit: return emit_lit(v.as<Lit>());
    case JSXAttrVal::Kind::JSXExprContainer: {
      const JSXExprContainer& c = v.as<JSXExprContainer>();
      ZEK_EMIT(punct("{"));
      if (const auto* x = c.expr.get_if<Box<Expr>>()) ZEK_EMIT(emit_expr(**x));
      return punct("}");
    }
    case JSXAttrVal::Kind::JSXElement: return emit_jsx_element(*v.as<Box<JSXElement>>());
    case JSXAttrVal::Kind::JSXFragment: {
      const JSXFragment& f = v.as<JSXFragment>();
      ZEK_EMIT(punct("<>"));
      ZEK_EMIT(emit_jsx_children(f.span, f.children));
      return punct("</>");
    }
  }
  return {};
}

EmitResult JsEmitter::emit_jsx_children(SourceSpan owner, const List<JSXChild>& children) {
  for (const JSXChild& c : children) ZEK_EMIT(emit_jsx_child(c));
  return {};
}

EmitResult JsEmitter::emit_jsx_child(const JSXChild& c) {
  switch (c.kind()) {
    case JSXChild::Kind::JSXText: {
      const JSXText& t = c.as<JSXText>();
      return wr_.write_literal(t.value.str(), t.span);
    }
    case JSXChild::Kind::JSXExprContainer: {
      const JSXExprContainer& e = c.as<JSXExprContainer>();
      ZEK_EMIT(punct("{"));
      if (const auto* x = e.expr.get_if<Box<Expr>>()) ZEK_EMIT(emit_expr(**x));
      return punct("}");
    }
    case JSXChild::Kind::JSXSpreadChild:
      ZEK_EMIT(punct("{..."));
      ZEK_EMIT(emit_expr(*c.as<JSXSpreadChild>().expr));
      return punct("}");
    case JSXChild::Kind::JSXElement: return emit_jsx_element(*c.as<Box<JSXElement>>());
    case JSXChild::Kind::JSXFragment: {
      const JSXFragment& f = c.as<JSXFragment>();
      ZEK_EMIT(punct("<>"));
      ZEK_EMIT(emit_jsx_children(f.span, f.children));
      return punct("</>");
    }
  }
  return {};
}

EmitResult JsEmitter::emit_jsx_element_name(const JSXTagName& n) {
  switch (n.kind()) {
    case JSXTagName::Kind::Ident: return emit_ident(n.as<Ident>());
    case JSXTagName::Kind::JSXMemberExpr: return emit_jsx_member_expr(n.as<JSXMemberExpr>());
    case JSXTagName::Kind::JSXNamespacedName: {
      const JSXNamespacedName& ns = n.as<JSXNamespacedName>();
      ZEK_EMIT(emit_ident(ns.ns));
      ZEK_EMIT(punct(":"));
      return emit_ident(ns.name);
    }
  }
  return {};
}

}  // namespace zek::codegen
