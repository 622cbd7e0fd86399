// Classes and extensions, their members, parameters and property names.
#include <fmt/format.h>

#include "ast/span.h"
#include "codegen/swift/emitter.h"
#include "utils/expr_predicates.h"
#include "visit/visitors.h"

namespace zek::codegen::swift {

using namespace zek::ast;

namespace {

bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

// Whether a value names the instance (`this`, outside a class of its own).
class ReadsInstance : public visit::Visit {
 public:
  bool found = false;
  void visit_this_expr(const ThisExpr&) override { found = true; }
  void visit_class(const Class&) override {}
};

// A stored property's initial value cannot read `self` in Swift; a lazy property's can, and it
// is made from the instance on its first read (in a JSON-object class too, whose properties a
// lazy var holds with their `!` as a plain var does). A property the source gave modifiers of its
// own keeps them alone.
bool needs_lazy(const ClassProp& p) {
  if (p.is_static || !p.value || p.getter || p.setter) return false;
  for (const auto& d : p.decorators)
    if (utils::as_keyword_call_ident(d)) return false;
  ReadsInstance reads;
  visit::visit_with(**p.value, reads);
  return reads.found;
}

bool has_throws_decorator(const List<Decorator>& list) {
  for (const auto& d : list)
    if (is_ident_named(*d.expr, "throws")) return true;
  return false;
}

bool is_keyword_type(const TsType& t, TsKeywordKind kind) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == kind;
}

// Swift's access levels, from the narrowest.
int access_rank(std::string_view word) {
  if (word == "private") return 0;
  if (word == "fileprivate") return 1;
  if (word == "internal") return 2;
  if (word == "public") return 3;
  return 4;  // open
}

// The access word a member's decorators and modifier give it, as the printer writes it: the
// last access-level keyword call, else the modifier; none when neither says one.
std::optional<std::string_view> access_word(const List<Decorator>& decorators, const Opt<AccessModifier>& a) {
  std::optional<std::string_view> word;
  for (const auto& dec : decorators) {
    if (auto kw = utils::as_keyword_call_ident(dec); kw && is_swift_access_level(kw->sym.str())) word = kw->sym.str();
  }
  if (word || !a) return word;
  return swift_access_level(*a);
}

std::optional<std::string_view> accessor_access_word(const ClassMethod& m) {
  return access_word(m.function->decorators, m.accessibility);
}

}  // namespace

// Swift writes a setter narrower than its property as `private(set)` (or another level) ahead
// of the property; a setter without a word of its own is as visible as the property. A setter
// more visible than a getter that names its own level has no Swift form (the source's own
// language refuses it too); against a getter without a word, a setter naming a wider level
// takes the property's.
std::optional<std::string_view> SwiftEmitter::setter_access_word(const ClassProp& p) const {
  if (!p.setter) return std::nullopt;
  std::optional<std::string_view> prop = access_word(p.decorators, p.accessibility);
  if (!prop) prop = at_top_level && config_.is_plugin ? "public" : "internal";
  const std::optional<std::string_view> own = accessor_access_word(*p.setter);
  const std::string_view setter = own ? *own : *prop;
  const std::optional<std::string_view> getter = p.getter ? accessor_access_word(*p.getter) : std::nullopt;
  if (getter && access_rank(setter) > access_rank(*getter)) {
    const std::optional<Ident> name = utils::member_key_name(p.key);
    refuse(fmt::format("the setter of {} is more visible than its getter, which Swift cannot write; give the "
                       "setter at most the getter's access",
                       name ? fmt::format("`{}`", name->sym.str()) : std::string("a property")),
           p.setter->span.lo);
  }
  if (!own || access_rank(setter) >= access_rank(*prop)) return std::nullopt;
  return setter;
}

