// Declarations: val/var (with lazy delegation), functions with their decorator-driven
// modifiers and overloads, class heads (struct, interface and extension forms), type
// aliases and function interfaces, enum classes and modules.
#include <fmt/format.h>

#include <absl/container/flat_hash_map.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "ast/span.h"
#include "codegen/kotlin/emitter.h"
#include "utils/enum_values.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::kotlin {

using namespace zek::ast;

void KotlinEmitter::emit_decl(const Decl& d) {
  switch (d.kind()) {
    case DeclKind::Class: return emit_class_decl(d.as<ClassDecl>(), false);
    case DeclKind::Fn: return emit_fn_decl(d.as<FnDecl>());
    case DeclKind::Var: {
      const auto& v = *d.as<Box<VarDecl>>();
      emit_var_decl(v);
      return mark(v.span.hi);
    }
    case DeclKind::TsInterface: return emit_ts_interface_decl(*d.as<Box<TsInterfaceDecl>>());
    case DeclKind::TsTypeAlias: return emit_type_alias(*d.as<Box<TsTypeAliasDecl>>());
    case DeclKind::TsEnum: return emit_enum(*d.as<Box<TsEnumDecl>>());
    case DeclKind::TsModule: {
      const auto& m = *d.as<Box<TsModuleDecl>>();
      leading_comments(m.span.lo, false);
      keyword("module ");
      if (const auto* s = m.id.get_if<Str>()) emit_str_lit(*s);
      else emit_ident(m.id.as<Ident>());
      opt_space();
      if (m.body) emit_ts_ns_body(*m.body);
      return;
    }
  }
}

// An ambient variable is declared elsewhere: a Kotlin declaration of it here would have no
// value, which Kotlin refuses (a declared function, which has no body, is not written either).
void KotlinEmitter::emit_var_decl(const VarDecl& v) {
  if (v.declare) return;
  leading_comments(v.span.lo, false);
  w_.commit_pending_semi();
  if (v.decls.empty()) mark(v.span.lo);
  const std::string_view word = v.kind == VarDeclKind::Const ? std::string_view("val ") : std::string_view("var ");
  for (size_t i = 0; i < v.decls.size(); ++i) {
    const auto& d = v.decls[i];
    if (i > 0) line();
    // The declaration's point goes with its first word.
    w_.write_between(i == 0 ? v.span.lo : SourcePos(), word, SourcePos());
    leading_comments(d.span.lo, false);
    if (!name_marks_start(d.name, d.span.lo)) mark(d.span.lo);
    emit_pat(d.name);
    if (!d.init) {
      // Kotlin has no variable without a first value at the top level, and none read before
      // its first write in a function: a nullable one starts as null, as the source's
      // starts undefined.
      const auto* b = d.name.get_if<BindingIdent>();
      if (!v.declare && b && b->type_ann && (*b->type_ann)->type_ann->is<TsOptionalType>()) punct(by_minify("=null", " = null"));
      continue;
    }
    const Expr& init = **d.init;
    if (config_.float_literals) {
      const auto* b = d.name.get_if<BindingIdent>();
      const auto* call = init.get_if<CallExpr>();
      if (b && !b->type_ann && call && is_float_literal_call(*call)) {
        // The float literal would make the variable a Kotlin Float.
        punct(by_minify(":Number", ": Number"));
      }
    }
    if (d.is_lazy) {
      opt_space();
      punct("by");
      keyword(by_minify("lazy", " lazy "));
      punct("{");
      line();
      w_.increase_indent();
      emit_expr(init);
      line();
      w_.decrease_indent();
      punct("}");
    } else {
      punct(by_minify("=", " = "));
      emit_expr(init);
    }
  }
}

