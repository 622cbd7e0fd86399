// Declarations other than class members: functions, variables, type aliases, enums and
// namespaces.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <fmt/format.h>

#include "ast/span.h"
#include "common/numbers.h"
#include "codegen/swift/emitter.h"
#include "utils/enum_values.h"
#include "utils/expr_predicates.h"

namespace zek::codegen::swift {

using namespace zek::ast;

bool is_ambient_decl(const Decl& d) {
  switch (d.kind()) {
    case DeclKind::Class: return d.as<ClassDecl>().declare;
    case DeclKind::Var: return d.as<Box<VarDecl>>()->declare;
    case DeclKind::TsEnum: return d.as<Box<TsEnumDecl>>()->declare;
    case DeclKind::TsModule: {
      const TsModuleDecl& m = *d.as<Box<TsModuleDecl>>();
      return m.declare || m.global;
    }
    default: return false;
  }
}

void SwiftEmitter::emit_decl(const Decl& d) {
  guard_depth(d);
  // What `declare` names exists elsewhere, where Swift finds it through the file's imports: a
  // declaration here would be another binding of the name (a global `var` without a value, an
  // empty class) hiding it.
  if (is_ambient_decl(d)) [[unlikely]] return leading_comments(span_of(d).lo, false);
  switch (d.kind()) {
    case DeclKind::Class: return emit_class_decl(d.as<ClassDecl>(), false);
    case DeclKind::Fn: return emit_fn_decl(d.as<FnDecl>());
    case DeclKind::Var: {
      const VarDecl& v = *d.as<Box<VarDecl>>();
      emit_var_decl(v);
      return mark(v.span.hi);
    }
    case DeclKind::TsInterface: return emit_ts_protocol(*d.as<Box<TsInterfaceDecl>>());
    case DeclKind::TsTypeAlias: return emit_type_alias(*d.as<Box<TsTypeAliasDecl>>());
    case DeclKind::TsEnum: return emit_enum(*d.as<Box<TsEnumDecl>>());
    case DeclKind::TsModule: return emit_ts_module(*d.as<Box<TsModuleDecl>>());
  }
}

void SwiftEmitter::emit_fn_decl(const FnDecl& fd) {
  const Function& f = *fd.function;
  // An overload signature or a declared function: Swift has no bodiless function.
  if (!f.body) return;
  leading_comments(f.span.lo, false);
  mark(f.span.lo);
  std::optional<Ident> access;
  std::vector<Ident> modifiers;
  for (const auto& dec : f.decorators) {
    if (auto kw = utils::as_keyword_call_ident(dec)) {
      if (is_swift_access_level(kw->sym.str())) access = std::move(*kw);
      else modifiers.push_back(std::move(*kw));
      continue;
    }
    if (is_swift_marker_decorator(dec)) continue;
    emit_decorator(dec);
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
  keyword("func");
  if (f.is_generator) {
    punct("*");
    opt_space();
  } else {
    space();
  }
  emit_name(fd.ident);
  return emit_fn_signature(f);
}

namespace {

// An optional boolean type prints as Bool; a variable of it that starts as null (or undefined)
// is Swift's optional Bool, as a class property is.
bool starts_as_nil_bool(const VarDeclarator& d, const BindingIdent& name) {
  const auto* o = name.type_ann ? (*name.type_ann)->type_ann->get_if<TsOptionalType>() : nullptr;
  const auto* k = o ? o->type_ann->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsBooleanKeyword && d.init && is_absent_value(**d.init);
}

}  // namespace

// An ambient variable is declared elsewhere: a Swift declaration of it here would have no
// value, which Swift refuses (a declared function, which has no body, is not written either).
void SwiftEmitter::emit_var_decl(const VarDecl& v) {
  if (v.declare) [[unlikely]] return leading_comments(v.span.lo, false);
  leading_comments(v.span.lo, false);
  mark(v.span.lo);
  for (size_t i = 0; i < v.decls.size(); ++i) {
    const VarDeclarator& d = v.decls[i];
    emit_plugin_public();
    // Every binding is a `var`, whatever its keyword in the source.
    keyword("var");
    space();
    const auto* name = d.name.get_if<BindingIdent>();
    if (!name) refuse_destructuring(d.name);
    leading_comments(d.span.lo, false);
    mark(d.span.lo);
    if (name && !config_.is_pure_swift && starts_as_nil_bool(d, *name)) {
      emit_binding_ident(*name);
      punct("?");
    } else if (name && !name->type_ann && d.init && is_absent_value(**d.init)) [[unlikely]] {
      // Swift gives `nil` no type of its own.
      emit_binding_ident(*name);
      punct(": Any?");
    } else if (name && !comments_) {
      emit_binding_ident(*name);
    } else {
      emit_pat(d.name);
    }
    if (d.init) {
      opt_space();
      punct("=");
      opt_space();
      FlagScope init(in_initializer, true);
      emit_expr(**d.init);
    }
    if (i + 1 < v.decls.size()) line();
  }
}

void SwiftEmitter::emit_type_alias(const TsTypeAliasDecl& d) {
  leading_comments(d.span.lo, false);
  emit_plugin_public();
  keyword("typealias");
  space();
  emit_name(d.id);
  if (d.type_params) emit_ts_type_param_decl(**d.type_params);
  opt_space();
  punct("=");
  opt_space();
  return emit_ts_type(*d.type_ann);
}

namespace {

enum class EnumValue : uint8_t { Number, String, Other };

// A member without a value counts on from the one before it: a number.
EnumValue enum_value_of(const TsEnumMember& m) {
  if (!m.init) return EnumValue::Number;
  const Expr& e = **m.init;
  if (const auto* l = e.get_if<Lit>(); l && l->is<Str>()) return EnumValue::String;
  if (utils::is_number_expr(e)) return EnumValue::Number;
  return EnumValue::Other;
}

// A value Swift takes as a raw value as it stands: a literal, or a number literal negated.
bool is_raw_value_literal(const Expr& e) {
  if (e.is<Lit>() || e.is<Tpl>()) return true;
  const auto* u = e.get_if<UnaryExpr>();
  const auto* l = u && u->op == UnaryOperator::Minus ? u->arg->get_if<Lit>() : nullptr;
  return l && l->is<Number>();
}

// The number a member's value stands for where it is a constant of numbers, of the enum's
// members before it (by name, or through the enum's name) and of the operators a constant
// enum value may use, computed as the source computes it; none otherwise.
std::optional<double> enum_constant(const Expr& e, const TsEnumDecl& d, const absl::flat_hash_map<Atom, double>& before) {
  return utils::EnumConstValue{.d = d, .known = before, .powers = true}.of(e);
}

// The values of the members Swift cannot take as written (one for each member, none where the
// written value stands): a constant computed from numbers becomes its number; any other is
// refused at its place by `refuse`. `numbers` gets every member's number, where it has one.
template <typename Refuse>
std::vector<std::optional<double>> computed_enum_values(const TsEnumDecl& d, Refuse&& refuse,
                                                        std::vector<std::optional<double>>& numbers) {
  std::vector<std::optional<double>> out(d.members.size());
  numbers.assign(d.members.size(), std::nullopt);
  absl::flat_hash_map<Atom, double> before;
  std::optional<double> last;
  for (size_t i = 0; i < d.members.size(); ++i) {
    const TsEnumMember& m = d.members[i];
    std::optional<double> value;
    if (!m.init) {
      value = last ? *last + 1 : (i == 0 ? std::optional(0.0) : std::nullopt);
    } else if (is_raw_value_literal(**m.init)) {
      value = enum_constant(**m.init, d, before);
    } else {
      value = enum_constant(**m.init, d, before);
      if (!value || !std::isfinite(*value)) refuse(m, **m.init);
      out[i] = value;
    }
    last = value;
    numbers[i] = value;
    if (value && m.id.is<Ident>()) before.insert_or_assign(m.id.as<Ident>().sym, *value);
    else if (value) before.insert_or_assign(m.id.as<Str>().value, *value);
  }
  return out;
}

std::string_view member_name(const TsEnumMember& m) {
  return m.id.is<Str>() ? m.id.as<Str>().value.str() : m.id.as<Ident>().sym.str();
}

}  // namespace

void SwiftEmitter::emit_enum(const TsEnumDecl& d) {
  // A Swift raw value is a literal: a value computed from constants is written as the number
  // it comes to.
  std::vector<std::optional<double>> numbers;
  std::vector<std::optional<double>> computed =
      computed_enum_values(d, [&](const TsEnumMember& m, const Expr& value) {
        refuse(fmt::format("the enum member {}, whose value is neither a literal nor a constant number, cannot be "
                           "written as Swift: a Swift raw value is a literal",
                           member_name(m)),
               span_of(value).lo);
      }, numbers);
  if (std::ranges::none_of(computed, [](const std::optional<double>& v) { return v.has_value(); })) computed.clear();
  // Swift gives a raw value to one case alone (two declarations of the enum merged, each counting
  // from its own start, may have given it to two).
  {
    absl::flat_hash_map<double, size_t> number_at;
    absl::flat_hash_map<std::string_view, size_t> string_at;
    for (size_t i = 0; i < d.members.size(); ++i) {
      const TsEnumMember& m = d.members[i];
      const auto* lit = m.init ? (*m.init)->get_if<Lit>() : nullptr;
      const Str* str = lit ? lit->get_if<Str>() : nullptr;
      std::optional<size_t> first;
      if (numbers[i]) {
        auto [it, added] = number_at.try_emplace(*numbers[i] == 0 ? 0.0 : *numbers[i], i);
        if (!added) first = it->second;
      } else if (str) {
        auto [it, added] = string_at.try_emplace(str->value.str(), i);
        if (!added) first = it->second;
      }
      if (first)
        refuse(fmt::format("the enum members {} and {} of {} have one value, which cannot be written as Swift: a Swift "
                           "raw value names one case",
                           member_name(d.members[*first]), member_name(m), d.id.sym.str()),
               m.span.lo);
    }
  }
  const auto value_of = [&](size_t i) {
    return i < computed.size() && computed[i] ? EnumValue::Number : enum_value_of(d.members[i]);
  };
  // A Swift enum has one raw type: an enum whose members mix numbers and strings has none.
  const TsEnumMember* first_number = nullptr;
  const TsEnumMember* first_string = nullptr;
  for (size_t i = 0; i < d.members.size(); ++i) {
    const TsEnumMember& m = d.members[i];
    const EnumValue v = value_of(i);
    if (v == EnumValue::Number && !first_number) first_number = &m;
    if (v == EnumValue::String && !first_string) first_string = &m;
  }
  if (first_number && first_string) {
    refuse(fmt::format("the enum {} mixes number and string values (members {} and {}); a Swift enum has one raw "
                       "type",
                       d.id.sym.str(), member_name(*first_number), member_name(*first_string)),
           d.span.lo);
  }
  leading_comments(d.span.lo, false);
  keyword("enum");
  space();
  emit_name(d.id);
  opt_space();
  // The raw type follows the first member.
  bool int_raw = true;
  if (!d.members.empty() && d.members[0].init) int_raw = value_of(0) == EnumValue::Number;
  punct(int_raw ? ": ZEKEnumInt" : ": ZEKEnumString");
  opt_space();
  punct("{");
  emit_enum_members(d.span, d.members, computed);
  return punct("}");
}

void SwiftEmitter::emit_enum_members(SourceSpan parent, const List<TsEnumMember>& members,
                                     const std::vector<std::optional<double>>& computed) {
  const TsEnumMember* first = members.data();
  return emit_list(parent, members.data(), members.size(), true, lf::MultiLineIndented,
                   [&](const TsEnumMember& m) {
                     leading_comments(m.span.lo, false);
                     keyword("case");
                     space();
                     if (const auto* s = m.id.get_if<Str>()) emit_str_lit(*s);
                     else emit_ident(m.id.as<Ident>());
                     if (m.init) {
                       opt_space();
                       punct("=");
                       opt_space();
                       const size_t at = static_cast<size_t>(&m - first);
                       if (at < computed.size() && computed[at]) {
                         const SourceSpan span = span_of(**m.init);
                         leading_comments(span.lo, false);
                         w_.write_literal(number_display(*computed[at]), span);
                       } else {
                         emit_expr(**m.init);
                       }
                     }
                   },
                   [](const TsEnumMember& m) { return m.span; });
}

void SwiftEmitter::emit_ts_module(const TsModuleDecl& d) {
  leading_comments(d.span.lo, false);
  keyword("module");
  space();
  if (const auto* s = d.id.get_if<Str>()) emit_str_lit(*s);
  else emit_ident(d.id.as<Ident>());
  opt_space();
  if (d.body) emit_ts_namespace_body(*d.body);
}

}  // namespace zek::codegen::swift