// Swift declares a member under an identifier known when the class is compiled. A string key,
// in brackets or not, that is an identifier name is that name, as if it were written bare; a key
// computed at run time, a number or a string that is no identifier has no Swift form.
Ident SwiftEmitter::class_member_name(const PropKey& k) const {
  if (auto name = utils::member_key_name(k)) return *name;
  if (const auto* computed = k.get_if<ComputedPropName>()) {
    const auto* lit = computed->expr->get_if<Lit>();
    if (!lit || !(lit->is<Str>() || lit->is<Number>()))
      refuse("a class member with a computed name cannot be written as Swift; give it a name of its own",
             computed->span.lo);
  }
  refuse_literal_member_name("a class member", span_of(k).lo);
}

void SwiftEmitter::refuse_literal_member_name(std::string_view what, SourcePos at) const {
  refuse(fmt::format("{} whose name is no identifier cannot be written as Swift; give it a name of its own", what), at);
}

// ---- class declarations and expressions

void SwiftEmitter::emit_class_decl(const ClassDecl& d, bool exported) {
  const Class& c = *d.class_;
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  // The flag belongs to this class: an enclosing class's flag comes back after it.
  FlagScope json(in_json_object_class, false);
  FlagScope top(at_top_level, at_top_level);
  std::vector<Ident> modifiers;
  std::optional<Ident> access;
  bool is_extension = false;
  if (!exported) {
    for (const auto& dec : c.decorators) {
      if (auto kw = utils::as_keyword_call_ident(dec)) {
        if (is_swift_access_level(kw->sym.str())) access = std::move(*kw);
        else modifiers.push_back(std::move(*kw));
      } else if (is_swift_marker_decorator(dec)) {
        continue;
      } else if (utils::is_ident_or_call_named(dec, "extension")) {
        // The decorators after it are neither examined nor printed.
        is_extension = true;
        break;
      } else if (is_ident_named(*dec.expr, "JSONObject")) {
        in_json_object_class = true;
      } else {
        emit_decorator(dec);
      }
    }
  }
  if (access) {
    emit_ident(*access);
    space();
  } else {
    emit_plugin_public();
  }
  for (const auto& m : modifiers) {
    emit_ident(m);
    space();
  }
  keyword(is_extension ? "extension" : "class");
  space();
  emit_name(d.ident);
  if (c.type_params) emit_ts_type_param_decl(**c.type_params);
  return emit_class_body(c);
}

void SwiftEmitter::emit_class_expr(const ClassExpr& e) {
  const Class& c = *e.class_;
  leading_comments(c.span.lo, false);
  FlagScope json(in_json_object_class, false);
  FlagScope top(at_top_level, at_top_level);
  for (const auto& dec : c.decorators) {
    if (is_swift_marker_decorator(dec)) continue;
    if (is_ident_named(*dec.expr, "JSONObject")) {
      in_json_object_class = true;
      continue;
    }
    emit_decorator(dec);
  }
  keyword("class");
  if (e.ident) {
    space();
    emit_name(*e.ident);
    if (c.type_params) emit_ts_type_param_decl(**c.type_params);
  }
  return emit_class_body(c);
}

void SwiftEmitter::emit_class_body(const Class& c) {
  if (c.super_class || !c.implements.empty()) {
    space();
    punct(":");
    if (c.super_class) {
      space();
      emit_expr(**c.super_class);
      if (c.super_type_params) emit_ts_type_args(**c.super_type_params);
      if (!c.implements.empty()) punct(",");
    }
    if (!c.implements.empty()) {
      space();
      emit_ts_heritage_list(c.span, c.implements);
    }
  }
  opt_space();
  punct("{");
  emit_class_members(c.span, c.body);
  if (c.span.hi.value != 0) mark(SourcePos(c.span.hi.value - 1));
  return punct("}");
}

void SwiftEmitter::emit_class_members(SourceSpan parent, const List<ClassMember>& members) {
  return emit_list(parent, members.data(), members.size(), true, lf::MultiLineIndented,
                   [&](const ClassMember& m) { return emit_class_member(m); },
                   [](const ClassMember& m) { return span_of(m); });
}