void KotlinEmitter::emit_fn_decl(const FnDecl& fd) {
  const Function& f = *fd.function;
  if (!f.body) return;
  leading_comments(f.span.lo, false);
  w_.commit_pending_semi();
  mark(f.span.lo);
  reified_type_params = false;
  bool inline_mark = in_inline_fn, rename = false;
  std::vector<Function> variants;
  std::vector<Ident> words;
  for (const auto& d : f.decorators) {
    if (const auto* args = decorator_call_args(d, "Overload")) {
      for (const auto& a : *args)
        if (const auto* fe = a.expr->get_if<FnExpr>()) variants.push_back(*fe->function);
    } else if (utils::is_ident_or_call_named(d, "Rename")) {
      rename = true;
    } else if (auto kw = utils::as_keyword_call_ident(d)) {
      if (kw->sym.str() == "reified") {
        reified_type_params = true;
      } else {
        if (kw->sym.str() == "inline") inline_mark = true;
        words.push_back(std::move(*kw));
      }
    } else {
      emit_decorator(d);
    }
  }
  Ident name = fd.ident;
  if (rename && !variants.empty()) {
    Atom new_name(std::string(fd.ident.sym.str()) + "_origin");
    for (auto& v : variants) {
      if (!v.body) continue;
      for (auto& s : v.body->stmts) {
        auto* ret = s.get_if<ReturnStmt>();
        if (!ret || !ret->arg) continue;
        auto* call = (*ret->arg)->get_if<CallExpr>();
        if (!call) continue;
        auto* callee = call->callee.get_if<Box<Expr>>();
        if (!callee) continue;
        auto* id = (*callee)->get_if<Ident>();
        if (id && id->sym == fd.ident.sym) id->sym = new_name;
      }
    }
    name.sym = new_name;
  }
  for (const auto& v : variants) {
    emit_fn_decl_one(fd.ident, v, words, inline_mark);
    // Every function is a declaration of its own.
    line();
  }
  return emit_fn_decl_one(name, f, words, inline_mark);
}

void KotlinEmitter::emit_fn_decl_one(const Ident& name, const Function& f, const std::vector<Ident>& words,
                                     bool inline_mark) {
  const std::string_view rt_name = [&]() -> std::string_view {
    if (!f.return_type) return {};
    const auto* ref = (*f.return_type)->type_ann->get_if<TsTypeRef>();
    if (!ref || !ref->type_params) return {};
    const auto* id = ref->type_name.get_if<Ident>();
    return id ? id->sym.str() : std::string_view();
  }();
  // A ...ByJs function returning ZEKPromise<T> is a suspend function returning Deferred<T>
  // (the tree is rewritten so before printing; see transforms/kotlin/by_js_deferred.h).
  const bool by_js = rt_name == "ZEKPromise" && name.sym.str().ends_with("ByJs");
  if (f.is_async || name.sym.str() == "async" || rt_name == "Deferred" || by_js) {
    keyword("suspend ");
  }
  for (const auto& w : words) {
    emit_ident(w);
    space();
  }
  keyword("fun");
  if (f.is_generator) {
    punct(by_minify("*", "* "));
  } else {
    space();
  }
  if (f.type_params) {
    emit_ts_type_param_decl(**f.type_params);
    space();
  }
  reified_type_params = false;
  emit_ident(name);
  bool saved = in_inline_fn;
  in_inline_fn = inline_mark;
  if (by_js) {
    // Written as the promoted tree would be.
    Function copy = f;
    auto& ref = (*copy.return_type)->type_ann->as<TsTypeRef>();
    ref.type_name.as<Ident>().sym = Atom("Deferred");
    emit_fn_tail(copy);
  } else {
    emit_fn_tail(f);
  }
  in_inline_fn = saved;
}

// An ambient class is declared elsewhere: its members here would have no values or bodies,
// which Kotlin refuses, so one with members is not written (an empty one is, as it stands).
void KotlinEmitter::emit_class_decl(const ClassDecl& cd, bool decorators_handled) {
  const std::optional<PrintedMembers::Member> printed =
      config_.printed_members ? config_.printed_members->member_for(cd.ident, *cd.class_) : std::nullopt;
  if (cd.declare && (!cd.class_->body.empty() || printed || !cd.class_->companion.empty())) return;
  this_classes.push_back(cd.ident.sym);
  const bool saved_this = this_of_enclosing_class;
  this_of_enclosing_class = false;
  const auto* saved_name = std::exchange(this_type_name, &cd.ident);
  const auto* saved_params =
      std::exchange(this_type_params, cd.class_->type_params ? &**cd.class_->type_params : nullptr);
  emit_class_decl_in(cd, decorators_handled, printed ? &*printed : nullptr);
  this_type_name = saved_name;
  this_type_params = saved_params;
  this_of_enclosing_class = saved_this;
  this_classes.pop_back();
}

