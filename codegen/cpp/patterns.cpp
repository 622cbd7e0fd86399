// Patterns (in C++ declaration order: the type, then the name; "auto" for an untyped name),
// object literals (braced initializer lists whose key-value entries are braced pairs) and JSX
// (in JSX syntax).
#include <algorithm>

#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

void CppEmitter::emit_pat(const Pat& p) {
  if (stack_guard_.exhausted()) [[unlikely]] too_deep();
  switch (p.kind()) {
    case Pat::Kind::Ident: emit_typed_binding(p.as<BindingIdent>()); break;
    case Pat::Kind::Array: emit_array_pat(p.as<ArrayPat>()); break;
    case Pat::Kind::Rest: emit_rest_pat(p.as<RestPat>()); break;
    case Pat::Kind::Object: emit_object_pat(p.as<ObjectPat>()); break;
    case Pat::Kind::Assign: emit_assign_pat(p.as<AssignPat>()); break;
    case Pat::Kind::Invalid: {
      const Invalid& i = p.as<Invalid>();
      comments_at(i.span.lo);
      literal("<invalid>", i.span);
      break;
    }
    case Pat::Kind::Expr: emit_expr(*p.as<Box<Expr>>()); break;
  }
  if (comments_) trailing_at(span_of(p).hi, true);
}

// The name's leading comments follow its type: the identifier writer writes them.
void CppEmitter::emit_typed_binding(const BindingIdent& b) {
  if (b.type_ann) {
    emit_ts_type_ann(**b.type_ann);
  } else {
    kw("auto");
  }
  space();
  emit_ident(b.id);
}

void CppEmitter::emit_colon_annotation(const Opt<Box<TsTypeAnn>>& ann) {
  if (!ann) return;
  punct(":");
  space();
  emit_ts_type_ann(**ann);
}

void CppEmitter::emit_array_pat(const ArrayPat& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  punct("[");
  emit_list(
      p.span, &p.elems, 262416,
      [&](const Opt<Pat>& e) {
        if (e) emit_pat(*e);
      },
      [](const Opt<Pat>& e) { return e ? span_of(*e).hi : SourcePos(); });
  punct("]");
  if (p.optional) punct("?");
  emit_colon_annotation(p.type_ann);
  record(p.span.hi);
}

void CppEmitter::emit_rest_pat(const RestPat& p) {
  comments_at(p.span.lo);
  punct("...", p.dot3_token);
  emit_pat(*p.arg);
  emit_colon_annotation(p.type_ann);
}

void CppEmitter::emit_object_pat(const ObjectPat& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  punct("{");
  emit_list(
      p.span, &p.props, 2359696,
      [&](const ObjectPatItem& item) {
        switch (item.kind()) {
          case ObjectPatItem::Kind::KeyValue: {
            const KeyValuePatProp& kv = item.as<KeyValuePatProp>();
            emit_prop_key(kv.key, false);
            punct(":");
            space();
            emit_pat(*kv.value);
            return space();
          }
          case ObjectPatItem::Kind::Assign: {
            const AssignPatProp& a = item.as<AssignPatProp>();
            emit_ident(a.key);
            space();
            if (a.value) {
              punct("=");
              emit_expr(**a.value);
              space();
            }
            return;
          }
          case ObjectPatItem::Kind::Rest: return emit_rest_pat(item.as<RestPat>());
        }
      },
      [](const ObjectPatItem& item) { return span_of(item).hi; });
  punct("}");
  if (p.optional) punct("?");
  emit_colon_annotation(p.type_ann);
  record(p.span.hi);
}

void CppEmitter::emit_assign_pat(const AssignPat& p) {
  record(p.span.lo);
  emit_pat(*p.left);
  space();
  punct("=");
  space();
  emit_expr(*p.right);
  record(p.span.hi);
}

void CppEmitter::emit_sig_params(SourceSpan range, const List<TsFnTypeParam>& params) {
  return emit_list(
      range, &params, 1296, [&](const TsFnTypeParam& p) { emit_sig_param(p); },
      [](const TsFnTypeParam& p) { return span_of(p).hi; });
}