void SwiftEmitter::emit_class_member(const ClassMember& m) {
  guard_depth(m);
  if (in_expression_) [[unlikely]] {
    FlagScope out(in_expression_, false);
    return emit_class_member(m);
  }
  switch (m.kind()) {
    case ClassMemberKind::Constructor: return emit_constructor(m.as<Constructor>());
    case ClassMemberKind::Method: return emit_class_method(m.as<ClassMethod>());
    case ClassMemberKind::PrivateMethod: return emit_private_method(m.as<PrivateMethod>());
    case ClassMemberKind::ClassProp: return emit_class_prop(m.as<ClassProp>());
    case ClassMemberKind::PrivateProp: return emit_private_prop(m.as<PrivateProp>());
    case ClassMemberKind::TsIndexSignature: return emit_ts_index_signature(m.as<TsIndexSignature>());
    case ClassMemberKind::Empty: return leading_comments(m.as<EmptyStmt>().span.lo, false);
    case ClassMemberKind::StaticBlock: {
      const auto& b = m.as<StaticBlock>();
      leading_comments(b.span.lo, false);
      mark(b.span.lo);
      punct("init ");
      emit_block_stmt(b.body);
      return mark(b.span.hi);
    }
    case ClassMemberKind::AutoAccessor: return emit_auto_accessor(m.as<AutoAccessor>());
  }
}

bool SwiftEmitter::emit_member_decorators(const List<Decorator>& decorators, const std::optional<AccessModifier>& a,
                                          bool method_rules, bool is_init) {
  bool required = false, failable = false;
  std::optional<Ident> access;
  std::vector<Ident> modifiers;
  for (const auto& dec : decorators) {
    if (method_rules) {
      // required and optional mark initialisers; on any other method they mean nothing.
      if (is_required_decorator(dec)) {
        required |= is_init;
        continue;
      }
      if (is_optional_decorator(dec)) {
        failable |= is_init;
        continue;
      }
    }
    if (auto kw = utils::as_keyword_call_ident(dec)) {
      if (is_swift_access_level(kw->sym.str())) access = std::move(*kw);
      else modifiers.push_back(std::move(*kw));
      continue;
    }
    if (is_swift_marker_decorator(dec)) continue;
    emit_decorator(dec);
  }
  if (required) {
    keyword("required");
    space();
  }
  if (access) {
    emit_ident(*access);
    space();
  } else {
    emit_accessibility(a);
  }
  for (const auto& m : modifiers) {
    emit_ident(m);
    space();
  }
  return failable;
}

void SwiftEmitter::emit_constructor(const Constructor& c) {
  // An overload signature: Swift has no bodiless initialiser; the implementation stands for it.
  if (!c.body && !c.super_expr) return;
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  emit_accessibility(c.accessibility);
  if (const auto* id = c.key.get_if<Ident>(); id && id->sym.str().find("__overload__") != std::string_view::npos) {
    keyword("convenience");
    space();
  }
  for (const auto& dec : c.decorators) {
    if (auto kw = utils::as_keyword_call_ident(dec)) {
      emit_ident(*kw);
      space();
    }
  }
  if (c.is_override) {
    keyword("override");
    space();
  }
  keyword("init");
  punct("(");
  emit_ctor_params(c.span, c.params);
  punct(")");
  if (c.super_expr) {
    punct(" : ");
    emit_call_expr(*c.super_expr);
    space();
  }
  if (c.body) emit_block_stmt(*c.body);
}

