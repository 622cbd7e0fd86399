// Object literals: Kotlin has none, so a literal becomes the runtime's empty object, an
// anonymous object deriving from it (optionally in a let block), or, inside annotation
// arguments, named arguments.
#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

namespace {

bool is_marker_it(const ObjectLitItem& item) {
  const auto* p = item.get_if<Box<Prop>>();
  return p && (*p)->is<Ident>() && (*p)->as<Ident>().sym.str() == "____it";
}

bool is_original_position(const KeyValueProp& kv) {
  const auto* id = kv.key.get_if<Ident>();
  return id && id->sym.str() == "__$originalPosition";
}

bool real_pos(SourcePos p) { return p.value != 0 && p.value < SourcePos::kReservedStart; }

}  // namespace

EmitResult KotlinEmitter::emit_object_lit(const ObjectLit& o) {
  ZEK_EMIT(emit_leading_comments(o.span.lo, false));
  ZEK_EMIT(mark(o.span.lo));
  if (in_annotation_args) {
    ZEK_EMIT(emit_object_members(o.span, o.props, lf::AnnotationObjectMembers));
    return mark(o.span.hi);
  }
  std::optional<Expr> position = utils::find_original_position_prop(o.props);
  if (o.props.empty()) {
    ZEK_EMIT(w_.write_raw("ZEKJSONObject()"));
    return mark(o.span.hi);
  }
  bool let_block = false;
  for (const auto& item : o.props) let_block = let_block || is_marker_it(item);
  if (let_block) {
    ZEK_EMIT(w_.write_raw("let {"));
    ZEK_EMIT(line());
    ZEK_EMIT(w_.increase_indent());
  }
  ZEK_EMIT(w_.write_raw("object : ZEKJSONObject("));
  if (position) ZEK_EMIT(emit_expr(*position));
  ZEK_EMIT(w_.write_raw(") "));
  ZEK_EMIT(punct("{"));
  uint32_t format = lf::ObjectBodyMinified;
  if (!config_.minify) {
    ZEK_EMIT(line());
    format = lf::ObjectBody;
  }
  bool saved = in_object_body;
  in_object_body = true;
  auto r = emit_object_members(o.span, o.props, format);
  in_object_body = saved;
  ZEK_EMIT(std::move(r));
  if (!config_.minify) ZEK_EMIT(line());
  ZEK_EMIT(punct("}"));
  if (let_block) {
    ZEK_EMIT(line());
    ZEK_EMIT(w_.decrease_indent());
    ZEK_EMIT(punct("}"));
  }
  return mark(o.span.hi);
}

EmitResult KotlinEmitter::emit_object_members(SourceSpan owner, const List<ObjectLitItem>& items, uint32_t format) {
  return emit_list(owner, items.data(), items.size(), true, format,
                   [&](const ObjectLitItem& i) { return emit_object_member(i); },
                   [](const ObjectLitItem& i) { return span_of(i); });
}