void CppEmitter::emit_sig_param(const TsFnTypeParam& p) {
  switch (p.kind()) {
    case TsFnTypeParam::Kind::Ident: return emit_typed_binding(p.as<BindingIdent>());
    case TsFnTypeParam::Kind::Array: return emit_array_pat(p.as<ArrayPat>());
    case TsFnTypeParam::Kind::Rest: return emit_rest_pat(p.as<RestPat>());
    case TsFnTypeParam::Kind::Object: return emit_object_pat(p.as<ObjectPat>());
  }
}

// ---- object literals

void CppEmitter::emit_object_lit(const ObjectLit& o) {
  comments_at(o.span.lo);
  record(o.span.lo);
  punct("{");
  // Entries (or a comment inside an empty literal) go one per line.
  const bool lines = !config_.minify && (!o.props.empty() || comment_before_close(o.span));
  if (lines) opt_line();
  emit_list(
      o.span, &o.props, lines ? 2360273 : 2360208,
      [&](const ObjectLitItem& item) {
        if (const auto* s = item.get_if<SpreadElement>()) return emit_spread_element(*s);
        emit_prop(*item.as<Box<Prop>>());
      },
      [](const ObjectLitItem& item) { return span_of(item).hi; });
  if (lines) opt_line();
  record_before(o.span.hi);
  punct("}");
}

// A key-value entry is the braced pair { key, value }; an object literal's own computed keys
// lose their brackets.
void CppEmitter::emit_prop(const Prop& p) {
  switch (p.kind()) {
    case Prop::Kind::Shorthand: return emit_ident(p.as<Ident>());
    case Prop::Kind::KeyValue: {
      const KeyValueProp& kv = p.as<KeyValueProp>();
      const SourceSpan key = span_of(kv.key), value = span_of(*kv.value);
      comments_at(span_of(p).lo);
      punct("{ ");
      record(key.lo);
      emit_prop_key(kv.key, true);
      record(key.hi);
      punct(",");
      space();
      record(value.lo);
      emit_expr(*kv.value);
      record(value.hi);
      return punct(" }");
    }
    case Prop::Kind::Assign: {
      const AssignProp& a = p.as<AssignProp>();
      emit_ident(a.key);
      punct("=");
      return emit_expr(*a.value);
    }
    case Prop::Kind::Getter: {
      const GetterProp& g = p.as<GetterProp>();
      comments_at(g.span.lo);
      record(g.span.lo);
      kw_blank("get");
      emit_prop_key(g.key, true);
      space();
      punct("(");
      punct(")");
      space();
      if (g.body) emit_block_stmt(*g.body);
      return;
    }
    case Prop::Kind::Setter: {
      const SetterProp& s = p.as<SetterProp>();
      comments_at(s.span.lo);
      record(s.span.lo);
      kw_blank("set");
      emit_prop_key(s.key, true);
      space();
      punct("(");
      emit_pat(*s.param);
      punct(")");
      if (s.body) emit_block_stmt(*s.body);
      return;
    }
    case Prop::Kind::Method: {
      const MethodProp& m = p.as<MethodProp>();
      const Function& f = *m.function;
      comments_at(f.span.lo);
      record(f.span.lo);
      if (f.is_async) kw_blank("async");
      if (f.is_generator) punct("*");
      emit_prop_key(m.key, true);
      space();
      return emit_fn_sig_and_body(f);
    }
    case Prop::Kind::GetterAndSetter: return;
  }
}

void CppEmitter::emit_prop_key(const PropKey& k, bool bare) {
  switch (k.kind()) {
    case PropKey::Kind::Ident: return emit_ident(k.as<Ident>());
    case PropKey::Kind::Str: return emit_str_lit(k.as<Str>());
    case PropKey::Kind::Num: emit_num_lit(k.as<Number>(), false); return;
    case PropKey::Kind::Computed: return emit_computed_prop_name(k.as<ComputedPropName>(), bare);
    case PropKey::Kind::BigInt: return emit_big_int_lit(k.as<BigInt>());
  }
}

