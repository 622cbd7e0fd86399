// JSX elements and fragments. JSX prints no comments and records no points of its own.
#include "codegen/js/emitter.h"

namespace zek::codegen {

using namespace zek::ast;

void JsEmitter::emit_jsx_element(const JSXElement& e) {
  emit_jsx_opening_element(e.opening);
  emit_jsx_children(e.span, e.children);
  // The slash of a self-closing tag comes from the opening's own flag, so a tree without a closing
  // tag must have that flag set or the element stays open.
  if (e.closing) {
    punct("</");
    emit_jsx_element_name(e.closing->name);
    punct(">");
  }
}

void JsEmitter::emit_jsx_opening_element(const JSXOpeningElement& e) {
  punct("<");
  emit_jsx_element_name(e.name);
  // Type arguments of a generic component (<C<T> />) are part of the element.
  if (e.type_args) emit_type_args(**e.type_args);
  // These spaces are plain space calls, not optional ones, since they separate tokens: `<a b="1" c
  // />` prints as `<a b="1" c/>`.
  if (!e.attrs.empty()) {
    space();
    bool first = true;
    for (const JSXAttrItem& a : e.attrs) {
      if (!first) space();
      first = false;
      emit_jsx_attr(a);
    }
  }
  if (e.self_closing) punct("/");
  return punct(">");
}

void JsEmitter::emit_jsx_attr(const JSXAttrItem& item) {
  if (const auto* s = item.get_if<SpreadElement>()) {
    punct("{");
    emit_spread_element(*s);
    return punct("}");
  }
  const JSXAttr& a = item.as<JSXAttr>();
  if (const auto* id = a.name.get_if<Ident>()) {
    emit_ident(*id);
  } else {
    const JSXNamespacedName& n = a.name.as<JSXNamespacedName>();
    emit_ident(n.ns);
    punct(":");
    emit_ident(n.name);
  }
  // A name without a value stands alone, with no equals sign, as in `<input disabled>`.
  if (!a.value) return;
  punct("=");
  const JSXAttrVal& v = *a.value;
  switch (v.kind()) {
    case JSXAttrVal::Kind::Lit: return emit_lit(v.as<Lit>());
    case JSXAttrVal::Kind::JSXExprContainer: {
      const JSXExprContainer& c = v.as<JSXExprContainer>();
      punct("{");
      // An empty container has no expression and prints as `{}`.
      if (const auto* x = c.expr.get_if<Box<Expr>>()) emit_expr(**x);
      return punct("}");
    }
    case JSXAttrVal::Kind::JSXElement: return emit_jsx_element(*v.as<Box<JSXElement>>());
    case JSXAttrVal::Kind::JSXFragment: {
      const JSXFragment& f = v.as<JSXFragment>();
      punct("<>");
      emit_jsx_children(f.span, f.children);
      return punct("</>");
    }
  }
}

// Children go out back to back. White space between them can count as text in JSX, so a break or
// indent added here could change what the element contains.
void JsEmitter::emit_jsx_children(SourceSpan owner, const List<JSXChild>& children) {
  for (const JSXChild& c : children) emit_jsx_child(c);
}

void JsEmitter::emit_jsx_child(const JSXChild& c) {
  switch (c.kind()) {
    case JSXChild::Kind::JSXText: {
      const JSXText& t = c.as<JSXText>();
      // The text is written from the node's value and nothing is escaped at this point, so the
      // tree must already hold it in printable JSX form.
      wr_.write_literal(t.value.str(), t.span);
      return;
    }
    case JSXChild::Kind::JSXExprContainer: {
      const JSXExprContainer& e = c.as<JSXExprContainer>();
      punct("{");
      if (const auto* x = e.expr.get_if<Box<Expr>>()) emit_expr(**x);
      return punct("}");
    }
    case JSXChild::Kind::JSXSpreadChild:
      // The dots are written here, whereas an attribute's spread leaves them to
      // emit_spread_element.
      punct("{...");
      emit_expr(*c.as<JSXSpreadChild>().expr);
      return punct("}");
    case JSXChild::Kind::JSXElement: return emit_jsx_element(*c.as<Box<JSXElement>>());
    case JSXChild::Kind::JSXFragment: {
      const JSXFragment& f = c.as<JSXFragment>();
      punct("<>");
      emit_jsx_children(f.span, f.children);
      return punct("</>");
    }
  }
}

// Opening and closing tags both take their name from here, so the two are spelled by the same
// rules: `a.b` for a member, `a:b` for a namespaced name.
void JsEmitter::emit_jsx_element_name(const JSXTagName& n) {
  switch (n.kind()) {
    case JSXTagName::Kind::Ident: return emit_ident(n.as<Ident>());
    case JSXTagName::Kind::JSXMemberExpr: return emit_jsx_member_expr(n.as<JSXMemberExpr>());
    case JSXTagName::Kind::JSXNamespacedName: {
      const JSXNamespacedName& ns = n.as<JSXNamespacedName>();
      emit_ident(ns.ns);
      punct(":");
      return emit_ident(ns.name);
    }
  }
}

}  // namespace zek::codegen
