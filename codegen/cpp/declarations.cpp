// Declarations: a function becomes a C++ function definition (its return type, "auto" when
// none is given, in front of its name); a variable is declared by its type alone, `const`
// kept and `declare` written "extern"; an enum is a scoped C++ enumeration; interfaces,
// aliases and namespaces keep their TypeScript form.
#include "ast/span.h"
#include "codegen/cpp/emitter.h"
#include "codegen/cpp/emitter_list.h"

namespace zek::codegen::cpp {

using namespace zek::ast;

// Routes a declaration to its printer. Class declarations passed through here get their decorators
// printed, hence the false.
void CppEmitter::emit_decl(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class: return emit_class_decl(d.as<ClassDecl>(), false);
    case Decl::Kind::Fn: return emit_fn_decl(d.as<FnDecl>());
    case Decl::Kind::Var: {
      const VarDecl& v = *d.as<Box<VarDecl>>();
      // emit_var_decl stops after the last declarator. The semicolon is added here, and the end of
      // the declaration is marked behind it.
      emit_var_decl(v);
      semi();
      return mark(v.span.hi);
    }
    case Decl::Kind::TsInterface: return emit_ts_interface_decl(*d.as<Box<TsInterfaceDecl>>());
    case Decl::Kind::TsTypeAlias: return emit_ts_type_alias(*d.as<Box<TsTypeAliasDecl>>());
    case Decl::Kind::TsEnum: return emit_ts_enum(*d.as<Box<TsEnumDecl>>());
    case Decl::Kind::TsModule: return emit_ts_module(*d.as<Box<TsModuleDecl>>());
  }
}

void CppEmitter::emit_var_decl(const VarDecl& v) {
  leading_comments(v.span.lo, false);
  mark(v.span.lo);
  // A variable declared elsewhere is an external one; `let` and `var` have no word of their
  // own in C++ (the type, or "auto", declares).
  if (v.declare) keyword_blank("extern");
  if (v.kind == VarDeclKind::Const) {
    keyword(operator_text(v.kind));
    // When minifying, the blank after "const" can go if punctuation follows, as in const[a]=b, but
    // const a=b needs it to keep the words apart. Only the first declarator matters, since it
    // alone touches the keyword. The empty() test guards front(), and an empty list keeps the
    // blank.
    const bool bracketed = !v.decls.empty() && (v.decls.front().name.is<ArrayPat>() ||
                                                v.decls.front().name.is<RestPat>() ||
                                                v.decls.front().name.is<ObjectPat>());
    if (!config_.minify || !bracketed) space();
  }
  emit_var_declarators(v.span, v.decls);
}

void CppEmitter::emit_var_declarators(SourceSpan range, const List<VarDeclarator>& decls) {
  return emit_list(
      range, &decls, 272,
      [&](const VarDeclarator& d) {
        leading_comments(d.span.lo, false);
        mark(d.span.lo);
        emit_pat(d.name);
        // Without an initializer the pattern stands alone. The blanks around "=" are optional ones
        // here, whereas emit_prop_tail writes them unconditionally.
        if (d.init) {
          opt_space();
          punct("=");
          opt_space();
          emit_expr(**d.init);
        }
      },
      [](const VarDeclarator& d) { return d.span.hi; });
}

// The return type leads, as C++ wants it: function f(a): R { } becomes R f(a) { }, and without a
// type auto f(a) { }. Function expressions and private methods place it differently, in
// emit_fn_sig_and_body.
void CppEmitter::emit_fn_decl(const FnDecl& f) {
  const Function& fn = *f.function;
  leading_comments(fn.span.lo, false);
  mark(fn.span.lo);
  if (fn.return_type) {
    emit_ts_type_ann(**fn.return_type);
  } else {
    keyword("auto");
  }
  space();
  emit_ident(f.ident);
  if (fn.type_params) emit_ts_type_param_decl(**fn.type_params);
  punct("(");
  emit_params(fn.span, fn.params);
  punct(")");
  // A function without a body becomes a prototype ended by a semicolon; the optional blank is only
  // for the brace of a body.
  if (fn.body) {
    opt_space();
    return emit_block_stmt(*fn.body);
  }
  semi();
}

// Used for function declarations, class methods and function expressions alike. The range passed
// in is the span of the whole function, not that of the parentheses.
void CppEmitter::emit_params(SourceSpan range, const List<Param>& params) {
  return emit_list(
      range, &params, 272, [&](const Param& p) { emit_param(p); }, [](const Param& p) { return p.span.hi; });
}

// Also prints the ordinary parameters of constructors. The two marks enclose decorators and
// pattern, so the whole parameter is covered.
void CppEmitter::emit_param(const Param& p) {
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  emit_decorators(p.span, p.decorators);
  emit_pat(p.pat);
  mark(p.span.hi);
}

// Prints decorators as one list, for parameters, private properties and auto accessors. Classes,
// methods and plain properties loop over emit_decorator instead, so a change to the list format
// does not reach them.
void CppEmitter::emit_decorators(SourceSpan range, const List<Decorator>& decorators) {
  return emit_list(
      range, &decorators, 24577, [&](const Decorator& d) { emit_decorator(d); },
      [](const Decorator& d) { return d.span.hi; });
}

