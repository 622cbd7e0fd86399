// Object literals: Kotlin has none, so a literal becomes the runtime's empty object, an
// anonymous object deriving from it (optionally in a let block), or, inside annotation
// arguments, named arguments.
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "codegen/list_comments.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

// The shorthand entry `____it` is a signal and not a property: emit_object_lit reads it to choose
// the let block, and emit_object_member prints nothing for it.
bool is_marker_it(const ObjectLitItem& item) {
  const auto* p = item.get_if<Box<Prop>>();
  return p && (*p)->is<Ident>() && (*p)->as<Ident>().sym.str() == "____it";
}

// Matches an identifier key only; the same text as a quoted or computed key is an ordinary
// property.
bool is_original_position(const KeyValueProp& kv) {
  const auto* id = kv.key.get_if<Ident>();
  return id && id->sym.str() == "__$originalPosition";
}

// Zero stands for no position, and values from kReservedStart up are not places in the source, so
// neither may be marked.
bool real_pos(SourcePos p) { return p.value != 0 && p.value < SourcePos::kReservedStart; }

}  // namespace

void KotlinEmitter::emit_object_lit(const ObjectLit& o) {
  leading_comments(o.span.lo, false);
  mark(o.span.lo);
  // emit_decorator holds this flag while it prints an annotation whose first argument is an object
  // literal. The entries then stand bare between the annotation's own parentheses, so this branch
  // must return before any `object` text or brace is written.
  if (in_annotation_args) {
    emit_object_members(o.span, o.props, lf::AnnotationObjectMembers);
    return mark(o.span.hi);
  }
  // Looked up before the entries are printed, because the position is an argument of the
  // constructor call in the object's header, ahead of the body.
  std::optional<Expr> position = utils::find_original_position_prop(o.props);
  // The comments held after the `{` (on its line), where no entry starts.
  const SourcePos open = o.span.is_generated() ? SourcePos() : SourcePos(o.span.lo.value + 1);
  if (o.props.empty()) {
    if (holds_comments_between(open, o.span.hi)) {
      w_.write_raw("ZEKJSONObject");
      empty_parens(open, o.span.hi);
    } else {
      w_.write_raw("ZEKJSONObject()");
    }
    return mark(o.span.hi);
  }
  bool let_block = false;
  // The marker may stand at any index, and the `let {` has to be written before the first entry,
  // so the whole list is scanned first.
  for (const auto& item : o.props) let_block = let_block || is_marker_it(item);
  if (let_block) {
    w_.write_raw("let {");
    line();
    w_.increase_indent();
  }
  // With the marker, `{____it, a: b}` comes out in outline as `let {`, `object : ZEKJSONObject()
  // {`, `var a = b`, `}`, `}`; without it the outer pair is absent.
  w_.write_raw("object : ZEKJSONObject(");
  if (position) emit_expr(*position);
  w_.write_raw(") ");
  punct("{");
  // Taking the front entry relies on the return for an empty literal above.
  if (comments_) comments_held_between(open, span_of(o.props.front()).lo);
  uint32_t format = lf::ObjectBodyMinified;
  if (!config_.minify) {
    line();
    format = lf::ObjectBody;
  }
  // Literals nest as values of entries. Restoring the saved value, and not plain false, keeps the
  // outer entries that follow an inner literal printed as `var` properties.
  bool saved = in_object_body;
  in_object_body = true;
  emit_object_members(o.span, o.props, format);
  in_object_body = saved;
  if (!config_.minify) line();
  punct("}");
  if (let_block) {
    line();
    w_.decrease_indent();
    punct("}");
  }
  return mark(o.span.hi);
}

// Serves both annotation arguments and object bodies: `format` sets only the list's layout, while
// in_object_body decides how an entry itself is written.
void KotlinEmitter::emit_object_members(SourceSpan owner, const List<ObjectLitItem>& items, uint32_t format) {
  return emit_list(owner, items.data(), items.size(), true, format,
                   [&](const ObjectLitItem& i) {
                     emit_object_member(i);
                     // The comments after an entry that no node of it takes (beside its comma,
                     // or before the `}`), up to the next entry.
                     if (comments_) comments_held_between(span_of(i).hi, held_until(items, i, owner));
                   },
                   [](const ObjectLitItem& i) { return span_of(i); });
}

