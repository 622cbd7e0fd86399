// Classes, class members, function expressions and the members of interfaces and type
// literals. The class syntax of the source stays, with C++ shapes here and there: a function
// expression's return type goes after "->" before its parameters, an untyped constructor
// parameter property gets the type word "auto", and "public" is never written on a plain
// property.
#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

// Decorators come before the word "class". The keyword is written without a trailing blank because
// whatever follows brings its own: the optional name here, or the clauses and the brace in
// emit_class_body.
void CppEmitter::emit_class_expr(const ClassExpr& c) {
  const Class& cls = *c.class_;
  leading_comments(cls.span.lo, false);
  mark(cls.span.lo);
  for (const Decorator& d : cls.decorators) emit_decorator(d);
  keyword("class");
  if (c.ident) {
    space();
    emit_ident(*c.ident);
    if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  }
  emit_class_body(cls);
}

// Shared by class expressions and class declarations; the caller has written everything up to the
// name. Each clause and the opening brace start with their own blank, so any combination is spaced
// correctly: "class A", then " extends B", then " implements I J", then " {".
void CppEmitter::emit_class_body(const Class& c) {
  if (c.super_class) {
    space();
    keyword_blank("extends");
    emit_expr(**c.super_class);
    if (c.super_type_params) emit_ts_type_args(**c.super_type_params);
  }
  if (!c.implements.empty()) {
    space();
    keyword_blank("implements");
    // The implemented names are separated by a blank only.
    emit_list(
        c.span, &c.implements, 256, [&](const TsExprWithTypeArgs& e) { emit_heritage_entry(e); },
        [](const TsExprWithTypeArgs& e) { return e.span.hi; });
  }
  space();
  punct("{");
  // ClassMember is a variant over several node types, so the source end of a member is taken with
  // span_of rather than from a common field.
  emit_list(
      c.span, &c.body, 65, [&](const ClassMember& m) { emit_class_member(m); },
      [](const ClassMember& m) { return span_of(m).hi; });
  // Must stay between the last member and the brace, so that the end of the class span is tied to
  // "}" and not to the text of the last member.
  record_before(c.span.hi);
  punct("}");
}

// Each case returns, and there is no default: a kind added to ClassMember prints nothing until it
// gets a case here.
void CppEmitter::emit_class_member(const ClassMember& m) {
  switch (m.kind()) {
    case ClassMember::Kind::Constructor: return emit_constructor(m.as<Constructor>());
    case ClassMember::Kind::Method: return emit_class_method(m.as<ClassMethod>());
    case ClassMember::Kind::PrivateMethod: return emit_private_method(m.as<PrivateMethod>());
    case ClassMember::Kind::ClassProp: return emit_class_prop(m.as<ClassProp>());
    case ClassMember::Kind::PrivateProp: return emit_private_prop(m.as<PrivateProp>());
    case ClassMember::Kind::TsIndexSignature: return emit_index_signature(m.as<TsIndexSignature>());
    // A lone ";" in a class body is a member of its own and is kept, with its comments and
    // position.
    case ClassMember::Kind::Empty: {
      const EmptyStmt& e = m.as<EmptyStmt>();
      leading_comments(e.span.lo, false);
      mark(e.span.lo);
      return punct(";");
    }
    case ClassMember::Kind::StaticBlock: {
      const StaticBlock& b = m.as<StaticBlock>();
      leading_comments(b.span.lo, false);
      mark(b.span.lo);
      keyword("static");
      return emit_block_stmt(b.body);
    }
    case ClassMember::Kind::AutoAccessor: return emit_auto_accessor(m.as<AutoAccessor>());
  }
}

// An absent modifier writes nothing, not even the blank. "public" is written like the others, so a
// caller that wants it dropped has to filter before the call, as emit_class_prop does.
void CppEmitter::emit_accessibility(const Opt<AccessModifier>& a) {
  if (!a) return;
  switch (*a) {
    case AccessModifier::Public: keyword("public"); break;
    case AccessModifier::Protected: keyword("protected"); break;
    case AccessModifier::Private: keyword("private"); break;
  }
  space();
}

