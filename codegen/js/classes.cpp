// Classes, class members, decorators, parameters and function tails.
#include "ast/span.h"
#include "codegen/js/emitter.h"
#include "codegen/js/spacing.h"

namespace zek::codegen {

using namespace zek::ast;

namespace {
// Keys whose text begins with a letter or digit; a word before them needs a space.
bool key_starts_with_word_char(const PropKey& k) {
  // In emit_class_member this answer picks between space() and opt_space() after "static", "get"
  // and "set". A getter with the identifier key x stays "get x" even when minified, since "getx"
  // would name a method; a key of another kind gets just the blank that minified output drops.
  return k.is<Ident>() || k.is<Number>() || k.is<BigInt>();
}
}  // namespace

// Serves a class used as a value, and also the class of an "export default", whose name may be
// missing. Decorators are written here, after whatever words the caller has put first.
void JsEmitter::emit_class_expr(const ClassExpr& c) {
  const Class& cls = *c.class_;
  comments_at(cls.span.lo);
  record(cls.span.lo);
  for (const Decorator& d : cls.decorators) emit_decorator(d);
  if (cls.is_abstract && prints_abstract()) kw("abstract ");
  kw("class");
  if (c.ident) {
    space();
    emit_ident(*c.ident);
    if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  }
  return emit_class_tail(cls);
}

// skip_decorators is for emit_export_decl, which has already written the decorators ahead of
// "export"; without it they would appear twice. emit_decl passes false, so there they are written
// here, after any "declare".
void JsEmitter::emit_class_decl(const ClassDecl& c, bool skip_decorators) {
  const Class& cls = *c.class_;
  comments_at(cls.span.lo);
  // The class's span begins after "declare".
  if (c.declare) {
    kw("declare ");
  }
  record(cls.span.lo);
  if (!skip_decorators) {
    for (const Decorator& d : cls.decorators) emit_decorator(d);
  }
  if (cls.is_abstract && prints_abstract()) kw("abstract ");
  kw("class ");
  emit_ident(c.ident);
  if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  return emit_class_tail(cls);
}

// Prints what follows the name and type parameters, for declarations and expressions alike: the
// heritage, then the braced body.
void JsEmitter::emit_class_tail(const Class& c) {
  if (c.super_class) {
    kw(" extends");
    // Minified, the blank stays only when the superclass begins with a word character: "extends
    // Base" needs it, while "extends(f())" reads correctly without.
    if (!cfg_.minify || expr_starts_with_word_char(**c.super_class)) space();
    emit_expr(**c.super_class);
    if (c.super_type_params) emit_type_args(**c.super_type_params);
  }
  if (!c.implements.empty()) {
    kw(" implements ");
    emit_ts_heritage_list(c.span, c.implements, 272u);
  }
  opt_spaced(" {");
  emit_list(
      c.span, &c.body, 65u, [&](const ClassMember& m) { return emit_class_member(m); },
      [](const ClassMember& m) { return span_of(m).hi; });
  // The point for the closing brace is the last position inside the span: with hi at 40 it is 39.
  // When hi is 0 there is no such position and hi - 1 would step below zero, so no point is
  // recorded.
  if (c.span.hi.value != 0) record(c.span.hi - 1);
  return punct("}");
}

// A class property's initialiser; a sequence is wrapped so that its commas are not read as
// ending the property.
void JsEmitter::emit_class_prop_value(const Expr& value) {
  opt_spaced(" = ");
  // A ParenExpr in the tree is not a SeqExpr, so a sequence that already carries its parentheses
  // takes the last path and is not wrapped twice. A bare sequence a, b comes out as x = (a, b).
  if (value.is<SeqExpr>()) {
    punct("(");
    emit_expr(value);
    return punct(")");
  }
  return emit_expr(value);
}

void JsEmitter::emit_class_member(const ClassMember& m) {
  switch (m.kind()) {
    case ClassMember::Kind::Constructor: {
      const Constructor& c = m.as<Constructor>();
      comments_at(c.span.lo);
      record(c.span.lo);
      emit_accessibility(c.accessibility);
      kw("constructor(");
      emit_ctor_param_list(c.span, c.params);
      punct(")");
      // A constructor without a body is an overload or ambient signature and ends in a semicolon.
      if (c.body) return emit_block_stmt(*c.body);
      return semi();
    }
    case ClassMember::Kind::Method: {
      const ClassMethod& cm = m.as<ClassMethod>();
      const Function& fn = *cm.function;
      comments_at(cm.span.lo);
      record(cm.span.lo);
      for (const Decorator& d : fn.decorators) emit_decorator(d);
      emit_accessibility(cm.accessibility);
      bool word_key = key_starts_with_word_char(cm.key);
      if (cm.is_static) {
        kw("static");
        // What comes next decides the blank after "static". An accessor or async method continues
        // with a word, so the blank is required; a generator continues with "*", which ends the
        // word by itself; otherwise the key decides. Minified results are "static get x",
        // "static*x" and "static x".
        if (cm.kind != MethodKind::Method || fn.is_async) space();
        else if (fn.is_generator) opt_space();
        else if (word_key) space();
        else opt_space();
      }
      if (cm.is_abstract && prints_abstract()) kw("abstract ");
      if (cm.kind == MethodKind::Method) {
        if (fn.is_async) {
          kw("async ");
        }
        if (fn.is_generator) punct("*");
      } else {
        // Neither async nor the generator star is looked at here, since a JavaScript accessor can
        // be neither.
        kw(cm.kind == MethodKind::Getter ? "get" : "set");
        if (word_key) space();
        else opt_space();
      }
      emit_prop_name(cm.key);
      return emit_function_tail(fn);
    }
    case ClassMember::Kind::PrivateMethod: {
      const PrivateMethod& pm = m.as<PrivateMethod>();
      const Function& fn = *pm.function;
      comments_at(pm.span.lo);
      record(pm.span.lo);
      if (pm.is_static) {
        kw("static ");
      }
      if (pm.kind == MethodKind::Getter) {
        kw("get ");
      } else if (pm.kind == MethodKind::Setter) {
        kw("set ");
      } else {
        if (fn.is_async) {
          kw("async ");
        }
        if (fn.is_generator) punct("*");
      }
      emit_private_name(pm.key);
      return emit_function_tail(fn);
    }
    case ClassMember::Kind::ClassProp: {
      const ClassProp& p = m.as<ClassProp>();
      comments_at(p.span.lo);
      record(p.span.lo);
      for (const Decorator& d : p.decorators) emit_decorator(d);
      // Public is TypeScript's default, so leaving it out does not change what the property means.
      if (p.accessibility && *p.accessibility != AccessModifier::Public) emit_accessibility(p.accessibility);
      if (p.is_static) {
        kw("static ");
      }
      if (p.is_abstract && prints_abstract()) kw("abstract ");
      // TypeScript fixes the order of these modifiers: accessibility, then static, then readonly.
      // Moving this above the static step would give text it rejects.
      if (p.readonly) {
        kw("readonly ");
      }
      emit_prop_name(p.key);
      if (p.definite && prints_definite_mark()) punct("!");
      if (p.type_ann) {
        punct(": ");
        emit_ts_type_ann(**p.type_ann);
      }
      if (p.value) emit_class_prop_value(**p.value);
      // The semicolon closes the initialiser: after x = a, a next member whose key starts with "["
      // would otherwise be read as an index into a.
      semi();
      return record(p.span.hi);
    }
    case ClassMember::Kind::PrivateProp: {
      const PrivateProp& p = m.as<PrivateProp>();
      comments_at(p.span.lo);
      record(p.span.lo);
      emit_decorator_list(p.span, p.decorators);
      emit_accessibility(p.accessibility);
      if (p.is_static) {
        kw("static ");
      }
      if (p.readonly) {
        kw("readonly ");
      }
      emit_private_name(p.key);
      if (p.type_ann) {
        punct(": ");
        emit_ts_type_ann(**p.type_ann);
      }
      if (p.value) emit_class_prop_value(**p.value);
      semi();
      return record(p.span.hi);
    }
    case ClassMember::Kind::TsIndexSignature:
      emit_ts_index_signature(m.as<TsIndexSignature>());
      return semi();
    case ClassMember::Kind::Empty:
      comments_at(m.as<EmptyStmt>().span.lo);
      return punct(";");
    case ClassMember::Kind::StaticBlock: {
      const StaticBlock& b = m.as<StaticBlock>();
      comments_at(b.span.lo);
      record(b.span.lo);
      kw("static");
      emit_block_stmt(b.body);
      return record(b.span.hi);
    }
    case ClassMember::Kind::AutoAccessor: {
      const AutoAccessor& a = m.as<AutoAccessor>();
      emit_decorator_list(a.span, a.decorators);
      if (a.is_static) {
        kw("static ");
      }
      kw("accessor ");
      emit_auto_accessor_key(a.key);
      if (a.value) emit_class_prop_value(**a.value);
      return semi();
    }
  }
}

// The blank comes with the word, so callers add none, and an absent modifier prints nothing. It is
// kept in minified output because a keyword or name may follow directly.
void JsEmitter::emit_accessibility(const std::optional<AccessModifier>& a) {
  if (!a) return;
  switch (*a) {
    case AccessModifier::Public: kw("public"); break;
    case AccessModifier::Protected: kw("protected"); break;
    case AccessModifier::Private: kw("private"); break;
  }
  return space();
}

void JsEmitter::emit_auto_accessor_key(const ClassMemberKey& k) {
  if (const auto* p = k.get_if<PropKey>()) return emit_prop_name(*p);
  return emit_private_name(k.as<PrivateName>());
}

void JsEmitter::emit_decorator(const Decorator& d) {
  comments_at(d.span.lo);
  record(d.span.lo);
  punct("@");
  emit_expr(*d.expr);
  // The break is written through line(), not opt_line(), so it stays in minified output, where it
  // keeps the decorator's expression apart from the next word: "@dec" and "class" do not run
  // together.
  line();
  return record(d.span.hi);
}

void JsEmitter::emit_decorator_list(SourceSpan owner, const List<Decorator>& decorators) {
  return emit_list(
      owner, &decorators, 24577u, [&](const Decorator& d) { return emit_decorator(d); },
      [](const Decorator& d) { return d.span.hi; });
}

// Callers write the name, "async" and "*" first; this takes over at the type parameters. A
// function with no body, such as an overload or an abstract method, ends in a semicolon in place
// of the block.
void JsEmitter::emit_function_tail(const Function& f) {
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  emit_param_list(f.span, f.params);
  punct(")");
  if (f.return_type) {
    opt_spaced(": ");
    emit_ts_type_ann(**f.return_type);
  }
  if (f.body) {
    opt_space();
    return emit_block_stmt(*f.body);
  }
  return semi();
}

void JsEmitter::emit_param_list(SourceSpan owner, const List<Param>& params) {
  return emit_list(
      owner, &params, 272u, [&](const Param& p) { return emit_param(p); }, [](const Param& p) { return p.span.hi; });
}

void JsEmitter::emit_param(const Param& p) {
  comments_at(p.span.lo);
  record(p.span.lo);
  // An empty decorator list prints nothing.
  if (!p.decorators.empty()) emit_decorator_list(p.span, p.decorators);
  emit_pat(p.pat);
  return record(p.span.hi);
}

void JsEmitter::emit_ctor_param_list(SourceSpan owner, const List<CtorParam>& params) {
  return emit_list(
      owner, &params, 1296u,
      [&](const CtorParam& cp) {
        // An ordinary parameter goes through the virtual emit_param, so a printer that overrides
        // it changes constructors too.
        if (const auto* p = cp.get_if<Param>()) return emit_param(*p);
        const TsParamProp& pp = cp.as<TsParamProp>();
        comments_at(pp.span.lo);
        emit_accessibility(pp.accessibility);
        for (const Decorator& d : pp.decorators) emit_decorator(d);
        if (pp.is_override) {
          kw("override ");
        }
        if (pp.readonly) {
          kw("readonly ");
        }
        // A parameter property is a plain name or a name with a default: "private x = 1" arrives
        // as an AssignPat, "private x: number" as a BindingIdent.
        if (const auto* a = pp.param.get_if<AssignPat>()) {
          comments_at(a->span.lo);
          return emit_assign_pat(*a);
        }
        const BindingIdent& b = pp.param.as<BindingIdent>();
        comments_at(b.id.span.lo);
        emit_ident(b.id);
        if (b.type_ann) {
          opt_spaced(": ");
          emit_ts_type_ann(**b.type_ann);
        }
      },
      [](const CtorParam& cp) { return span_of(cp).hi; });
}

void JsEmitter::emit_ts_type_param_list(SourceSpan owner, const List<TsTypeParam>& params) {
  return emit_list(
      owner, &params, 26896u, [&](const TsTypeParam& p) { return emit_ts_type_param(p); },
      [](const TsTypeParam& p) { return p.span.hi; });
}

void JsEmitter::emit_ts_fn_type_param_list(SourceSpan owner, const List<TsFnTypeParam>& params) {
  return emit_list(
      owner, &params, 1296u,
      [&](const TsFnTypeParam& p) {
        // A default value has no kind here, as TypeScript does not allow one in a function type's
        // parameters.
        switch (p.kind()) {
          case TsFnTypeParam::Kind::Ident: {
            const BindingIdent& b = p.as<BindingIdent>();
            emit_ident(b.id);
            if (b.type_ann) {
              opt_spaced(": ");
              emit_ts_type_ann(**b.type_ann);
            }
            return;
          }
          case TsFnTypeParam::Kind::Array: return emit_array_pat(p.as<ArrayPat>());
          case TsFnTypeParam::Kind::Rest: return emit_rest_pat(p.as<RestPat>());
          case TsFnTypeParam::Kind::Object: return emit_object_pat(p.as<ObjectPat>());
        }
      },
      [](const TsFnTypeParam& p) { return span_of(p).hi; });
}

}  // namespace zek::codegen