void KotlinEmitter::emit_object_member(const ObjectLitItem& item) {
  if (const auto* s = item.get_if<SpreadElement>()) return emit_spread_element(*s);
  const Prop& p = *item.as<Box<Prop>>();
  switch (p.kind()) {
    case PropKind::Shorthand: {
      const auto& id = p.as<Ident>();
      if (id.sym.str() == "____it") return;
      return emit_ident(id);
    }
    case PropKind::KeyValue: {
      const auto& kv = p.as<KeyValueProp>();
      SourceSpan sp = span_of(kv);
      SourcePos key_pos = span_of(kv.key).lo;
      SourcePos value_pos = span_of(*kv.value).lo;
      if (in_object_body) {
        // The position goes to the constructor in emit_object_lit, so it must not become a
        // property as well.
        if (is_original_position(kv)) return;
        leading_comments(sp.lo, false);
        // An entry whose key has no real position is marked at its value instead, after the `=`.
        if (real_pos(key_pos)) mark(key_pos);
        punct("var ");
        // The key as a property name of the anonymous object.
        switch (kv.key.kind()) {
          case PropKeyKind::Ident: emit_ident(kv.key.as<Ident>()); break;
          // Going through emit_ident lets ident_form_of add backticks where the text is no valid
          // name: the key "a-b" becomes `a-b` in backticks.
          case PropKeyKind::Str: {
            const auto& s = kv.key.as<Str>();
            emit_ident(Ident{s.span, s.value, false});
            break;
          }
          case PropKeyKind::Computed: {
            const auto& c = kv.key.as<ComputedPropName>();
            // A computed key with constant text, `["a"]` or a template without expressions, is as
            // good as a plain name. Other computed keys go to emit_computed_prop_name.
            if (const auto* l = c.expr->get_if<Lit>(); l && l->is<Str>()) {
              const auto& s = l->as<Str>();
              emit_ident(Ident{s.span, s.value, false});
            } else if (const auto* t = c.expr->get_if<Tpl>(); t && t->exprs.empty() && t->quasis.size() == 1) {
              const auto& q = t->quasis[0];
              // The cooked text has its escapes resolved; the raw text serves when there is none.
              Atom text(q.cooked ? q.cooked->str() : q.raw.str());
              emit_ident(Ident{t->span, text, false});
            } else {
              emit_computed_prop_name(c);
            }
            break;
          }
          default: emit_prop_name(kv.key); break;
        }
        const Expr& v = *kv.value;
        // Kotlin would infer Int for `var a = 1` and then reject a later `a = 1.5`; the written
        // type Number accepts both.
        if (utils::is_number_expr(v) || utils::is_new_zek_number(v)) punct(": Number");
        else if (utils::is_number_array_lit(v)) punct(": ZEKArray<Number>");
        punct(by_minify("=", " = "));
        if (!real_pos(key_pos) && real_pos(value_pos)) mark(value_pos);
        return emit_expr(v);
      }
      // Outside an object body an entry is a named argument, `name = value`, with neither `var`
      // nor a type.
      leading_comments(sp.lo, false);
      if (real_pos(key_pos)) mark(key_pos);
      emit_prop_name(kv.key);
      punct(by_minify("=", " = "));
      if (!real_pos(key_pos) && real_pos(value_pos)) mark(value_pos);
      return emit_expr(*kv.value);
    }
    case PropKind::Assign: {
      const auto& a = p.as<AssignProp>();
      SourceSpan sp = span_of(a);
      leading_comments(sp.lo, false);
      mark(sp.lo);
      emit_ident(a.key);
      punct("=");
      return emit_expr(*a.value);
    }
    case PropKind::Getter:
    case PropKind::Setter: {
      bool getter = p.is<GetterProp>();
      SourceSpan sp = getter ? p.as<GetterProp>().span : p.as<SetterProp>().span;
      const PropKey& key = getter ? p.as<GetterProp>().key : p.as<SetterProp>().key;
      leading_comments(sp.lo, false);
      mark(sp.lo);
      keyword(getter ? "get" : "set");
      // The space keeps `get` and an identifier from running together as `getfoo`. Under minify a
      // quoted or bracketed key needs none.
      if (!(config_.minify && (key.is<Str>() || key.is<ComputedPropName>()))) space();
      emit_prop_name(key);
      punct(by_minify("(", " ("));
      if (!getter) emit_pat(*p.as<SetterProp>().param);
      punct(by_minify(")", ") "));
      const Opt<BlockStmt>& body = getter ? p.as<GetterProp>().body : p.as<SetterProp>().body;
      // No return type is handed over here, whereas emit_fn_tail passes the function's own; the
      // scope has to stay open until the body is printed.
      const ResultScope result(*this, nullptr);
      if (body) emit_block_stmt(*body);
      return;
    }
    case PropKind::GetterAndSetter: {
      const auto& gs = p.as<GetterAndSetterProp>();
      // Kotlin allows a setter on a `var` only, so a pair without one becomes a `val`.
      keyword(gs.setter ? "var" : "val");
      space();
      emit_prop_name(gs.key);
      punct(": ");
      // Read without a test: a merged pair must carry its type.
      emit_ts_type_ann(*gs.type_ann);
      if (gs.getter) {
        line();
        w_.increase_indent();
        punct("get() ");
        // This scope ends with the getter's block, before the setter opens its own.
        const ResultScope result(*this, nullptr);
        if (gs.getter->body) emit_block_stmt(*gs.getter->body);
        w_.decrease_indent();
      }
      if (gs.setter) {
        line();
        w_.increase_indent();
        punct("set");
        punct("(");
        emit_pat(*gs.setter->param);
        punct(") ");
        const ResultScope result(*this, nullptr);
        if (gs.setter->body) emit_block_stmt(*gs.setter->body);
        w_.decrease_indent();
      }
      return;
    }
    case PropKind::Method: {
      const auto& m = p.as<MethodProp>();
      const Function& f = *m.function;
      leading_comments(f.span.lo, false);
      mark(f.span.lo);
      if (f.is_async) {
        keyword("suspend ");
      }
      if (f.is_generator) punct("*");
      // Kotlin puts type parameters before a function's name, the source after it: `name<T>()`
      // turns into `<T> name()`.
      if (f.type_params) {
        emit_ts_type_param_decl(**f.type_params);
        space();
      }
      emit_prop_name(m.key);
      opt_space();
      // The tail writes the parameters, return type and body, and opens the ResultScope itself, so
      // none is opened here.
      return emit_fn_tail(f);
    }
  }
}

}  // namespace zek::codegen::kotlin