// Parameters go through emit_ctor_params, not emit_params, since a constructor may also declare
// properties in its parameter list. A constructor without a body is a mere signature and ends in a
// semicolon.
void CppEmitter::emit_constructor(const Constructor& c) {
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  emit_accessibility(c.accessibility);
  keyword("constructor");
  punct("(");
  emit_ctor_params(c.span, c.params);
  punct(")");
  if (c.body) return emit_block_stmt(*c.body);
  semi();
}

// "static", then "get" or "set", or for a plain method "async" and "*" as the function has them.
void CppEmitter::emit_method_modifiers(bool is_static, MethodKind kind, const Function& f) {
  if (is_static) keyword_blank("static");
  switch (kind) {
    case MethodKind::Getter: return keyword_blank("get");
    case MethodKind::Setter: return keyword_blank("set");
    // The async and generator flags are looked at for plain methods only; the syntax has neither
    // on a getter or setter. The star takes no blank, so a static async generator g starts as
    // "static async *g".
    case MethodKind::Method:
      if (f.is_async) keyword_blank("async");
      if (f.is_generator) punct("*");
      return;
  }
}

// The return type keeps its place behind the parameters here: m(a): R { } stays in that order.
// Private methods differ, because they finish through emit_fn_sig_and_body.
void CppEmitter::emit_class_method(const ClassMethod& m) {
  const Function& f = *m.function;
  leading_comments(m.span.lo, false);
  mark(m.span.lo);
  // A method's decorators are stored on its function, not on the member node.
  for (const Decorator& d : f.decorators) emit_decorator(d);
  emit_accessibility(m.accessibility);
  emit_method_modifiers(m.is_static, m.kind, f);
  emit_prop_key(m.key, false);
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  punct("(");
  emit_params(f.span, f.params);
  punct(")");
  emit_colon_annotation(f.return_type);
  // An overload signature or abstract method has no body. Returning before space() keeps a blank
  // from appearing in front of the semicolon.
  if (!f.body) return semi();
  space();
  emit_block_stmt(*f.body);
}

// Only the modifiers and the name are written here. The rest is shared with function expressions,
// so the return type moves in front of the parameters: the name is followed by "-> R(a) { }".
void CppEmitter::emit_private_method(const PrivateMethod& m) {
  const Function& f = *m.function;
  leading_comments(m.span.lo, false);
  mark(m.span.lo);
  emit_method_modifiers(m.is_static, m.kind, f);
  emit_private_name(m.key);
  emit_fn_sig_and_body(f);
}

// The common end of plain and private properties: type, initializer, semicolon. The callers have
// written the modifiers and the key.
void CppEmitter::emit_prop_tail(const Opt<Box<TsTypeAnn>>& type_ann, const Opt<Box<Expr>>& value, SourceSpan span) {
  emit_colon_annotation(type_ann);
  if (value) {
    space();
    punct("=");
    space();
    // An initializer takes a single assignment expression, so a comma expression needs
    // parentheses: x = (a, b); without them the comma would end the initializer after a.
    if ((*value)->is<SeqExpr>()) {
      punct("(");
      emit_expr(**value);
      punct(")");
    } else {
      emit_expr(**value);
    }
  }
  semi();
  // Marked after the semicolon, so that the end of the property lies behind it.
  mark(span.hi);
}

void CppEmitter::emit_class_prop(const ClassProp& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  for (const Decorator& d : p.decorators) emit_decorator(d);
  // Members are public by default, so leaving the word out keeps the meaning: "public static x"
  // becomes "static x", while "protected" and "private" are still written.
  if (p.accessibility && *p.accessibility != AccessModifier::Public) emit_accessibility(p.accessibility);
  // TypeScript fixes the order of these words: accessibility, then "static", then "readonly".
  if (p.is_static) keyword_blank("static");
  if (p.readonly) keyword_blank("readonly");
  emit_prop_key(p.key, false);
  emit_prop_tail(p.type_ann, p.value, p.span);
}