void KotlinEmitter::emit_class_decl_in(const ClassDecl& cd, bool decorators_handled,
                                       const PrintedMembers::Member* printed) {
  const Class& c = *cd.class_;
  leading_comments(c.span.lo, false);
  mark(c.span.lo);
  const bool saved_struct = in_struct_class;
  bool is_final = false, extension = false, position = false, interface = false;
  std::vector<Ident> words;
  if (!decorators_handled) {
    in_struct_class = false;
    json_object_class = false;
    for (const auto& d : c.decorators) {
      if (utils::is_ident_or_call_named(d, "JSONObject")) json_object_class = true;
      else if (utils::is_ident_or_call_named(d, "struct")) in_struct_class = true;
      else if (utils::is_ident_or_call_named(d, "final")) is_final = true;
      else if (utils::is_ident_or_call_named(d, "extension")) extension = true;
      else if (utils::is_ident_or_call_named(d, "ZEKSourceMapPosition")) position = true;
      else if (utils::is_ident_or_call_named(d, "reactive")) continue;
      else if (auto kw = utils::as_keyword_call_ident(d)) {
        if (kw->sym.str() == "final") is_final = true;
        else if (kw->sym.str() == "interface") interface = true;
        else words.push_back(std::move(*kw));
      } else {
        emit_decorator(d);
      }
    }
    // An empty struct class is an ordinary class.
    if (in_struct_class && !position && c.body.empty() && !printed) in_struct_class = false;
  }
  if (extension) {
    emit_extension_class(cd, printed);
  } else {
    if (!is_final && !config_.disable_open_by_default && !c.is_abstract &&
        !cd.ident.sym.str().ends_with("ReactiveObject")) {
      punct("open ");
    }
    if (c.is_abstract) {
      keyword("abstract ");
    }
    for (const auto& w : words) {
      emit_ident(w);
      space();
    }
    keyword(interface ? "interface" : "class");
    space();
    emit_ident(cd.ident);
    if (c.type_params) emit_ts_type_param_decl(**c.type_params);
    bool saved_interface = in_interface;
    in_interface = interface;
    emit_class_body(c, printed);
    in_interface = saved_interface;
  }
  in_struct_class = saved_struct;
}

void KotlinEmitter::emit_extension_class(const ClassDecl& cd, const PrintedMembers::Member* printed) {
  bool first = true;
  for_each_member(cd.class_->body, printed, [&](const ClassMember& m) {
    if (const auto* method = m.get_if<ClassMethod>()) {
      const auto* key = method->key.get_if<Ident>();
      if (!key) return;
      if (!first) line();
      first = false;
      punct("fun ");
      emit_ident(cd.ident);
      punct(".");
      emit_ident(*key);
      emit_fn_tail(*method->function);
      return;
    }
    const auto* prop = m.get_if<ClassProp>();
    if (!prop || prop->value || !prop->getter || !prop->setter) return;
    if (!first) line();
    first = false;
    keyword("var ");
    emit_ident(cd.ident);
    punct(".");
    emit_prop_name(prop->key);
    const Function& getter = *prop->getter->function;
    if (getter.return_type) {
      punct(by_minify(":", ": "));
      emit_ts_type_ann(**getter.return_type);
      line();
      w_.increase_indent();
      punct("get");
      emit_fn_tail(getter);
      w_.decrease_indent();
    } else {
      line();
      w_.increase_indent();
      punct("get() = ");
      if (!getter.body) {
        punct("null");
      } else if (!getter.body->stmts.empty()) {
        const auto* ret = getter.body->stmts[0].get_if<ReturnStmt>();
        if (ret && ret->arg) emit_expr(**ret->arg);
      }
      w_.decrease_indent();
    }
    line();
    w_.increase_indent();
    punct("set");
    emit_fn_tail(*prop->setter->function);
    w_.decrease_indent();
  });
}