void SwiftEmitter::emit_class_method(const ClassMethod& m) {
  const Function& f = *m.function;
  // An overload signature: Swift has no bodiless method; the implementation stands for it.
  if (!f.body && !m.is_abstract) return;
  const Ident name = class_member_name(m.key);
  leading_comments(m.span.lo, false);
  mark(m.span.lo);
  const bool is_init = name.sym.str() == "init";
  const bool is_subscript = name.sym.str() == "subscript";
  const bool failable = emit_member_decorators(f.decorators, m.accessibility, true, is_init);
  if (m.is_override) {
    keyword("override");
    space();
  }
  if (m.is_static) {
    keyword("static");
    const bool tight = m.kind == MethodKind::Method && !f.is_async && f.is_generator;
    if (tight) opt_space();
    else space();
  }
  if (!is_init && !is_subscript) {
    keyword("func");
    space();
  }
  const bool ticks = is_reserved_word(name);
  switch (m.kind) {
    case MethodKind::Getter:
    case MethodKind::Setter:
      keyword(m.kind == MethodKind::Getter ? "get" : "set");
      space();
      break;
    case MethodKind::Method:
      if (f.is_generator) punct("*");
      break;
  }
  if (ticks) punct("`");
  emit_ident(name);
  if (ticks) punct("`");
  if (f.type_params) emit_ts_type_param_decl(**f.type_params);
  if (failable) punct("?");
  punct("(");
  {
    FlagScope labels(keep_argument_labels, is_init);
    emit_params(f.span, f.params);
  }
  punct(")");
  if (f.is_async) {
    space();
    keyword("async");
  }
  if (f.is_throws || has_throws_decorator(f.decorators)) {
    space();
    keyword("throws");
  }
  if (f.return_type) {
    opt_space();
    punct("->");
    opt_space();
    emit_ts_type_ann(**f.return_type);
  }
  if (f.body) {
    opt_space();
    emit_block_stmt(*f.body);
  } else {
    emit_abstract_body();
  }
}

// Swift has no abstract members: an abstract method gets a body that stops the program, so
// that the class is valid Swift and every subclass's override of it is what runs.
void SwiftEmitter::emit_abstract_body() {
  opt_space();
  punct("{");
  if (!config_.minify) {
    line();
    w_.increase_indent();
  }
  punct("fatalError()");
  if (!config_.minify) {
    line();
    w_.decrease_indent();
  }
  punct("}");
  if (!config_.minify) line();
}

void SwiftEmitter::emit_private_method(const PrivateMethod& m) {
  leading_comments(m.span.lo, false);
  mark(m.span.lo);
  if (m.is_static) {
    keyword("static");
    space();
  }
  switch (m.kind) {
    case MethodKind::Method:
      if (m.function->is_generator) punct("*");
      emit_private_name(m.key);
      break;
    case MethodKind::Getter:
    case MethodKind::Setter:
      keyword(m.kind == MethodKind::Getter ? "get" : "set");
      space();
      emit_private_name(m.key);
      break;
  }
  return emit_fn_signature(*m.function);
}