// Unlike emit_class_prop, this writes whatever accessibility the node holds, without a filter, and
// prints the decorators as a list through emit_decorators.
void CppEmitter::emit_private_prop(const PrivateProp& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  emit_decorators(p.span, p.decorators);
  emit_accessibility(p.accessibility);
  if (p.is_static) keyword_blank("static");
  if (p.readonly) keyword_blank("readonly");
  emit_private_name(p.key);
  emit_prop_tail(p.type_ann, p.value, p.span);
}

void CppEmitter::emit_auto_accessor(const AutoAccessor& a) {
  emit_decorators(a.span, a.decorators);
  if (a.is_static) keyword_blank("static");
  keyword_blank("accessor");
  emit_accessor_key(a.key);
  if (a.value) {
    space();
    punct("=");
    space();
    emit_expr(**a.value);
  }
  semi();
}

// The key is either a private name or an ordinary property key, so as<PropKey>() is reached only
// once the private case is ruled out. The "#" is written here because the name behind it goes out
// as a plain identifier.
void CppEmitter::emit_accessor_key(const ClassMemberKey& k) {
  if (const auto* p = k.get_if<PrivateName>()) {
    punct("#");
    return emit_ident(p->id);
  }
  return emit_prop_key(k.as<PropKey>(), false);
}

void CppEmitter::emit_ctor_params(SourceSpan range, const List<CtorParam>& params) {
  return emit_list(
      range, &params, 1296,
      [&](const CtorParam& cp) {
        // An ordinary parameter is printed just as in any other function; what follows handles
        // parameter properties, such as "private readonly x: T".
        if (const auto* p = cp.get_if<Param>()) return emit_param(*p);
        const TsParamProp& pp = cp.as<TsParamProp>();
        leading_comments(pp.span.lo, false);
        emit_accessibility(pp.accessibility);
        for (const Decorator& d : pp.decorators) emit_decorator(d);
        // "override" has to stand before "readonly" in TypeScript.
        if (pp.is_override) keyword_blank("override");
        if (pp.readonly) keyword_blank("readonly");
        // A parameter property holds either a pattern with a default value or a bare binding; the
        // as<BindingIdent>() below relies on the first having been handled here.
        if (const auto* a = pp.param.get_if<AssignPat>()) return emit_assign_pat(*a);
        emit_typed_binding(pp.param.as<BindingIdent>());
      },
      [](const CtorParam& cp) { return span_of(cp).hi; });
}

void CppEmitter::emit_fn_expr(const FnExpr& f) {
  const Function& fn = *f.function;
  leading_comments(fn.span.lo, false);
  // A semicolon still held back belongs to the text before this function, so it is written before
  // the position is marked.
  flush_pending_semi();
  mark(fn.span.lo);
  if (fn.is_async) keyword_blank("async");
  // No blank follows the keyword: the star attaches directly and a name brings its own blank,
  // giving "function* g(a)" or, without a name, "function(a)".
  keyword("function");
  if (fn.is_generator) punct("*");
  if (f.ident) {
    space();
    emit_ident(*f.ident);
  }
  emit_fn_sig_and_body(fn);
}

// The return type comes before the parameters: f(a): R { } is written f-> R(a) { }.
void CppEmitter::emit_fn_sig_and_body(const Function& f) {
  // Type parameters stay attached to the name, in front of the arrow: f<T>(a): R { } becomes
  // f<T>-> R(a) { }. Without a return type no arrow is written and f<T>(a) { } remains.
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  if (f.return_type) {
    punct("->");
    space();
    emit_ts_type_ann(**f.return_type);
  }
  punct("(");
  emit_params(f.span, f.params);
  punct(")");
  if (!f.body) return semi();
  space();
  emit_block_stmt(*f.body);
}

