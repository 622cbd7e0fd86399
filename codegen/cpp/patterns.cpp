// Patterns (in C++ declaration order: the type, then the name; "auto" for an untyped name),
// object literals (braced initializer lists whose key-value entries are braced pairs) and JSX
// (in JSX syntax).
#include <algorithm>

#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

// Writes patterns, object literals and JSX lists by switching on the kind of a node and handing it
// to the matching writer. Nested patterns come back through emit_pat, which applies the depth
// guard and then writes the comments that trail the pattern. Sequences go through emit_list, which
// takes a source range, the list, a format number, a callback that writes one item and one that
// gives the item's end position. Where a writer flushes leading comments and marks a start
// position, the comments come first and the text follows the mark.
void CppEmitter::emit_pat(const Pat& p) {
  guard_depth(p);
  switch (p.kind()) {
    case Pat::Kind::Ident: emit_typed_binding(p.as<BindingIdent>()); break;
    case Pat::Kind::Array: emit_array_pat(p.as<ArrayPat>()); break;
    case Pat::Kind::Rest: emit_rest_pat(p.as<RestPat>()); break;
    case Pat::Kind::Object: emit_object_pat(p.as<ObjectPat>()); break;
    case Pat::Kind::Assign: emit_assign_pat(p.as<AssignPat>()); break;
    case Pat::Kind::Invalid: {
      const Invalid& i = p.as<Invalid>();
      leading_comments(i.span.lo, false);
      literal("<invalid>", i.span);
      break;
    }
    // The node holds an expression here, so it is written without a type or "auto".
    case Pat::Kind::Expr: emit_expr(*p.as<Box<Expr>>()); break;
  }
  // The test skips the span lookup when no comments are kept.
  if (comments_) trailing_comments(span_of(p).hi, true);
}

// The name's leading comments follow its type: the identifier writer writes them.
void CppEmitter::emit_typed_binding(const BindingIdent& b) {
  // The annotation is an optional box, hence the double dereference. `x: T` becomes the type, a
  // blank and `x`; a bare `x` becomes `auto x`.
  if (b.type_ann) {
    emit_ts_type_ann(**b.type_ann);
  } else {
    keyword("auto");
  }
  space();
  emit_ident(b.id);
}

// Array, rest and object patterns have no single name to put a type before, so their annotation
// stays behind a colon. Callers need no test of their own, as an absent annotation writes nothing.
void CppEmitter::emit_colon_annotation(const Opt<Box<TsTypeAnn>>& ann) {
  if (!ann) return;
  punct(":");
  space();
  emit_ts_type_ann(**ann);
}

void CppEmitter::emit_array_pat(const ArrayPat& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  punct("[");
  // A hole is an empty optional: `[a, , b]` hands the list writer three items, the second of which
  // writes nothing and reports a default position as its end.
  emit_list(
      p.span, &p.elems, 262416,
      [&](const Opt<Pat>& e) {
        if (e) emit_pat(*e);
      },
      [](const Opt<Pat>& e) { return e ? span_of(*e).hi : SourcePos(); });
  punct("]");
  if (p.optional) punct("?");
  emit_colon_annotation(p.type_ann);
  mark(p.span.hi);
}

void CppEmitter::emit_rest_pat(const RestPat& p) {
  leading_comments(p.span.lo, false);
  punct("...", p.dot3_token);
  // The argument is a full pattern, so a plain name gets its type too: `...rest` comes out as
  // `...auto rest`.
  emit_pat(*p.arg);
  emit_colon_annotation(p.type_ann);
}