void KotlinEmitter::emit_type_alias(const TsTypeAliasDecl& d) {
  leading_comments(d.span.lo, false);
  if (utils::contains_tagged_member(*d.type_ann)) {
    // Kotlin function types take no variable number of arguments: a function interface
    // with an invoke operator does.
    const auto& fn = d.type_ann->as<TsFnOrConstructorType>().as<TsFnType>();
    punct("fun");
    keyword(" interface ");
    emit_ident(d.id);
    if (d.type_params) emit_ts_type_param_decl(**d.type_params);
    punct(" {");
    line();
    w_.increase_indent();
    punct("operator");
    keyword(" fun ");
    punct("invoke");
    if (fn.type_params) emit_ts_type_param_decl(**fn.type_params);
    punct("(");
    emit_list(fn.span, fn.params.data(), fn.params.size(), true, lf::CallArguments,
              [&](const TsFnTypeParam& p) { return emit_ts_fn_param(p); },
              [](const TsFnTypeParam& p) { return span_of(p); });
    punct(")");
    const auto* kw = fn.type_ann->type_ann->get_if<TsKeywordType>();
    if (!kw || kw->kind != TsKeywordKind::TsVoidKeyword) {
      punct(by_minify(":", " : "));
      emit_ts_type_ann(*fn.type_ann);
    }
    w_.decrease_indent();
    line();
    return punct("}");
  }
  keyword("typealias ");
  emit_ident(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  punct(by_minify("=", " = "));
  return emit_ts_type(*d.type_ann);
}

namespace {


// The value of a number literal, through signs and parentheses.
std::optional<double> signed_num_value(const Expr& start) {
  const Expr* e = &start;
  bool negative = false;
  while (true) {
    if (const auto* u = e->get_if<UnaryExpr>()) {
      if (u->op != UnaryOperator::Minus && u->op != UnaryOperator::Plus) return std::nullopt;
      if (u->op == UnaryOperator::Minus) negative = !negative;
      e = u->arg.get();
    } else if (const auto* p = e->get_if<ParenExpr>()) {
      e = p->expr.get();
    } else {
      const auto* l = e->get_if<Lit>();
      const auto* n = l ? l->get_if<Number>() : nullptr;
      if (!n) return std::nullopt;
      return negative ? -n->value : n->value;
    }
  }
}

using utils::EnumConstValue;

// An enum is String-based when its first member's value is anything but a number (a
// negative number is one too, and so is a value computed from numbers, such as 1 << 0).
// Members of the Int-based enums printed before (`others`) are numbers too.
bool enum_has_string_base(const TsEnumDecl& d, const EnumConstValue::OtherEnums& others) {
  if (d.members.empty() || !d.members[0].init) return false;
  // A signed number (-1, +(2)) is as numeric as a bare one.
  if (is_signed_num_lit(**d.members[0].init)) return false;
  const absl::flat_hash_map<Atom, double> none;
  return !EnumConstValue{.d = d, .known = none, .casts = true, .others = &others, .entry_value = Atom("value")}.of(**d.members[0].init);
}

// An Int-based enum holds whole numbers of 32 bits only: another value would be a Kotlin
// Long or Double argument that no Int parameter takes. The runtime has no enum base for
// them, so such an enum is refused by name rather than written as Kotlin that fails.
std::optional<std::pair<std::string, SourcePos>> enum_value_outside_int(const TsEnumDecl& d) {
  for (const auto& m : d.members) {
    if (!m.init) continue;
    // A string among numbers (enum E { A = 1, B = "b" }) has no Int to be.
    const Expr* init = &utils::without_parens(**m.init);
    const auto* lit = init->get_if<Lit>();
    if ((lit && lit->is<Str>()) || init->is<Tpl>()) {
      const std::string_view name = m.id.is<Str>() ? m.id.as<Str>().value.str() : m.id.as<Ident>().sym.str();
      return std::pair{fmt::format("the enum member '{}.{}' has a string value, which the Int base of a Kotlin enum of "
                                   "numbers cannot hold",
                                   d.id.sym.str(), name),
                       m.span.lo};
    }
    auto v = signed_num_value(**m.init);
    if (!v || (std::trunc(*v) == *v && *v >= -2147483648.0 && *v <= 2147483647.0)) continue;
    const std::string_view name = m.id.is<Str>() ? m.id.as<Str>().value.str() : m.id.as<Ident>().sym.str();
    return std::pair{fmt::format("the enum member '{}.{}' has the value {}, which the Int base of a Kotlin enum cannot hold",
                                 d.id.sym.str(), name, *v),
                     m.span.lo};
  }
  return std::nullopt;
}

// A String-based enum holds strings only: a number among them would be an argument that the
// String parameter does not take.
std::optional<std::pair<std::string, SourcePos>> enum_value_outside_string(const TsEnumDecl& d) {
  for (const auto& m : d.members) {
    auto v = m.init ? signed_num_value(**m.init) : std::nullopt;
    if (!v) continue;
    const std::string_view name = m.id.is<Str>() ? m.id.as<Str>().value.str() : m.id.as<Ident>().sym.str();
    return std::pair{fmt::format("the enum member '{}.{}' has the value {}, which the String base of a Kotlin enum of "
                                 "strings cannot hold",
                                 d.id.sym.str(), name, *v),
                     m.span.lo};
  }
  return std::nullopt;
}

}  // namespace

void KotlinEmitter::emit_enum(const TsEnumDecl& d) {
  leading_comments(d.span.lo, false);
  w_.write_keyword("enum", d.id.span);
  keyword(" class ");
  emit_ident(d.id);
  const bool string_base = enum_has_string_base(d, enum_numbers_);
  if (auto refused = string_base ? enum_value_outside_string(d) : enum_value_outside_int(d))
    stop(EmitError{placed(refused->first, refused->second)});
  punct(string_base ? "(override val value: String) : ZEKEnumString" : "(override val value: Int) : ZEKEnumInt");
  punct(by_minify("{", " {"));
  absl::flat_hash_map<Atom, double> values;
  emit_enum_members(d, string_base ? EnumComputedValues() : enum_computed_values(d, &values));
  const Atom name = d.id.sym;
  if (enum_names_twice_.contains(name)) return punct("}");
  if (enum_numbers_.contains(name) || string_enums_.contains(name)) {
    enum_numbers_.erase(name);
    string_enums_.erase(name);
    enum_names_twice_.insert(name);
  } else if (string_base) {
    string_enums_.insert(name);
  } else if (values.size() == d.members.size()) {
    enum_numbers_.emplace(name, std::move(values));
  }
  return punct("}");
}

// The values of an Int-based enum's members that Kotlin cannot take as written: an
// initialiser that reads another member (a Kotlin entry is no Int: A | B is the entries'
// values or'ed), and a member without one after a computed value (the entries take every value
// as an argument), by index. A value that is no 32-bit whole number is refused.
KotlinEmitter::EnumComputedValues KotlinEmitter::enum_computed_values(const TsEnumDecl& d,
                                                                     absl::flat_hash_map<Atom, double>* values) {
  EnumComputedValues out;
  absl::flat_hash_map<Atom, double>& known = *values;
  std::optional<double> next = 0;
  // The passes write out the values of members without one that follow numbers; after a
  // computed value they leave them, and they are written here.
  bool after_computed = false;
  for (size_t i = 0; i < d.members.size(); ++i) {
    const TsEnumMember& m = d.members[i];
    const std::string_view name = m.id.is<Str>() ? m.id.as<Str>().value.str() : m.id.as<Ident>().sym.str();
    std::optional<double> v = next;
    bool written = !m.init && v && after_computed;
    if (m.init) {
      after_computed = after_computed || !is_signed_num_lit(**m.init);
      // A value read from members (this enum's or another's) is no Int as Kotlin writes it,
      // nor is one the passes cast to Number (a division): its number is written.
      EnumConstValue value{.d = d, .known = known, .casts = true, .others = &enum_numbers_, .entry_value = Atom("value")};
      v = value.of(**m.init);
      written = v && (value.reads_member || value.read_cast);
      if (!v && value.reads_member) {
        stop(EmitError{placed(fmt::format("the enum member '{}.{}' is computed from other members with more than "
                                          "numbers and their operators, which a Kotlin enum cannot write",
                                          d.id.sym.str(), name),
                              m.span.lo)});
      }
    }
    if (!m.init && !v) {
      // The member before was computed from more than numbers: the source gives this one no
      // value a Kotlin entry could take as its argument.
      stop(EmitError{placed(fmt::format("the enum member '{}.{}' has no value and follows a member whose value is "
                                        "computed at run time, which a Kotlin enum cannot write",
                                        d.id.sym.str(), name),
                            m.span.lo)});
    }
    if (written && !(std::trunc(*v) == *v && *v >= -2147483648.0 && *v <= 2147483647.0)) {
      stop(EmitError{placed(fmt::format("the enum member '{}.{}' has the value {}, which the Int base of a Kotlin enum "
                                        "cannot hold",
                                        d.id.sym.str(), name, *v),
                            m.span.lo)});
    }
    if (written) out.emplace(i, static_cast<int32_t>(*v));
    if (v) known[Atom(name)] = *v;
    next = v ? std::optional(*v + 1) : std::nullopt;
  }
  return out;
}

void KotlinEmitter::emit_enum_members(const TsEnumDecl& d, const EnumComputedValues& computed) {
  const List<TsEnumMember>& members = d.members;
  return emit_list(d.span, members.data(), members.size(), true, lf::EnumMembers,
                   [&](const TsEnumMember& m) -> void {
                     leading_comments(m.span.lo, false);
                     if (const auto* s = m.id.get_if<Str>()) emit_str_lit(*s);
                     else emit_ident(m.id.as<Ident>());
                     if (auto it = computed.find(static_cast<size_t>(&m - members.data())); it != computed.end()) {
                       punct("(");
                       w_.write_literal(fmt::format("{}", it->second), m.span);
                       punct(")");
                     } else if (m.init) {
                       punct("(");
                       emit_expr(**m.init);
                       // A member of a String-based enum printed before is an entry: its string
                       // is its value.
                       const auto* read = (*m.init)->get_if<MemberExpr>();
                       const auto* of = read ? read->obj->get_if<Ident>() : nullptr;
                       if (of && of->sym != d.id.sym && string_enums_.contains(of->sym)) punct(".value");
                       punct(")");
                     }
                     return trailing_comments(m.span.hi, true);
                   },
                   [](const TsEnumMember& m) { return m.span; });
}

}  // namespace zek::codegen::kotlin
