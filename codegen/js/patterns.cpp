// Patterns, object literals and property names.
#include <algorithm>

#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/list_comments.h"

namespace zek::codegen {

using namespace zek::ast;

// Prints the pattern by kind and keeps the source end of what was printed, so comments that trail
// it can be picked up in one place after the switch.
void JsEmitter::emit_pat(const Pat& p) {
  // Patterns nest through this function, so the depth is checked on each entry. too_deep_at
  // throws, and emit_module turns that into an error instead of letting the stack run out.
  if (stack_exhausted()) [[unlikely]] too_deep_at(p);
  SourcePos end;
  switch (p.kind()) {
    case Pat::Kind::Ident: {
      const BindingIdent& b = p.as<BindingIdent>();
      emit_ident(b.id);
      if (b.type_ann) {
        opt_spaced(": ");
        emit_ts_type_ann(**b.type_ann);
      }
      end = b.id.span.hi;
      break;
    }
    case Pat::Kind::Array: emit_array_pat(p.as<ArrayPat>()); end = p.as<ArrayPat>().span.hi; break;
    case Pat::Kind::Rest: emit_rest_pat(p.as<RestPat>()); end = p.as<RestPat>().span.hi; break;
    case Pat::Kind::Object: emit_object_pat(p.as<ObjectPat>()); end = p.as<ObjectPat>().span.hi; break;
    case Pat::Kind::Assign: emit_assign_pat(p.as<AssignPat>()); end = p.as<AssignPat>().span.hi; break;
    case Pat::Kind::Invalid: {
      const Invalid& i = p.as<Invalid>();
      comments_at(i.span.lo);
      wr_.write_literal("<invalid>", i.span);
      end = i.span.hi;
      break;
    }
    case Pat::Kind::Expr: {
      const Expr& e = *p.as<Box<Expr>>();
      emit_expr(e);
      end = span_of(e).hi;
      break;
    }
  }
  return trailing_at(end, true);
}

void JsEmitter::emit_rest_pat(const RestPat& p) {
  comments_at(p.span.lo);
  wr_.write_punct("...", p.dot3_token);
  emit_pat(*p.arg);
  if (p.type_ann) {
    opt_spaced(": ");
    emit_ts_type_ann(**p.type_ann);
  }
}

void JsEmitter::emit_array_pat(const ArrayPat& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  punct("[");
  // An empty element is a hole: its printer writes nothing and its end is position 0, so the
  // separators alone keep its place, as in `[a, , b]`.
  emit_list(
      p.span, &p.elems, 262416u, [&](const Opt<Pat>& e) { return e ? emit_pat(*e) : void(); },
      [](const Opt<Pat>& e) { return e ? span_of(*e).hi : SourcePos(); });
  punct("]");
  // The mark comes before the type, as in `[a]?: T`.
  if (p.optional) punct("?");
  if (p.type_ann) {
    punct(": ");
    emit_ts_type_ann(**p.type_ann);
  }
  return record(p.span.hi);
}

void JsEmitter::emit_assign_pat(const AssignPat& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  emit_pat(*p.left);
  emit_initializer(*p.right);
  return record(p.span.hi);
}

void JsEmitter::emit_object_pat_item(const ObjectPatItem& item) {
  switch (item.kind()) {
    case ObjectPatItem::Kind::KeyValue: {
      const KeyValuePatProp& kv = item.as<KeyValuePatProp>();
      // A key-value item is measured from its parts: the start of the key and the end of the
      // value. A key at 10 with a value ending at 20 gives points at 10 and 20.
      SourcePos a = span_of(kv.key).lo, b = span_of(*kv.value).hi;
      comments_at(std::min(a, b));
      record(std::min(a, b));
      emit_prop_name(kv.key);
      opt_spaced(": ");
      emit_pat(*kv.value);
      // The end is recorded before the item's own space, so it lands on the item's last token.
      record(std::max(a, b));
      return opt_space();
    }
    case ObjectPatItem::Kind::Assign: {
      const AssignPatProp& ap = item.as<AssignPatProp>();
      comments_at(ap.span.lo);
      record(ap.span.lo);
      emit_ident(ap.key);
      if (!ap.value) {
        record(ap.span.hi);
        return opt_space();
      }
      opt_spaced(" =");
      emit_expr(**ap.value);
      record(ap.span.hi);
      return opt_space();
    }
    case ObjectPatItem::Kind::Rest: return emit_rest_pat(item.as<RestPat>());
  }
}

void JsEmitter::emit_object_pat(const ObjectPat& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  punct("{");
  emit_list(
      p.span, &p.props, 2359696u, [&](const ObjectPatItem& i) { return emit_object_pat_item(i); },
      [](const ObjectPatItem& i) -> SourcePos {
        // The same measure as in emit_object_pat_item, so the list sees the end that the item
        // records.
        if (const auto* kv = i.get_if<KeyValuePatProp>()) return std::max(span_of(kv->key).lo, span_of(*kv->value).hi);
        return span_of(i).hi;
      });
  punct("}");
  if (p.optional) punct("?");
  if (p.type_ann) {
    punct(": ");
    emit_ts_type_ann(**p.type_ann);
  }
  return record(p.span.hi);
}

void JsEmitter::emit_object_lit(const ObjectLit& o) {
  comments_at(o.span.lo);
  record(o.span.lo);
  punct("{");
  // The comments held after the `{` (on its line), where no item starts.
  if (comments_ && !o.props.empty() && !o.span.is_generated())
    comments_held_between(SourcePos(o.span.lo.value + 1), span_of(o.props.front()).lo);
  // An object is kept on one line when minifying, or when it has no items and no comment before
  // its brace; `{}` stays short while an empty object holding a comment is opened up.
  bool multi_line = !cfg_.minify && !(o.props.empty() && no_comments_before_close(o.span));
  ListFormat format = multi_line ? 2360273u : 2360208u;
  if (multi_line) opt_line();
  // A getter-and-setter item holds two accessors; the second is separated from the first
  // as the list separates its items.
  auto print = [&](const ObjectLitItem& item) {
    if (const auto* s = item.get_if<SpreadElement>()) {
      emit_spread_element(*s);
    } else if (const auto* gs = item.as<Box<Prop>>()->get_if<GetterAndSetterProp>()) {
      if (gs->getter) emit_getter_prop(*gs->getter);
      if (gs->getter && gs->setter) {
        bool unused = true;
        emit_list_separator(format, unused);
      }
      if (gs->setter) emit_setter_prop(*gs->setter);
    } else {
      emit_prop(*item.as<Box<Prop>>());
    }
    // The comments after an item that no node of it takes (after a closing bracket), up to the
    // next item or the closing brace.
    if (comments_) comments_held_between(span_of(item).hi, held_until(o.props, item, o.span));
  };
  emit_list(o.span, &o.props, format, print, [](const ObjectLitItem& i) { return span_of(i).hi; });
  // With no items the comments lie between the braces: for an object from 10 to 20 the range is 11
  // up to 20. comments_ is tested again since earlier printing may have let the store go.
  if (comments_ && o.props.empty()) comments_held_between(o.span.lo + 1, o.span.hi);
  if (multi_line) opt_line();
  // The point is for the closing brace itself, one before the end, so it is recorded before the
  // brace is written. An end of 0 is no position, and subtracting from it would wrap.
  if (o.span.hi.value != 0) record(o.span.hi - 1);
  return punct("}");
}

void JsEmitter::emit_prop(const Prop& p) {
  switch (p.kind()) {
    case Prop::Kind::Shorthand: return emit_ident(p.as<Ident>());
    case Prop::Kind::KeyValue: {
      const KeyValueProp& kv = p.as<KeyValueProp>();
      SourceSpan ks = span_of(kv.key), vs = span_of(*kv.value);
      comments_at(std::min(ks.lo, vs.hi));
      if (!ks.is_generated()) record(ks.lo);
      emit_prop_name(kv.key);
      // When one side of the pair is generated, the other side supplies the points: a key from 10
      // to 13 with a generated value gets points at 10 and 13.
      if (!ks.is_generated() && vs.is_generated()) record(ks.hi);
      opt_spaced(": ");
      // This comes after the colon, so the point falls on the value.
      if (ks.is_generated() && !vs.is_generated()) record(vs.lo);
      return emit_expr(*kv.value);
    }
    case Prop::Kind::Assign: {
      const AssignProp& a = p.as<AssignProp>();
      SourcePos lo = std::min(a.key.span.lo, span_of(*a.value).hi);
      comments_at(lo);
      record(lo);
      emit_ident(a.key);
      punct("=");
      return emit_expr(*a.value);
    }
    case Prop::Kind::Getter: return emit_getter_prop(p.as<GetterProp>());
    case Prop::Kind::Setter: return emit_setter_prop(p.as<SetterProp>());
    case Prop::Kind::GetterAndSetter: {
      const GetterAndSetterProp& gs = p.as<GetterAndSetterProp>();
      // No separator goes between the two here; emit_object_lit prints this kind itself, with one.
      if (gs.getter) emit_getter_prop(*gs.getter);
      if (gs.setter) emit_setter_prop(*gs.setter);
      return;
    }
    case Prop::Kind::Method: {
      const MethodProp& m = p.as<MethodProp>();
      const Function& fn = *m.function;
      // The start is taken from the function's span, not the key's, because `async` and the star
      // are written before the key, as in `async *a() {}`.
      comments_at(fn.span.lo);
      record(fn.span.lo);
      if (fn.is_async) {
        kw("async ");
      }
      if (fn.is_generator) punct("*");
      emit_prop_name(m.key);
      opt_space();
      return emit_function_tail(fn);
    }
  }
}

// Leaves the parenthesis open: the getter closes it at once, the setter after its parameter.
void JsEmitter::emit_accessor_head(std::string_view word, SourceSpan span, const PropKey& key) {
  comments_at(span.lo);
  record(span.lo);
  kw(word);
  // The space may go where the next character cannot join the word: `get"a"()` and `get[a]()` read
  // correctly, while `get a()` and `get 1()` would become the names geta and get1.
  if (!(cfg_.minify && (key.is<Str>() || key.is<ComputedPropName>()))) space();
  emit_prop_name(key);
  opt_space();
  return punct("(");
}

void JsEmitter::emit_getter_prop(const GetterProp& g) {
  emit_accessor_head("get", g.span, g.key);
  punct(")");
  // The getter's return type is kept, as a method's is.
  if (g.type_ann) {
    opt_spaced(": ");
    emit_ts_type_ann(**g.type_ann);
  }
  opt_space();
  if (g.body) emit_block_stmt(*g.body);
}

void JsEmitter::emit_setter_prop(const SetterProp& s) {
  emit_accessor_head("set", s.span, s.key);
  emit_pat(*s.param);
  punct(")");
  if (s.body) emit_block_stmt(*s.body);
}

void JsEmitter::emit_prop_name(const PropKey& k) {
  switch (k.kind()) {
    case PropKey::Kind::Ident: return emit_ident(k.as<Ident>());
    case PropKey::Kind::Str: return emit_str_lit(k.as<Str>());
    case PropKey::Kind::Num: {
      // A key is not followed by a member dot, so none is asked for and the result is dropped.
      emit_num_lit(k.as<Number>(), false);
      return;
    }
    case PropKey::Kind::Computed: {
      const ComputedPropName& c = k.as<ComputedPropName>();
      record(c.span.lo);
      punct("[");
      emit_expr(*c.expr);
      punct("]");
      return record(c.span.hi);
    }
    case PropKey::Kind::BigInt: return emit_bigint_lit(k.as<BigInt>());
  }
}

}  // namespace zek::codegen