void CppEmitter::emit_object_pat(const ObjectPat& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  punct("{");
  emit_list(
      p.span, &p.props, 2359696,
      [&](const ObjectPatItem& item) {
        switch (item.kind()) {
          case ObjectPatItem::Kind::KeyValue: {
            const KeyValuePatProp& kv = item.as<KeyValuePatProp>();
            // Passing false keeps the brackets of a computed key, unlike in object literals.
            emit_prop_key(kv.key, false);
            punct(":");
            space();
            emit_pat(*kv.value);
            return space();
          }
          case ObjectPatItem::Kind::Assign: {
            const AssignPatProp& a = item.as<AssignPatProp>();
            // The name is written as a plain identifier, without the "auto" that a key-value
            // entry's target gets from emit_pat.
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
  mark(p.span.hi);
}

// No leading comments are flushed here; that is left to the writer of the left side. `x = 1`
// becomes `auto x = 1`.
void CppEmitter::emit_assign_pat(const AssignPat& p) {
  mark(p.span.lo);
  emit_pat(*p.left);
  space();
  punct("=");
  space();
  emit_expr(*p.right);
  mark(p.span.hi);
}

void CppEmitter::emit_sig_params(SourceSpan range, const List<TsFnTypeParam>& params) {
  return emit_list(
      range, &params, 1296, [&](const TsFnTypeParam& p) { emit_sig_param(p); },
      [](const TsFnTypeParam& p) { return span_of(p).hi; });
}

// Goes straight to the writers, so the depth guard and trailing comments of emit_pat do not apply
// to the parameter itself, only to patterns nested in it.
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
  leading_comments(o.span.lo, false);
  mark(o.span.lo);
  punct("{");
  // Entries (or a comment inside an empty literal) go one per line.
  const bool lines = !config_.minify && (!o.props.empty() || comment_before_end(comments_, o.span));
  if (lines) opt_line();
  // The first format is the second plus 65, the number emit_block_stmt passes for a block laid out
  // on lines. Change the two together.
  emit_list(
      o.span, &o.props, lines ? 2360273 : 2360208,
      [&](const ObjectLitItem& item) {
        if (const auto* s = item.get_if<SpreadElement>()) return emit_spread_element(*s);
        emit_prop(*item.as<Box<Prop>>());
      },
      [](const ObjectLitItem& item) { return span_of(item).hi; });
  if (lines) opt_line();
  // The end position must be recorded before the brace is written, as emit_block_stmt also does.
  record_before(o.span.hi);
  punct("}");
}

// A key-value entry is the braced pair { key, value }; an object literal's own computed keys
// lose their brackets.
void CppEmitter::emit_prop(const Prop& p) {
  // For example, `{ a, b: 1 }` yields the entries `{ a, a }` and `{ b, 1 }`. Accessors and methods
  // are not pairs and keep their own syntax.
  switch (p.kind()) {
    // A shorthand entry is the pair of its name and the value the name holds.
    case Prop::Kind::Shorthand: {
      const Ident& id = p.as<Ident>();
      punct("{ ");
      emit_ident(id);
      punct(",");
      space();
      emit_ident(id);
      return punct(" }");
    }
    case Prop::Kind::KeyValue: {
      const KeyValueProp& kv = p.as<KeyValueProp>();
      const SourceSpan key = span_of(kv.key), value = span_of(*kv.value);
      leading_comments(span_of(p).lo, false);
      punct("{ ");
      // Key and value are each marked at both ends, so the added braces and comma fall outside
      // their ranges.
      mark(key.lo);
      emit_prop_key(kv.key, true);
      mark(key.hi);
      punct(",");
      space();
      mark(value.lo);
      emit_expr(*kv.value);
      mark(value.hi);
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
      leading_comments(g.span.lo, false);
      mark(g.span.lo);
      keyword_blank("get");
      emit_prop_key(g.key, true);
      space();
      punct("(");
      punct(")");
      space();
      // An accessor without a body ends after its parentheses.
      if (g.body) emit_block_stmt(*g.body);
      return;
    }
    case Prop::Kind::Setter: {
      const SetterProp& s = p.as<SetterProp>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      keyword_blank("set");
      emit_prop_key(s.key, true);
      space();
      punct("(");
      // The parameter is a pattern, so an untyped `v` is written `auto v`.
      emit_pat(*s.param);
      punct(")");
      if (s.body) emit_block_stmt(*s.body);
      return;
    }
    case Prop::Kind::Method: {
      const MethodProp& m = p.as<MethodProp>();
      const Function& f = *m.function;
      // Comments and position come from the function's span, not the key's, because `async` and
      // `*` are written ahead of the key.
      leading_comments(f.span.lo, false);
      mark(f.span.lo);
      if (f.is_async) keyword_blank("async");
      if (f.is_generator) punct("*");
      emit_prop_key(m.key, true);
      space();
      return emit_fn_sig_and_body(f);
    }
    // This kind writes nothing.
    case Prop::Kind::GetterAndSetter: return;
  }
}

// `bare` matters only for computed keys. With true, as emit_prop passes, `[k]: 1` becomes `{ k, 1
// }`.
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
  // Ordering the two ends keeps lo at or below hi even when the token lies after the expression: a
  // token at 40 and an expression ending at 0 give 0 and 40.
  const SourcePos lo = std::min(a, b), hi = std::max(a, b);
  leading_comments(lo, false);
  mark(lo);
  punct("...");
  emit_expr(*s.expr);
  mark(hi);
}

// ---- JSX

// The elements themselves are the frame's; the attributes are a blank-separated list, the
// children a list without separators, neither taking comments of their own.
void CppEmitter::print_jsx_attrs(const JSXOpeningElement& o) {
  // The blank between attributes is needed, since two without values, `a` and `b`, would otherwise
  // merge into `ab`.
  return emit_list(
      o.span, &o.attrs, list_format::SpaceBetweenSiblings | list_format::NoInterveningComments,
      [&](const JSXAttrItem& a) { print_jsx_attr(a); }, [](const JSXAttrItem& a) { return span_of(a).hi; });
}

void CppEmitter::print_jsx_children(SourceSpan parent, const List<JSXChild>& children) {
  // No blank is requested between children, because in JSX it could become part of the text.
  return emit_list(
      parent, &children, list_format::NoInterveningComments, [&](const JSXChild& c) { print_jsx_child(c); },
      [](const JSXChild& c) { return span_of(c).hi; });
}

}  // namespace zek::codegen::cpp