// skip_decorators is for a caller that takes care of the decorators itself; it leaves out nothing
// else.
void CppEmitter::emit_class_decl(const ClassDecl& c, bool skip_decorators) {
  const Class& cls = *c.class_;
  leading_comments(cls.span.lo, false);
  mark(cls.span.lo);
  if (c.declare) keyword_blank("declare");
  if (!skip_decorators) {
    for (const Decorator& d : cls.decorators) emit_decorator(d);
  }
  // A declaration always has a name, so the blank can follow the keyword at once, unlike in
  // emit_class_expr.
  keyword_blank("class");
  emit_ident(c.ident);
  if (cls.type_params) emit_ts_type_param_decl(**cls.type_params);
  emit_class_body(cls);
}

// One entry of a class's "implements" or an interface's "extends" list. The superclass of a class
// does not pass through here: its type arguments are kept apart, in super_type_params.
void CppEmitter::emit_heritage_entry(const TsExprWithTypeArgs& e) {
  emit_expr(*e.expr);
  if (e.type_args) {
    punct("<");
    emit_ts_type_list(e.type_args->get()->span, (*e.type_args)->params, 26896);
    punct(">");
  }
}

void CppEmitter::emit_ts_interface_decl(const TsInterfaceDecl& d) {
  leading_comments(d.span.lo, false);
  if (d.declare) keyword_blank("declare");
  keyword_blank("interface");
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  // An interface may extend several others, hence a list where a class has a single expression.
  // The test keeps the bare word from being written when there are none.
  if (!d.extends.empty()) {
    space();
    keyword_blank("extends");
    emit_list(
        d.span, &d.extends, 272, [&](const TsExprWithTypeArgs& e) { emit_heritage_entry(e); },
        [](const TsExprWithTypeArgs& e) { return e.span.hi; });
  }
  opt_space();
  emit_ts_interface_body(d.body);
}

// The braces are written even when there are no members, and no semicolon follows the closing one.
void CppEmitter::emit_ts_interface_body(const TsInterfaceBody& b) {
  leading_comments(b.span.lo, false);
  punct("{");
  emit_type_members(b.span, b.body);
  punct("}");
}

void CppEmitter::emit_ts_type_alias(const TsTypeAliasDecl& d) {
  leading_comments(d.span.lo, false);
  if (d.declare) keyword_blank("declare");
  keyword_blank("type");
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  opt_space();
  punct("=");
  opt_space();
  emit_ts_type(*d.type_ann);
  semi();
}

void CppEmitter::emit_ts_enum(const TsEnumDecl& d) {
  leading_comments(d.span.lo, false);
  if (d.declare) keyword_blank("declare");
  // A scoped enumeration: its members are reached through its name, and two enums may name
  // members alike. A const enum is an enum all the same (C++ takes no "const" on a type).
  keyword_blank("enum");
  keyword_blank("class");
  emit_ident(d.id);
  opt_space();
  punct("{");
  emit_ts_enum_members(d.span, d.members);
  punct("}");
  // C++ requires a semicolon after an enumeration's closing brace: enum class E { A = 1 };
  semi();
}

void CppEmitter::emit_ts_enum_members(SourceSpan range, const List<TsEnumMember>& members) {
  return emit_list(
      range, &members, 81,
      [&](const TsEnumMember& m) {
        leading_comments(m.span.lo, false);
        emit_module_export_name(m.id);
        // A member without an initializer is written as its name alone. Both languages then count
        // on from the previous number: after A = 1, a bare B is 2.
        if (m.init) {
          opt_space();
          punct("=");
          opt_space();
          emit_expr(**m.init);
        }
      },
      [](const TsEnumMember& m) { return m.span.hi; });
}

// A namespace keeps the word "module", also when the source says namespace or global.
void CppEmitter::emit_ts_module(const TsModuleDecl& d) {
  leading_comments(d.span.lo, false);
  if (d.declare) keyword_blank("declare");
  keyword_blank("module");
  emit_module_export_name(d.id);
  opt_space();
  if (d.body) emit_ts_module_body(*d.body);
}

void CppEmitter::emit_ts_module_body(const TsNamespaceContent& body) {
  leading_comments(span_of(body).lo, false);
  punct("{");
  // Raised after the opening brace and lowered before the closing one, so both braces share a
  // level and the items sit one deeper.
  indent_more();
  if (const auto* nested = body.get_if<TsNamespaceDecl>()) {
    leading_comments(nested->span.lo, false);
    stop(nested->span, "not implemented: emit_ts_ns_decl (a dotted namespace name)");
  }
  const TsModuleBlock& block = body.as<TsModuleBlock>();
  // The entries are whole module items, not just statements, so they go through module_item.
  emit_list(
      block.span, &block.body, 65537, [&](const ModuleItem& item) { module_item(item); },
      [](const ModuleItem& item) { return span_of(item).hi; });
  indent_less();
  punct("}");
}

}  // namespace zek::codegen::cpp
