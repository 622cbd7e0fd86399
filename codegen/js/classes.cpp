// Classes, class members, decorators, parameters and function tails.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"

namespace zek::codegen {

using namespace zek::ast;

namespace {
// Keys whose text begins with a letter or digit; a word before them needs a space.
bool key_starts_with_word_char(const PropKey& k) {
  return k.is<Ident>() || k.is<Number>() || k.is<BigInt>();
}
}  // namespace

EmitResult JsEmitter::emit_class_expr(const ClassExpr& c) {
  const Class& cls = *c.class_;
  ZEK_EMIT(comments_at(cls.span.lo));
  ZEK_EMIT(record(cls.span.lo));
  for (const Decorator& d : cls.decorators) ZEK_EMIT(emit_decorator(d));
  ZEK_EMIT(kw("class"));
  if (c.ident) {
    ZEK_EMIT(space());
    ZEK_EMIT(emit_ident(*c.ident));
    if (cls.type_params) ZEK_EMIT(emit_ts_type_param_decl(**cls.type_params));
  }
  return emit_class_tail(cls);
}

EmitResult JsEmitter::emit_class_decl(const ClassDecl& c, bool skip_decorators) {
  const Class& cls = *c.class_;
  ZEK_EMIT(comments_at(cls.span.lo));
  // The class's span begins after "declare".
  if (c.declare) {
    ZEK_EMIT(kw("declare "));
  }
  ZEK_EMIT(record(cls.span.lo));
  if (!skip_decorators) {
    for (const Decorator& d : cls.decorators) ZEK_EMIT(emit_decorator(d));
  }
  ZEK_EMIT(kw("class "));
  ZEK_EMIT(emit_ident(c.ident));
  if (cls.type_params) ZEK_EMIT(emit_ts_type_param_decl(**cls.type_params));
  return emit_class_tail(cls);
}

EmitResult JsEmitter::emit_class_tail(const Class& c) {
  if (c.super_class) {
    ZEK_EMIT(kw(" extends"));
    if (!cfg_.minify || expr_starts_with_word_char(**c.super_class)) ZEK_EMIT(space());
    ZEK_EMIT(emit_expr(**c.super_class));
    if (c.super_type_params) ZEK_EMIT(emit_type_args(**c.super_type_params));
  }
  if (!c.implements.empty()) {
    ZEK_EMIT(kw(" implements "));
    ZEK_EMIT(emit_ts_heritage_list(c.span, c.implements, 272u));
  }
  ZEK_EMIT(opt_spaced(" {"));
  ZEK_EMIT(emit_list(
      c.span, &c.body, 65u, [&](const ClassMember& m) { return emit_class_member(m); },
      [](const ClassMember& m) { return span_of(m).hi; }));
  if (c.span.hi.value != 0) ZEK_EMIT(record(c.span.hi - 1));
  return punct("}");
}

// A class property's initialiser; a sequence is wrapped so that its commas are not read as
// ending the property.
EmitResult JsEmitter::emit_class_prop_value(const Expr& value) {
  ZEK_EMIT(opt_spaced(" = "));
  if (value.is<SeqExpr>()) {
    ZEK_EMIT(punct("("));
    ZEK_EMIT(emit_expr(value));
    return punct(")");
  }
  return emit_expr(value);
}

EmitResult JsEmitter::emit_class_member(const ClassMember& m) {
  switch (m.kind()) {
    case ClassMember::Kind::Constructor: {
      const Constructor& c = m.as<Constructor>();
      ZEK_EMIT(comments_at(c.span.lo));
      ZEK_EMIT(record(c.span.lo));
      ZEK_EMIT(emit_accessibility(c.accessibility));
      ZEK_EMIT(kw("constructor("));
      ZEK_EMIT(emit_ctor_param_list(c.span, c.params));
      ZEK_EMIT(punct(")"));
      if (c.body) return emit_block_stmt(*c.body);
      return semi();
    }
    case ClassMember::Kind::Method: {
      const ClassMethod& cm = m.as<ClassMethod>();
      const Function& fn = *cm.function;
      ZEK_EMIT(comments_at(cm.span.lo));
      ZEK_EMIT(record(cm.span.lo));
      for (const Decorator& d : fn.decorators) ZEK_EMIT(emit_decorator(d));
      ZEK_EMIT(emit_accessibility(cm.accessibility));
      bool word_key = key_starts_with_word_char(cm.key);
      if (cm.is_static) {
        ZEK_EMIT(kw("static"));
        if (cm.kind != MethodKind::Method || fn.is_async) ZEK_EMIT(space());
        else if (fn.is_generator) ZEK_EMIT(opt_space());
        else if (word_key) ZEK_EMIT(space());
        else ZEK_EMIT(opt_space());
      }
      if (cm.kind == MethodKind::Method) {
        if (fn.is_async) {
          ZEK_EMIT(kw("async "));
        }
        if (fn.is_generator) ZEK_EMIT(punct("*"));
      } else {
        ZEK_EMIT(kw(cm.kind == MethodKind::Getter ? "get" : "set"));
        if (word_key) ZEK_EMIT(space());
        else ZEK_EMIT(opt_space());
      }
      ZEK_EMIT(emit_prop_name(cm.key));
      return emit_function_tail(fn);
    }
    case ClassMember::Kind::PrivateMethod: {
      const PrivateMethod& pm = m.as<PrivateMethod>();
      const Function& fn = *pm.function;
      ZEK_EMIT(comments_at(pm.span.lo));
      ZEK_EMIT(record(pm.span.lo));
      if (pm.is_static) {
        ZEK_EMIT(kw("static "));
      }
      if (pm.kind == MethodKind::Getter) {
        ZEK_EMIT(kw("get "));
      } else if (pm.kind == MethodKind::Setter) {
        ZEK_EMIT(kw("set "));
      } else {
        if (fn.is_async) {
          ZEK_EMIT(kw("async "));
        }
        if (fn.is_generator) ZEK_EMIT(punct("*"));
      }
      ZEK_EMIT(emit_private_name(pm.key));
      return emit_function_tail(fn);
    }
    case ClassMember::Kind::ClassProp: {
      const ClassProp& p = m.as<ClassProp>();
      ZEK_EMIT(comments_at(p.span.lo));
      ZEK_EMIT(record(p.span.lo));
      for (const Decorator& d : p.decorators) ZEK_EMIT(emit_decorator(d));
      if (p.accessibility && *p.accessibility != AccessModifier::Public) ZEK_EMIT(emit_accessibility(p.accessibility));
      if (p.is_static) {
        ZEK_EMIT(kw("static "));
      }
      if (p.readonly) {
        ZEK_EMIT(kw("readonly "));
      }
      ZEK_EMIT(emit_prop_name(p.key));
      if (p.definite && prints_definite_mark()) ZEK_EMIT(punct("!"));
      if (p.type_ann) {
        ZEK_EMIT(punct(": "));
        ZEK_EMIT(emit_ts_type_ann(**p.type_ann));
      }
      if (p.value) ZEK_EMIT(emit_class_prop_value(**p.value));
      ZEK_EMIT(semi());
      return record(p.span.hi);
    }
    case ClassMember::Kind::PrivateProp: {
      const PrivateProp& p = m.as<PrivateProp>();
      ZEK_EMIT(comments_at(p.span.lo));
      ZEK_EMIT(record(p.span.lo));
      ZEK_EMIT(emit_decorator_list(p.span, p.decorators));
      ZEK_EMIT(emit_accessibility(p.accessibility));
      if (p.is_static) {
        ZEK_EMIT(kw("static "));
      }
      if (p.readonly) {
        ZEK_EMIT(kw("readonly "));
      }
      ZEK_EMIT(emit_private_name(p.key));
      if (p.type_ann) {
        ZEK_EMIT(punct(": "));
        ZEK_EMIT(emit_ts_type_ann(**p.type_ann));
      }
      if (p.value) ZEK_EMIT(emit_class_prop_value(**p.value));
      ZEK_EMIT(semi());
      return record(p.span.hi);
    }
    case ClassMember::Kind::TsIndexSignature:
      ZEK_EMIT(emit_ts_index_signature(m.as<TsIndexSignature>()));
      return semi();
    case ClassMember::Kind::Empty:
      ZEK_EMIT(comments_at(m.as<EmptyStmt>().span.lo));
      return punct(";");
    case ClassMember::Kind::StaticBlock: {
      const StaticBlock& b = m.as<StaticBlock>();
      ZEK_EMIT(comments_at(b.span.lo));
      ZEK_EMIT(record(b.span.lo));
      ZEK_EMIT(kw("static"));
      ZEK_EMIT(emit_block_stmt(b.body));
      return record(b.span.hi);
    }
    case ClassMember::Kind::AutoAccessor: {
      const AutoAccessor& a = m.as<AutoAccessor>();
      ZEK_EMIT(emit_decorator_list(a.span, a.decorators));
      if (a.is_static) {
        ZEK_EMIT(kw("static "));
      }
      ZEK_EMIT(kw("accessor "));
      ZEK_EMIT(emit_auto_accessor_key(a.key));
      if (a.value) ZEK_EMIT(emit_class_prop_value(**a.value));
      return semi();
    }
  }
  return {};
}

EmitResult JsEmitter::emit_accessibility(const std::optional<AccessModifier>& a) {
  if (!a) return {};
  switch (*a) {
    case AccessModifier::Public: ZEK_EMIT(kw("public")); break;
    case AccessModifier::Protected: ZEK_EMIT(kw("protected")); break;
    case AccessModifier::Private: ZEK_EMIT(kw("private")); break;
  }
  return space();
}

EmitResult JsEmitter::emit_auto_accessor_key(const ClassMemberKey& k) {
  if (const auto* p = k.get_if<PropKey>()) return emit_prop_name(*p);
  return emit_private_name(k.as<PrivateName>());
}

EmitResult JsEmitter::emit_decorator(const Decorator& d) {
  ZEK_EMIT(comments_at(d.span.lo));
  ZEK_EMIT(record(d.span.lo));
  ZEK_EMIT(punct("@"));
  ZEK_EMIT(emit_expr(*d.expr));
  ZEK_EMIT(line());
  return record(d.span.hi);
}

EmitResult JsEmitter::emit_decorator_list(SourceSpan owner, const List<Decorator>& decorators) {
  return emit_list(
      owner, &decorators, 24577u, [&](const Decorator& d) { return emit_decorator(d); },
      [](const Decorator& d) { return d.span.hi; });
}

EmitResult JsEmitter::emit_function_tail(const Function& f) {
  if (f.type_params) ZEK_EMIT(emit_ts_type_param_decl(**f.type_params));
  ZEK_EMIT(punct("("));
  ZEK_EMIT(emit_param_list(f.span, f.params));
  ZEK_EMIT(punct(")"));
  if (f.return_type) {
    ZEK_EMIT(opt_spaced(": "));
    ZEK_EMIT(emit_ts_type_ann(**f.return_type));
  }
  if (f.body) {
    ZEK_EMIT(opt_space());
    return emit_block_stmt(*f.body);
  }
  return semi();
}

EmitResult JsEmitter::emit_param_list(SourceSpan owner, const List<Param>& params) {
  return emit_list(
      owner, &params, 272u, [&](const Param& p) { return emit_param(p); }, [](const Param& p) { return p.span.hi; });
}

EmitResult JsEmitter::emit_param(const Param& p) {
  ZEK_EMIT(comments_at(p.span.lo));
  ZEK_EMIT(record(p.span.lo));
  // An empty decorator list prints nothing.
  if (!p.decorators.empty()) ZEK_EMIT(emit_decorator_list(p.span, p.decorators));
  ZEK_EMIT(emit_pat(p.pat));
  return record(p.span.hi);
}

EmitResult JsEmitter::emit_ctor_param_list(SourceSpan owner, const List<CtorParam>& params) {
  return emit_list(
      owner, &params, 1296u,
      [&](const CtorParam& cp) -> EmitResult {
        if (const auto* p = cp.get_if<Param>()) return emit_param(*p);
        const TsParamProp& pp = cp.as<TsParamProp>();
        ZEK_EMIT(comments_at(pp.span.lo));
        ZEK_EMIT(emit_accessibility(pp.accessibility));
        for (const Decorator& d : pp.decorators) ZEK_EMIT(emit_decorator(d));
        if (pp.is_override) {
          ZEK_EMIT(kw("override "));
        }
        if (pp.readonly) {
          ZEK_EMIT(kw("readonly "));
        }
        if (const auto* a = pp.param.get_if<AssignPat>()) {
          ZEK_EMIT(comments_at(a->span.lo));
          return emit_assign_pat(*a);
        }
        const BindingIdent& b = pp.param.as<BindingIdent>();
        ZEK_EMIT(comments_at(b.id.span.lo));
        ZEK_EMIT(emit_ident(b.id));
        if (b.type_ann) {
          ZEK_EMIT(opt_spaced(": "));
          ZEK_EMIT(emit_ts_type_ann(**b.type_ann));
        }
        return {};
      },
      [](const CtorParam& cp) { return span_of(cp).hi; });
}

EmitResult JsEmitter::emit_ts_type_param_list(SourceSpan owner, const List<TsTypeParam>& params) {
  return emit_list(
      owner, &params, 26896u, [&](const TsTypeParam& p) { return emit_ts_type_param(p); },
      [](const TsTypeParam& p) { return p.span.hi; });
}

EmitResult JsEmitter::emit_ts_fn_type_param_list(SourceSpan owner, const List<TsFnTypeParam>& params) {
  return emit_list(
      owner, &params, 1296u,
      [&](const TsFnTypeParam& p) -> EmitResult {
        switch (p.kind()) {
          case TsFnTypeParam::Kind::Ident: {
            const BindingIdent& b = p.as<BindingIdent>();
            ZEK_EMIT(emit_ident(b.id));
            if (b.type_ann) {
              ZEK_EMIT(opt_spaced(": "));
              ZEK_EMIT(emit_ts_type_ann(**b.type_ann));
            }
            return {};
          }
          case TsFnTypeParam::Kind::Array: return emit_array_pat(p.as<ArrayPat>());
          case TsFnTypeParam::Kind::Rest: return emit_rest_pat(p.as<RestPat>());
          case TsFnTypeParam::Kind::Object: return emit_object_pat(p.as<ObjectPat>());
        }
        return {};
      },
      [](const TsFnTypeParam& p) { return span_of(p).hi; });
}

}  // namespace zek::codegen