void SwiftEmitter::emit_class_prop(const ClassProp& p) {
  const Ident name = class_member_name(p.key);
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  if (name.sym.str() == "JSON_PARSE_CODING_KEYS_ENUM") {
    if (p.value) emit_expr(**p.value);
    return;
  }
  emit_member_decorators(p.decorators, p.accessibility, false, false);
  if (p.value && (*p.value)->is<ClassExpr>()) return emit_expr(**p.value);
  if (const std::optional<std::string_view> set_access = setter_access_word(p)) {
    keyword(*set_access);
    punct("(set)");
    space();
  }
  if (p.is_override) {
    keyword("override");
    space();
  }
  if (p.is_static) {
    keyword("static");
    space();
  }
  if (needs_lazy(p)) {
    keyword("lazy");
    space();
  }
  keyword("var");
  space();
  const TsTypeAnn* ann = p.type_ann ? p.type_ann->get() : nullptr;
  const bool ticks = is_reserved_member_name(name, ann);
  if (ticks) punct("`");
  emit_ident(name);
  if (ticks) punct("`");
  const bool accessors = p.getter || p.setter;
  if (ann) {
    const TsType& t = *ann->type_ann;
    std::string_view suffix;
    bool boolean = false;
    if (is_keyword_type(t, TsKeywordKind::TsBooleanKeyword) && !config_.is_pure_swift) {
      boolean = true;
    } else if (const auto* o = t.get_if<TsOptionalType>()) {
      boolean = is_keyword_type(*o->type_ann, TsKeywordKind::TsBooleanKeyword);
    } else if (p.is_optional) {
      suffix = "?";
    } else if (p.definite) {
      suffix = "!";
    } else if (in_json_object_class && !t.is<TsFnOrConstructorType>()) {
      suffix = "!";
    }
    punct(":");
    space();
    if (!suffix.empty() && t.is<TsFnOrConstructorType>()) {
      punct("(");
      emit_ts_type_ann(*ann);
      punct(")");
    } else {
      emit_ts_type_ann(*ann);
    }
    if (!suffix.empty()) punct(suffix);
    if (boolean && !config_.is_pure_swift) {
      if (p.value) {
        if ((t.is<TsOptionalType>() || p.is_optional) && is_absent_value(**p.value)) punct("?");
      } else if (!accessors) {
        punct(" = false");
      }
    }
  } else if (p.value && !accessors && is_absent_value(**p.value)) {
    // Swift gives `nil` no type of its own.
    punct(": Any?");
  }
  if (p.value && !accessors) {
    opt_space();
    punct("=");
    opt_space();
    const Expr& v = **p.value;
    if (v.is<FnExpr>() || v.is<ArrowExpr>()) {
      FlagScope init(in_initializer, true);
      emit_expr(v);
    } else if (v.is<SeqExpr>()) {
      punct("(");
      emit_expr(v);
      punct(")");
    } else {
      emit_expr(v);
    }
  }
  if (accessors) {
    space();
    punct("{");
    // Swift has no write-only property: a setter alone gets a getter that stops the program,
    // as an abstract getter does, so that the property is valid Swift.
    line();
    w_.increase_indent();
    keyword("get");
    if (p.getter && p.getter->function->body) {
      space();
      emit_block_stmt(*p.getter->function->body);
    } else {
      emit_abstract_body();
    }
    w_.decrease_indent();
    if (p.setter) {
      line();
      w_.increase_indent();
      keyword("set");
      {
        FlagScope setter(in_setter_signature, true);
        emit_fn_signature(*p.setter->function);
      }
      if (!p.setter->function->body) emit_abstract_body();
      w_.decrease_indent();
    }
    // An accessor whose body is empty ends its line with it: the closing brace goes below.
    line();
    punct("}");
  }
  mark(p.span.hi);
}

void SwiftEmitter::emit_private_prop(const PrivateProp& p) {
  leading_comments(p.span.lo, false);
  emit_decorators(p.span, p.decorators);
  emit_accessibility(p.accessibility);
  if (p.is_static) {
    keyword("static");
    space();
  }
  if (p.readonly) {
    keyword("readonly");
    space();
  }
  emit_private_name(p.key);
  if (p.type_ann) {
    punct(":");
    space();
    emit_ts_type_ann(**p.type_ann);
  }
  if (p.value) {
    opt_space();
    punct("=");
    opt_space();
    if ((*p.value)->is<SeqExpr>()) {
      punct("(");
      emit_expr(**p.value);
      punct(")");
    } else {
      emit_expr(**p.value);
    }
  }
  mark(p.span.hi);
}

void SwiftEmitter::emit_auto_accessor(const AutoAccessor& a) {
  // An accessor field's getter and setter only read and write its own storage: in Swift it is
  // a stored property.
  if (const auto* key = a.key.get_if<PropKey>()) {
    ClassProp p;
    p.span = a.span;
    p.key = *key;
    p.value = a.value;
    p.type_ann = a.type_ann;
    p.is_static = a.is_static;
    p.decorators = a.decorators;
    p.accessibility = a.accessibility;
    return emit_class_prop(p);
  }
  leading_comments(a.span.lo, false);
  emit_decorators(a.span, a.decorators);
  if (a.is_static) {
    keyword("static");
    space();
  }
  keyword("accessor");
  space();
  if (const auto* k = a.key.get_if<PrivateName>()) emit_private_name(*k);
  else emit_prop_name(a.key.as<PropKey>());
  if (a.value) {
    opt_space();
    punct("=");
    opt_space();
    emit_expr(**a.value);
  }
}