EmitResult KotlinEmitter::emit_object_member(const ObjectLitItem& item) {
  if (const auto* s = item.get_if<SpreadElement>()) return emit_spread_element(*s);
  const Prop& p = *item.as<Box<Prop>>();
  switch (p.kind()) {
    case PropKind::Shorthand: {
      const auto& id = p.as<Ident>();
      if (id.sym.str() == "____it") return {};
      return emit_ident(id);
    }
    case PropKind::KeyValue: {
      const auto& kv = p.as<KeyValueProp>();
      SourceSpan sp = span_of(kv);
      SourcePos key_pos = span_of(kv.key).lo;
      SourcePos value_pos = span_of(*kv.value).lo;
      if (in_object_body) {
        if (is_original_position(kv)) return {};
        ZEK_EMIT(emit_leading_comments(sp.lo, false));
        if (real_pos(key_pos)) ZEK_EMIT(mark(key_pos));
        ZEK_EMIT(punct("var "));
        // The key as a property name of the anonymous object.
        switch (kv.key.kind()) {
          case PropKeyKind::Ident: ZEK_EMIT(emit_ident(kv.key.as<Ident>())); break;
          case PropKeyKind::Str: {
            const auto& s = kv.key.as<Str>();
            ZEK_EMIT(emit_ident(Ident{s.span, s.value, false}));
            break;
          }
          case PropKeyKind::Computed: {
            const auto& c = kv.key.as<ComputedPropName>();
            if (const auto* l = c.expr->get_if<Lit>(); l && l->is<Str>()) {
              const auto& s = l->as<Str>();
              ZEK_EMIT(emit_ident(Ident{s.span, s.value, false}));
            } else if (const auto* t = c.expr->get_if<Tpl>(); t && t->exprs.empty() && t->quasis.size() == 1) {
              const auto& q = t->quasis[0];
              Atom text(q.cooked ? q.cooked->str() : q.raw.str());
              ZEK_EMIT(emit_ident(Ident{t->span, text, false}));
            } else {
              ZEK_EMIT(emit_computed_prop_name(c));
            }
            break;
          }
          default: ZEK_EMIT(emit_prop_name(kv.key)); break;
        }
        const Expr& v = *kv.value;
        if (utils::is_number_expr(v) || utils::is_new_zek_number(v)) ZEK_EMIT(punct(": Number"));
        else if (utils::is_number_array_lit(v)) ZEK_EMIT(punct(": ZEKArray<Number>"));
        ZEK_EMIT(punct(by_minify("=", " = ")));
        if (!real_pos(key_pos) && real_pos(value_pos)) ZEK_EMIT(mark(value_pos));
        return emit_expr(v);
      }
      ZEK_EMIT(emit_leading_comments(sp.lo, false));
      if (real_pos(key_pos)) ZEK_EMIT(mark(key_pos));
      ZEK_EMIT(emit_prop_name(kv.key));
      ZEK_EMIT(punct(by_minify("=", " = ")));
      if (!real_pos(key_pos) && real_pos(value_pos)) ZEK_EMIT(mark(value_pos));
      return emit_expr(*kv.value);
    }
    case PropKind::Assign: {
      const auto& a = p.as<AssignProp>();
      SourceSpan sp = span_of(a);
      ZEK_EMIT(emit_leading_comments(sp.lo, false));
      ZEK_EMIT(mark(sp.lo));
      ZEK_EMIT(emit_ident(a.key));
      ZEK_EMIT(punct("="));
      return emit_expr(*a.value);
    }
    case PropKind::Getter:
    case PropKind::Setter: {
      bool getter = p.is<GetterProp>();
      SourceSpan sp = getter ? p.as<GetterProp>().span : p.as<SetterProp>().span;
      const PropKey& key = getter ? p.as<GetterProp>().key : p.as<SetterProp>().key;
      ZEK_EMIT(emit_leading_comments(sp.lo, false));
      ZEK_EMIT(mark(sp.lo));
      ZEK_EMIT(keyword(getter ? "get" : "set"));
      if (!(config_.minify && (key.is<Str>() || key.is<ComputedPropName>()))) ZEK_EMIT(space());
      ZEK_EMIT(emit_prop_name(key));
      ZEK_EMIT(punct(by_minify("(", " (")));
      if (!getter) ZEK_EMIT(emit_pat(*p.as<SetterProp>().param));
      ZEK_EMIT(punct(by_minify(")", ") ")));
      const Opt<BlockStmt>& body = getter ? p.as<GetterProp>().body : p.as<SetterProp>().body;
      if (body) ZEK_EMIT(emit_block_stmt(*body));
      return {};
    }
    case PropKind::GetterAndSetter: {
      const auto& gs = p.as<GetterAndSetterProp>();
      ZEK_EMIT(keyword(gs.setter ? "var" : "val"));
      ZEK_EMIT(space());
      ZEK_EMIT(emit_prop_name(gs.key));
      ZEK_EMIT(punct(": "));
      ZEK_EMIT(emit_ts_type_ann(*gs.type_ann));
      if (gs.getter) {
        ZEK_EMIT(line());
        ZEK_EMIT(w_.increase_indent());
        ZEK_EMIT(punct("get() "));
        if (gs.getter->body) ZEK_EMIT(emit_block_stmt(*gs.getter->body));
        ZEK_EMIT(w_.decrease_indent());
      }
      if (gs.setter) {
        ZEK_EMIT(line());
        ZEK_EMIT(w_.increase_indent());
        ZEK_EMIT(punct("set"));
        ZEK_EMIT(punct("("));
        ZEK_EMIT(emit_pat(*gs.setter->param));
        ZEK_EMIT(punct(") "));
        if (gs.setter->body) ZEK_EMIT(emit_block_stmt(*gs.setter->body));
        ZEK_EMIT(w_.decrease_indent());
      }
      return {};
    }
    case PropKind::Method: {
      const auto& m = p.as<MethodProp>();
      const Function& f = *m.function;
      ZEK_EMIT(emit_leading_comments(f.span.lo, false));
      ZEK_EMIT(mark(f.span.lo));
      if (f.is_async) {
        ZEK_EMIT(keyword("suspend "));
      }
      if (f.is_generator) ZEK_EMIT(punct("*"));
      if (f.type_params) {
        ZEK_EMIT(emit_ts_type_param_decl(**f.type_params));
        ZEK_EMIT(space());
      }
      ZEK_EMIT(emit_prop_name(m.key));
      ZEK_EMIT(opt_space());
      return emit_fn_tail(f);
    }
  }
  return {};
}

}  // namespace zek::codegen::kotlin