void CppEmitter::emit_spread_element(const SpreadElement& s) {
  const SourcePos a = s.dot3_token.lo, b = span_of(*s.expr).hi;
  const SourcePos lo = std::min(a, b), hi = std::max(a, b);
  comments_at(lo);
  record(lo);
  punct("...");
  emit_expr(*s.expr);
  record(hi);
}

// ---- JSX

void CppEmitter::emit_jsx_element(const JSXElement& e) {
  emit_jsx_opening(e.opening);
  emit_jsx_children(e.span, e.children);
  if (e.closing) {
    punct("</");
    emit_jsx_name(e.closing->name);
    punct(">");
  }
}

void CppEmitter::emit_jsx_opening(const JSXOpeningElement& e) {
  punct("<");
  emit_jsx_name(e.name);
  if (!e.attrs.empty()) {
    space();
    emit_list(
        e.span, &e.attrs, 131328, [&](const JSXAttrItem& a) { emit_jsx_attr(a); },
        [](const JSXAttrItem& a) { return span_of(a).hi; });
  }
  if (e.self_closing) punct("/");
  punct(">");
}

void CppEmitter::emit_jsx_attr(const JSXAttrItem& item) {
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
  if (!a.value) return;
  punct("=");
  switch (a.value->kind()) {
    case JSXAttrVal::Kind::Lit: return emit_lit(a.value->as<Lit>());
    case JSXAttrVal::Kind::JSXExprContainer: {
      const JSXExprContainer& c = a.value->as<JSXExprContainer>();
      punct("{");
      if (const auto* x = c.expr.get_if<Box<Expr>>()) emit_expr(**x);
      return punct("}");
    }
    case JSXAttrVal::Kind::JSXElement: return emit_jsx_element(*a.value->as<Box<JSXElement>>());
    case JSXAttrVal::Kind::JSXFragment: return emit_jsx_fragment(a.value->as<JSXFragment>());
  }
}

void CppEmitter::emit_jsx_name(const JSXTagName& n) {
  switch (n.kind()) {
    case JSXTagName::Kind::Ident: return emit_ident(n.as<Ident>());
    case JSXTagName::Kind::JSXMemberExpr: return emit_jsx_member(n.as<JSXMemberExpr>());
    case JSXTagName::Kind::JSXNamespacedName: {
      const JSXNamespacedName& ns = n.as<JSXNamespacedName>();
      emit_ident(ns.ns);
      punct(":");
      return emit_ident(ns.name);
    }
  }
}

void CppEmitter::emit_jsx_children(SourceSpan range, const List<JSXChild>& children) {
  return emit_list(
      range, &children, 131072, [&](const JSXChild& c) { emit_jsx_child(c); },
      [](const JSXChild& c) { return span_of(c).hi; });
}

void CppEmitter::emit_jsx_child(const JSXChild& c) {
  switch (c.kind()) {
    case JSXChild::Kind::JSXText: {
      const JSXText& t = c.as<JSXText>();
      return literal(t.value.str(), t.span);
    }
    case JSXChild::Kind::JSXExprContainer: {
      const JSXExprContainer& e = c.as<JSXExprContainer>();
      punct("{");
      if (const auto* x = e.expr.get_if<Box<Expr>>()) emit_expr(**x);
      return punct("}");
    }
    case JSXChild::Kind::JSXSpreadChild:
      punct("{");
      punct("...");
      emit_expr(*c.as<JSXSpreadChild>().expr);
      return punct("}");
    case JSXChild::Kind::JSXElement: return emit_jsx_element(*c.as<Box<JSXElement>>());
    case JSXChild::Kind::JSXFragment: return emit_jsx_fragment(c.as<JSXFragment>());
  }
}

void CppEmitter::emit_jsx_fragment(const JSXFragment& f) {
  punct("<>");
  emit_jsx_children(f.span, f.children);
  punct("</>");
}

}  // namespace zek::codegen::cpp
