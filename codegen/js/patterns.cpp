// Patterns, object literals and property names.
#include <algorithm>

#include "ast/span.h"
#include "codegen/js/emitter.h"

namespace zek::codegen {

using namespace zek::ast;

namespace {
bool is_synthetic(SourceSpan s) {
  return s.lo.value >= SourcePos::kReservedStart || (s.lo.value == 0 && s.hi.value == 0);
}
}  // namespace

EmitResult JsEmitter::emit_pat(const Pat& p) {
  if (stack_exhausted()) return too_deep();
  SourcePos end;
  switch (p.kind()) {
    case Pat::Kind::Ident: {
      const BindingIdent& b = p.as<BindingIdent>();
      ZEK_EMIT(emit_ident(b.id));
      if (b.type_ann) {
        ZEK_EMIT(opt_spaced(": "));
        ZEK_EMIT(emit_ts_type_ann(**b.type_ann));
      }
      end = b.id.span.hi;
      break;
    }
    case Pat::Kind::Array: ZEK_EMIT(emit_array_pat(p.as<ArrayPat>())); end = p.as<ArrayPat>().span.hi; break;
    case Pat::Kind::Rest: ZEK_EMIT(emit_rest_pat(p.as<RestPat>())); end = p.as<RestPat>().span.hi; break;
    case Pat::Kind::Object: ZEK_EMIT(emit_object_pat(p.as<ObjectPat>())); end = p.as<ObjectPat>().span.hi; break;
    case Pat::Kind::Assign: ZEK_EMIT(emit_assign_pat(p.as<AssignPat>())); end = p.as<AssignPat>().span.hi; break;
    case Pat::Kind::Invalid: {
      const Invalid& i = p.as<Invalid>();
      ZEK_EMIT(comments_at(i.span.lo));
      ZEK_EMIT(wr_.write_literal("<invalid>", i.span));
      end = i.span.hi;
      break;
    }
    case Pat::Kind::Expr: {
      const Expr& e = *p.as<Box<Expr>>();
      ZEK_EMIT(emit_expr(e));
      end = span_of(e).hi;
      break;
    }
  }
  return trailing_at(end, true);
}

EmitResult JsEmitter::emit_rest_pat(const RestPat& p) {
  ZEK_EMIT(comments_at(p.span.lo));
  ZEK_EMIT(wr_.write_punct("...", p.dot3_token));
  ZEK_EMIT(emit_pat(*p.arg));
  if (p.type_ann) {
    ZEK_EMIT(opt_spaced(": "));
    ZEK_EMIT(emit_ts_type_ann(**p.type_ann));
  }
  return {};
}

EmitResult JsEmitter::emit_array_pat(const ArrayPat& p) {
  ZEK_EMIT(comments_at(p.span.lo));
  ZEK_EMIT(record(p.span.lo));
  ZEK_EMIT(punct("["));
  ZEK_EMIT(emit_list(
      p.span, &p.elems, 262416u, [&](const Opt<Pat>& e) { return e ? emit_pat(*e) : EmitResult{}; },
      [](const Opt<Pat>& e) { return e ? span_of(*e).hi : SourcePos(); }));
  ZEK_EMIT(punct("]"));
  if (p.optional) ZEK_EMIT(punct("?"));
  if (p.type_ann) {
    ZEK_EMIT(punct(": "));
    ZEK_EMIT(emit_ts_type_ann(**p.type_ann));
  }
  return record(p.span.hi);
}

EmitResult JsEmitter::emit_assign_pat(const AssignPat& p) {
  ZEK_EMIT(comments_at(p.span.lo));
  ZEK_EMIT(record(p.span.lo));
  ZEK_EMIT(emit_pat(*p.left));
  ZEK_EMIT(emit_initializer(*p.right));
  return record(p.span.hi);
}

EmitResult JsEmitter::emit_object_pat_item(const ObjectPatItem& item) {
  switch (item.kind()) {
    case ObjectPatItem::Kind::KeyValue: {
      const KeyValuePatProp& kv = item.as<KeyValuePatProp>();
      SourcePos a = span_of(kv.key).lo, b = span_of(*kv.value).hi;
      ZEK_EMIT(comments_at(std::min(a, b)));
      ZEK_EMIT(record(std::min(a, b)));
      ZEK_EMIT(emit_prop_name(kv.key));
      ZEK_EMIT(opt_spaced(": "));
      ZEK_EMIT(emit_pat(*kv.value));
      // The end is recorded before the item's own space, so it lands on the item's last token.
      ZEK_EMIT(record(std::max(a, b)));
      return opt_space();
    }
    case ObjectPatItem::Kind::Assign: {
      const AssignPatProp& ap = item.as<AssignPatProp>();
      ZEK_EMIT(comments_at(ap.span.lo));
      ZEK_EMIT(record(ap.span.lo));
      ZEK_EMIT(emit_ident(ap.key));
      if (!ap.value) {
        ZEK_EMIT(record(ap.span.hi));
        return opt_space();
      }
      ZEK_EMIT(opt_spaced(" ="));
      ZEK_EMIT(emit_expr(**ap.value));
      ZEK_EMIT(record(ap.span.hi));
      return opt_space();
    }
    case ObjectPatItem::Kind::Rest: return emit_rest_pat(item.as<RestPat>());
  }
  return {};
}

EmitResult JsEmitter::emit_object_pat(const ObjectPat& p) {
  ZEK_EMIT(comments_at(p.span.lo));
  ZEK_EMIT(record(p.span.lo));
  ZEK_EMIT(punct("{"));
  ZEK_EMIT(emit_list(
      p.span, &p.props, 2359696u, [&](const ObjectPatItem& i) { return emit_object_pat_item(i); },
      [](const ObjectPatItem& i) -> SourcePos {
        if (const auto* kv = i.get_if<KeyValuePatProp>()) return std::max(span_of(kv->key).lo, span_of(*kv->value).hi);
        return span_of(i).hi;
      }));
  ZEK_EMIT(punct("}"));
  if (p.optional) ZEK_EMIT(punct("?"));
  if (p.type_ann) {
    ZEK_EMIT(punct(": "));
    ZEK_EMIT(emit_ts_type_ann(**p.type_ann));
  }
  return record(p.span.hi);
}

EmitResult JsEmitter::emit_object_lit(const ObjectLit& o) {
  ZEK_EMIT(comments_at(o.span.lo));
  ZEK_EMIT(record(o.span.lo));
  ZEK_EMIT(punct("{"));
  bool multi_line = !cfg_.minify && !(o.props.empty() && no_comments_before_close(o.span));
  ListFormat format = multi_line ? 2360273u : 2360208u;
  if (multi_line) ZEK_EMIT(opt_line());
  // A getter-and-setter item holds two accessors; the second is separated from the first
  // as the list separates its items.
  auto print = [&](const ObjectLitItem& item) -> EmitResult {
    if (const auto* s = item.get_if<SpreadElement>()) return emit_spread_element(*s);
    const Prop& p = *item.as<Box<Prop>>();
    if (const auto* gs = p.get_if<GetterAndSetterProp>()) {
      if (gs->getter) ZEK_EMIT(emit_getter_prop(*gs->getter));
      if (gs->getter && gs->setter) {
        bool unused = true;
        ZEK_EMIT(emit_list_separator(format, unused));
      }
      if (gs->setter) ZEK_EMIT(emit_setter_prop(*gs->setter));
      return {};
    }
    return emit_prop(p);
  };
  ZEK_EMIT(emit_list(o.span, &o.props, format, print, [](const ObjectLitItem& i) { return span_of(i).hi; }));
  if (multi_line) ZEK_EMIT(opt_line());
  if (o.span.hi.value != 0) ZEK_EMIT(record(o.span.hi - 1));
  return punct("}");
}

EmitResult JsEmitter::emit_prop(const Prop& p) {
  switch (p.kind()) {
    case Prop::Kind::Shorthand: return emit_ident(p.as<Ident>());
    case Prop::Kind::KeyValue: {
      const KeyValueProp& kv = p.as<KeyValueProp>();
      SourceSpan ks = span_of(kv.key), vs = span_of(*kv.value);
      ZEK_EMIT(comments_at(std::min(ks.lo, vs.hi)));
      if (!is_synthetic(ks)) ZEK_EMIT(record(ks.lo));
      ZEK_EMIT(emit_prop_name(kv.key));
      if (!is_synthetic(ks) && is_synthetic(vs)) ZEK_EMIT(record(ks.hi));
      ZEK_EMIT(opt_spaced(": "));
      if (is_synthetic(ks) && !is_synthetic(vs)) ZEK_EMIT(record(vs.lo));
      return emit_expr(*kv.value);
    }
    case Prop::Kind::Assign: {
      const AssignProp& a = p.as<AssignProp>();
      SourcePos lo = std::min(a.key.span.lo, span_of(*a.value).hi);
      ZEK_EMIT(comments_at(lo));
      ZEK_EMIT(record(lo));
      ZEK_EMIT(emit_ident(a.key));
      ZEK_EMIT(punct("="));
      return emit_expr(*a.value);
    }
    case Prop::Kind::Getter: return emit_getter_prop(p.as<GetterProp>());
    case Prop::Kind::Setter: return emit_setter_prop(p.as<SetterProp>());
    case Prop::Kind::GetterAndSetter: {
      const GetterAndSetterProp& gs = p.as<GetterAndSetterProp>();
      if (gs.getter) ZEK_EMIT(emit_getter_prop(*gs.getter));
      if (gs.setter) ZEK_EMIT(emit_setter_prop(*gs.setter));
      return {};
    }
    case Prop::Kind::Method: {
      const MethodProp& m = p.as<MethodProp>();
      const Function& fn = *m.function;
      ZEK_EMIT(comments_at(fn.span.lo));
      ZEK_EMIT(record(fn.span.lo));
      if (fn.is_async) {
        ZEK_EMIT(kw("async "));
      }
      if (fn.is_generator) ZEK_EMIT(punct("*"));
      ZEK_EMIT(emit_prop_name(m.key));
      ZEK_EMIT(opt_space());
      return emit_function_tail(fn);
    }
  }
  return {};
}

EmitResult JsEmitter::emit_accessor_head(std::string_view word, SourceSpan span, const PropKey& key) {
  ZEK_EMIT(comments_at(span.lo));
  ZEK_EMIT(record(span.lo));
  ZEK_EMIT(kw(word));
  if (!(cfg_.minify && (key.is<Str>() || key.is<ComputedPropName>()))) ZEK_EMIT(space());
  ZEK_EMIT(emit_prop_name(key));
  ZEK_EMIT(opt_space());
  return punct("(");
}

EmitResult JsEmitter::emit_getter_prop(const GetterProp& g) {
  ZEK_EMIT(emit_accessor_head("get", g.span, g.key));
  ZEK_EMIT(punct(")"));
  // The getter's return type is kept, as a method's is.
  if (g.type_ann) {
    ZEK_EMIT(opt_spaced(": "));
    ZEK_EMIT(emit_ts_type_ann(**g.type_ann));
  }
  ZEK_EMIT(opt_space());
  if (g.body) ZEK_EMIT(emit_block_stmt(*g.body));
  return {};
}

EmitResult JsEmitter::emit_setter_prop(const SetterProp& s) {
  ZEK_EMIT(emit_accessor_head("set", s.span, s.key));
  ZEK_EMIT(emit_pat(*s.param));
  ZEK_EMIT(punct(")"));
  if (s.body) ZEK_EMIT(emit_block_stmt(*s.body));
  return {};
}

EmitResult JsEmitter::emit_prop_name(const PropKey& k) {
  switch (k.kind()) {
    case PropKey::Kind::Ident: return emit_ident(k.as<Ident>());
    case PropKey::Kind::Str: return emit_str_lit(k.as<Str>());
    case PropKey::Kind::Num: {
      auto r = emit_num_lit(k.as<Number>(), false);
      if (!r) return std::unexpected(std::move(r.error()));
      return {};
    }
    case PropKey::Kind::Computed: {
      const ComputedPropName& c = k.as<ComputedPropName>();
      ZEK_EMIT(record(c.span.lo));
      ZEK_EMIT(punct("["));
      ZEK_EMIT(emit_expr(*c.expr));
      ZEK_EMIT(punct("]"));
      return record(c.span.hi);
    }
    case PropKey::Kind::BigInt: return emit_bigint_lit(k.as<BigInt>());
  }
  return {};
}

}  // namespace zek::codegen