// ---- parameters

void SwiftEmitter::emit_params(SourceSpan parent, const List<Param>& params) {
  // A leading `this: T` types the receiver, no argument.
  const auto* first = params.empty() ? nullptr : params[0].pat.get_if<BindingIdent>();
  const size_t skip = first && first->id.sym.str() == "this" ? 1 : 0;
  return emit_list(parent, params.data() + skip, params.size() - skip, true, lf::CommaList,
                   [&](const Param& p) { return emit_param(p); }, [](const Param& p) { return p.span; });
}

void SwiftEmitter::emit_param(const Param& p) {
  const auto* name = p.pat.get_if<BindingIdent>();
  if (!name) refuse_destructuring(p.pat);
  leading_comments(p.span.lo, false);
  mark(p.span.lo);
  const Str* label = nullptr;
  for (const auto& dec : p.decorators) {
    if (const auto* c = dec.expr->get_if<CallExpr>()) {
      const auto* callee = c->callee.get_if<Box<Expr>>();
      if (callee && is_ident_named(**callee, "argumentLabel") && c->args.size() == 1 && !c->args[0].spread) {
        if (const auto* l = c->args[0].expr->get_if<Lit>(); l && l->is<Str>()) label = &l->as<Str>();
      }
    } else if (is_ident_named(*dec.expr, "escaping")) {
      escaping_next_param = true;
    }
  }
  if (!omit_param_types) {
    if (!label) {
      // A closure's parameter written without a type takes no label.
      if (!keep_argument_labels && !(in_closure_params && name && !name->type_ann)) punct("_ ");
    } else {
      const std::string_view text = label->value.str();
      if (!text.empty() && !(name && name->id.sym.str() == text)) {
        emit_ident(Ident{SourceSpan(), label->value, false});
        punct(" ");
      }
    }
  }
  if (name && !name->type_ann && !omit_param_types && !in_closure_params) {
    // A function's parameter has a type in Swift: one the source leaves out is any value.
    escaping_next_param = false;
    emit_name(name->id);
    punct(": Any");
  } else if (name && !comments_) {
    emit_binding_ident(*name);
  } else {
    emit_pat(p.pat);
  }
  mark(p.span.hi);
}

void SwiftEmitter::emit_ctor_params(SourceSpan parent, const List<CtorParam>& params) {
  return emit_list(parent, params.data(), params.size(), true, lf::CallArguments,
                   [&](const CtorParam& cp) {
                     if (const auto* p = cp.get_if<Param>()) return emit_param(*p);
                     const auto& pp = cp.as<TsParamProp>();
                     leading_comments(pp.span.lo, false);
                     emit_accessibility(pp.accessibility);
                     for (const auto& dec : pp.decorators) emit_decorator(dec);
                     if (pp.is_override) {
                       keyword("override");
                       space();
                     }
                     if (const auto* b = pp.param.get_if<BindingIdent>()) {
                       leading_comments(b->id.span.lo, false);
                       return emit_binding_ident(*b);
                     }
                     const auto& a = pp.param.as<AssignPat>();
                     leading_comments(a.span.lo, false);
                     return emit_assign_pat(a);
                   },
                   [](const CtorParam& cp) { return span_of(cp); });
}

// ---- names

void SwiftEmitter::emit_prop_name(const PropKey& k) {
  switch (k.kind()) {
    case PropKeyKind::Ident: return emit_ident(k.as<Ident>());
    case PropKeyKind::Str: return emit_str_lit(k.as<Str>());
    case PropKeyKind::Num: return emit_num_lit(k.as<Number>());
    case PropKeyKind::BigInt: return emit_big_int_lit(k.as<BigInt>());
    case PropKeyKind::Computed: return emit_computed_prop_name(k.as<ComputedPropName>());
  }
}

void SwiftEmitter::emit_super(const Super& s) { return w_.write_keyword("super", s.span); }

}  // namespace zek::codegen::swift