void CppEmitter::emit_index_signature(const TsIndexSignature& s) {
  leading_comments(s.span.lo, false);
  if (s.readonly) keyword_blank("readonly");
  punct("[");
  emit_sig_params(s.span, s.params);
  punct("]");
  emit_colon_annotation(s.type_ann);
}

// Writes the members only; the braces are the caller's, as in emit_ts_interface_body.
void CppEmitter::emit_type_members(SourceSpan range, const List<TsInterfaceMember>& members) {
  return emit_list(
      range, &members, 65, [&](const TsInterfaceMember& m) { emit_type_member(m); },
      [](const TsInterfaceMember& m) { return span_of(m).hi; });
}

// The question mark belongs behind the closing bracket: a computed, optional key k is written
// [k]?.
void CppEmitter::emit_signature_key(const Expr& key, bool computed, bool optional) {
  if (computed) punct("[");
  emit_expr(key);
  if (computed) punct("]");
  if (optional) punct("?");
}

void CppEmitter::emit_type_member(const TsInterfaceMember& m) {
  leading_comments(span_of(m).lo, false);
  switch (m.kind()) {
    case TsInterfaceMember::Kind::TsCallSignatureDecl: {
      const TsCallSignatureDecl& s = m.as<TsCallSignatureDecl>();
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      punct("(");
      emit_sig_params(s.span, s.params);
      punct(")");
      if (s.type_ann) {
        // Spelled out to put a blank on both sides of the colon: (a) : R;
        space();
        punct(":");
        space();
        emit_ts_type_ann(**s.type_ann);
      }
      break;
    }
    case TsInterfaceMember::Kind::TsConstructSignatureDecl: {
      const TsConstructSignatureDecl& s = m.as<TsConstructSignatureDecl>();
      // "new" is what tells a construct signature from a call signature; the rest has the same
      // parts.
      keyword_blank("new");
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      punct("(");
      emit_sig_params(s.span, s.params);
      punct(")");
      emit_colon_annotation(s.type_ann);
      break;
    }
    case TsInterfaceMember::Kind::TsPropertySignature: {
      const TsPropertySignature& s = m.as<TsPropertySignature>();
      if (s.readonly) keyword_blank("readonly");
      emit_signature_key(*s.key, s.computed, s.optional);
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      emit_colon_annotation(s.type_ann);
      if (s.init) {
        space();
        punct("=");
        space();
        emit_expr(**s.init);
      }
      break;
    }
    case TsInterfaceMember::Kind::TsGetterSignature: {
      const TsGetterSignature& s = m.as<TsGetterSignature>();
      keyword_blank("get");
      emit_expr(*s.key);
      punct("(");
      punct(")");
      if (s.type_ann) {
        punct(":");
        space();
        // The colon is already written, so this reaches through the annotation and prints the type
        // inside it: get x(): T;
        emit_ts_type(*(*s.type_ann)->type_ann);
      }
      break;
    }
    case TsInterfaceMember::Kind::TsSetterSignature: {
      const TsSetterSignature& s = m.as<TsSetterSignature>();
      keyword_blank("set");
      emit_expr(*s.key);
      punct("(");
      // A setter has exactly one parameter and no return type, so there is no list to print and no
      // annotation to look for.
      emit_sig_param(s.param);
      punct(")");
      break;
    }
    case TsInterfaceMember::Kind::TsMethodSignature: {
      const TsMethodSignature& s = m.as<TsMethodSignature>();
      if (s.readonly) keyword_blank("readonly");
      emit_signature_key(*s.key, s.computed, s.optional);
      if (s.type_params) emit_ts_type_param_decl(**s.type_params);
      punct("(");
      emit_sig_params(s.span, s.params);
      punct(")");
      emit_colon_annotation(s.type_ann);
      break;
    }
    case TsInterfaceMember::Kind::TsIndexSignature: emit_index_signature(m.as<TsIndexSignature>()); break;
  }
  // One semicolon serves all kinds. The cases therefore leave with break, not return, and
  // emit_index_signature writes none itself.
  semi();
}

}  // namespace zek::codegen::cpp
