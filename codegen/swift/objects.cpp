// Object literals: a ZEKJSONObject made from a Swift dictionary literal, or, as the object
// argument of a decorator, a list of labelled arguments.
#include "ast/span.h"
#include "codegen/list_comments.h"
#include "codegen/swift/emitter.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

// A span that names a place of the source (not both ends zero, not in the reserved range).
bool is_real(SourceSpan sp) { return !sp.is_generated(); }

bool is_original_position_prop(const ObjectLitItem& item) {
  const auto* prop = item.get_if<Box<Prop>>();
  if (!prop) return false;
  const auto* kv = (*prop)->get_if<KeyValueProp>();
  if (!kv) return false;
  const auto* key = kv->key.get_if<Ident>();
  return key && key->sym.str() == "__$originalPosition";
}

}  // namespace

void SwiftEmitter::emit_object_lit(const ObjectLit& o) {
  leading_comments(o.span.lo, false);
  mark(o.span.lo);
  const bool decorator_form = in_decorator_object_arg;
  if (!decorator_form) {
    w_.write_text("ZEKJSONObject");
    punct("([");
    // The comments held after the `{` (on its line), where no entry starts.
    if (comments_ && !o.props.empty() && !o.span.is_generated())
      comments_held_between(SourcePos(o.span.lo.value + 1), span_of(o.props.front()).lo);
  }
  uint32_t format = lf::ObjectProps;
  if (!decorator_form && !config_.minify && (!o.props.empty() || !is_empty_comments(o.span))) {
    line();
    format |= lf::MultiLine | lf::Indented;
  }
  // The dialect's record of a source position goes to the constructor, not into the entries.
  auto position = utils::find_original_position_prop(o.props);
  std::vector<const ObjectLitItem*> entries;
  if (position) {
    entries.reserve(o.props.size());
    for (const auto& item : o.props)
      if (!is_original_position_prop(item)) entries.push_back(&item);
  }
  const size_t printed = position ? entries.size() : o.props.size();
  if (printed == 0) {
    // No entries: a list on one line prints nothing at all.
    if (format & lf::MultiLine) line();
  } else if (position) {
    emit_list(o.span, entries.data(), entries.size(), true, format,
              [&](const ObjectLitItem* item) {
                emit_object_prop(*item);
                if (comments_) comments_held_between(span_of(*item).hi, held_until(o.props, *item, o.span));
              },
              [](const ObjectLitItem* item) { return span_of(*item); });
  } else {
    emit_list(o.span, o.props.data(), o.props.size(), true, format,
              [&](const ObjectLitItem& item) {
                emit_object_prop(item);
                // The comments after an entry that no node of it takes (after a closing
                // bracket), up to the next entry or the closing brace.
                if (comments_) comments_held_between(span_of(item).hi, held_until(o.props, item, o.span));
              },
              [](const ObjectLitItem& item) { return span_of(item); });
  }
  // The comments of an object without entries.
  if (comments_ && o.props.empty()) comments_held_between(o.span.lo + 1, o.span.hi);
  if (format & lf::MultiLine) line();
  if (decorator_form) return mark(o.span.hi);
  // An empty dictionary literal is "[:]".
  if (printed == 0) punct(":");
  punct("]");
  if (position) {
    punct(", ");
    emit_expr(*position);
  }
  punct(")");
  return mark(o.span.hi);
}

void SwiftEmitter::emit_object_prop(const ObjectLitItem& item) {
  if (const auto* spread = item.get_if<SpreadElement>()) return emit_spread_element(*spread);
  const Prop& prop = *item.as<Box<Prop>>();
  switch (prop.kind()) {
    case PropKind::Shorthand: return emit_ident(prop.as<Ident>());
    case PropKind::KeyValue: {
      const auto& kv = prop.as<KeyValueProp>();
      const SourceSpan key = span_of(kv.key), value = span_of(*kv.value);
      leading_comments(key.lo.value < value.lo.value ? key.lo : value.lo, false);
      if (is_real(key)) mark(key.lo);
      if (in_decorator_object_arg) {
        emit_prop_name(kv.key);
      } else {
        switch (kv.key.kind()) {
          case PropKeyKind::Ident:
          case PropKeyKind::Num:
          case PropKeyKind::BigInt:
            punct("\"");
            emit_prop_name(kv.key);
            punct("\"");
            break;
          case PropKeyKind::Str: emit_str_lit(kv.key.as<Str>()); break;
          case PropKeyKind::Computed: emit_expr(*kv.key.as<ComputedPropName>().expr); break;
        }
      }
      if (is_real(key) && !is_real(value)) mark(key.hi);
      if (in_decorator_object_arg) {
        opt_space();
        punct("=");
        opt_space();
      } else {
        punct(":");
        opt_space();
      }
      if (!is_real(key) && is_real(value)) mark(value.lo);
      emit_expr(*kv.value);
      if (in_decorator_object_arg) return;
      // Numbers are stored as NSNumber in the dictionary.
      if (utils::is_number_expr(*kv.value)) return w_.write_text(" as NSNumber");
      if (utils::is_number_array_lit(*kv.value))
        return w_.write_text(zek_array() ? " as ZEKArray<NSNumber>" : " as [NSNumber]");
      return;
    }
    case PropKind::Assign: {
      const auto& a = prop.as<AssignProp>();
      const SourcePos value_lo = span_of(*a.value).lo;
      const SourcePos lo = a.key.span.lo.value < value_lo.value ? a.key.span.lo : value_lo;
      leading_comments(lo, false);
      mark(lo);
      emit_ident(a.key);
      punct("=");
      return emit_expr(*a.value);
    }
    case PropKind::Getter: {
      const auto& g = prop.as<GetterProp>();
      leading_comments(g.span.lo, false);
      mark(g.span.lo);
      keyword("get");
      if (!config_.minify || !(g.key.is<Str>() || g.key.is<ComputedPropName>())) space();
      emit_prop_name(g.key);
      opt_space();
      punct("(");
      punct(")");
      opt_space();
      if (g.body) emit_block_stmt(*g.body);
      return;
    }
    case PropKind::Setter: {
      const auto& s = prop.as<SetterProp>();
      leading_comments(s.span.lo, false);
      mark(s.span.lo);
      keyword("set");
      if (!config_.minify || !(s.key.is<Str>() || s.key.is<ComputedPropName>())) space();
      emit_prop_name(s.key);
      opt_space();
      punct("(");
      refuse_destructuring(*s.param);
      emit_pat(*s.param);
      punct(")");
      if (s.body) emit_block_stmt(*s.body);
      return;
    }
    case PropKind::Method: {
      const auto& m = prop.as<MethodProp>();
      const Function& f = *m.function;
      leading_comments(f.span.lo, false);
      mark(f.span.lo);
      if (f.is_generator) punct("*");
      emit_prop_name(m.key);
      opt_space();
      return emit_fn_signature(f);
    }
    case PropKind::GetterAndSetter: return;
  }
}

}  // namespace zek::codegen::swift
