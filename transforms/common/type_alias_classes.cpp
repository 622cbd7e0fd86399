/*
 * Replaces type aliases of object types with class declarations. The generator visits items and
 * declarations, while type_alias_class decides and builds: members_become_fields accepts or
 * rejects the member list as a whole, then property_field and method_field turn the members into
 * fields. A source-position member is taken out of the list and becomes a decorator or a method,
 * depending on the target. When no class results, the node is left as it was and the walk goes on
 * below it.
 */
#include "transforms/common/type_alias_classes.h"

#include <string_view>

#include "transforms/common/source_positions.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"

namespace zek::transforms {

using namespace zek::ast;
namespace tk = zek::toolkit;

namespace {

constexpr std::string_view kSerializedNamePrefix = "SerializedName_";

const Ident* plain_key(const Box<Expr>& key, bool computed) {
  return computed ? nullptr : key->get_if<Ident>();
}

// The gate for property_field and method_field: both dereference plain_key without a test, so a
// member kind let through here needs an identifier key and a branch in type_alias_class.
bool can_be_field(const TsInterfaceMember& m) {
  if (const auto* p = m.get_if<TsPropertySignature>()) return plain_key(p->key, p->computed) && p->params.empty();
  if (const auto* s = m.get_if<TsMethodSignature>()) return plain_key(s->key, s->computed) != nullptr;
  return false;
}

Box<TsTypeAnn> type_ann(SourceSpan span, TsType t) { return Box<TsTypeAnn>(TsTypeAnn{span, Box<TsType>(std::move(t))}); }

ClassProp field(SourceSpan span, Ident key, Box<TsTypeAnn> type, bool optional, bool readonly) {
  // An optional field is marked on its name as well, as the parser marks a declared one.
  key.optional = optional;
  return ClassProp{.span = span,
                   .key = PropKey(std::move(key)),
                   .value = std::nullopt,
                   .type_ann = std::move(type),
                   .is_static = false,
                   .decorators = {},
                   .accessibility = std::nullopt,
                   .is_abstract = false,
                   .is_optional = optional,
                   .is_override = false,
                   .readonly = readonly,
                   .declare = false,
                   .definite = false,
                   .getter = std::nullopt,
                   .setter = std::nullopt};
}

ClassProp property_field(const TsPropertySignature& p) {
  Box<TsTypeAnn> type = p.type_ann ? *p.type_ann : type_ann(p.span, TsType(TsKeywordType{p.span, TsKeywordKind::TsAnyKeyword}));
  ClassProp f = field(p.span, *plain_key(p.key, false), std::move(type), p.optional, p.readonly);
  // A member given an initial value by an earlier pass keeps it as the field's default.
  f.value = p.init;
  if (p.type_params) {
    for (const auto& tp : (*p.type_params)->params) {
      std::string_view name = tp.name.sym.str();
      if (!name.starts_with(kSerializedNamePrefix)) continue;
      // SerializedName_user_id gives SerializedName("user_id"): the 15 characters of the prefix
      // are cut off and the rest is kept, underscores included. Type parameters without the prefix
      // leave no trace on the field.
      f.decorators.push_back(tk::make_call_with_str_arg("SerializedName", name.substr(kSerializedNamePrefix.size())));
    }
  }
  return f;
}

// Turns load(id: string): number into a field load of type (id: string) => number. A missing
// result type means void here, unlike the any that property_field fills in.
ClassProp method_field(const TsMethodSignature& s) {
  Box<TsTypeAnn> result = s.type_ann ? *s.type_ann
                                     : type_ann(s.span, TsType(TsKeywordType{s.span, TsKeywordKind::TsVoidKeyword}));
  TsType fn(TsFnOrConstructorType(TsFnType{s.span, s.params, s.type_params, std::move(result)}));
  return field(s.span, *plain_key(s.key, false), type_ann(s.span, std::move(fn)), s.optional, s.readonly);
}

}  // namespace

bool members_become_fields(const List<TsInterfaceMember>& members) {
  for (const auto& m : members)
    if (!can_be_field(m)) return false;
  return true;
}

std::optional<ClassDecl> type_alias_class(const TsTypeAliasDecl& alias, TargetLanguage target) {
  const auto* lit = alias.type_ann->get_if<TsTypeLit>();
  // One unsuitable member rejects the whole alias, so no member is dropped unnoticed. An empty
  // object type passes and gives a class without fields.
  if (!lit || !members_become_fields(lit->members)) return std::nullopt;
  Class c{};
  c.span = alias.span;
  c.decorators.push_back(Decorator{alias.span, tk::ident_expr({.span = alias.span, .name = Atom("struct")})});
  c.type_params = alias.type_params;
  c.body.reserve(lit->members.size());
  std::optional<Box<Expr>> position;
  for (const auto& m : lit->members) {
    if (!position) {
      // The first member that yields a position call is consumed here and gets no field; once
      // position is set, later members are not tested.
      if ((position = alias_position_call(m))) continue;
    }
    // The check at the top leaves just two kinds of member, so the else branch can rely on a
    // method signature.
    if (const auto* p = m.get_if<TsPropertySignature>()) c.body.emplace_back(property_field(*p));
    else c.body.emplace_back(method_field(m.as<TsMethodSignature>()));
  }
  if (position) {
    // Kotlin carries the position as a second decorator, after struct; otherwise it is a method
    // placed before the fields. The interface is added either way.
    if (target == TargetLanguage::Kotlin)
      c.decorators.push_back(Decorator{SourceSpan(), std::move(*position)});
    else
      c.body.insert(c.body.begin(), position_method(std::move(*position), target));
    c.implements.push_back(source_map_interface());
  }
  return ClassDecl{alias.id, alias.declare, Box<Class>(std::move(c))};
}

// Handles the exported form at item level, because the export wrapper has to be replaced together
// with the alias; enter_decl can swap only the declaration itself.
visit::Flow TypeAliasClassGenerator::enter_module_item(ModuleItem& n) {
  auto* md = n.get_if<ModuleDecl>();
  auto* ed = md ? md->get_if<ExportDecl>() : nullptr;
  const auto* alias = ed ? ed->decl.get_if<Box<TsTypeAliasDecl>>() : nullptr;
  if (alias) {
    if (auto made = type_alias_class(**alias, target_)) {
      // The class is built in full before this assignment, which destroys the alias it was read
      // from.
      n = ModuleItem(Stmt(Decl(std::move(*made))));
      return visit::Flow::Skip;
    }
  }
  return visit::Flow::Descend;
}

visit::Flow TypeAliasClassGenerator::enter_decl(Decl& n) {
  if (const auto* alias = n.get_if<Box<TsTypeAliasDecl>>()) {
    if (auto made = type_alias_class(**alias, target_)) {
      n = Decl(std::move(*made));
      return visit::Flow::Skip;
    }
  }
  return visit::Flow::Descend;
}

void generate_type_alias_classes(List<ModuleItem>& items, TargetLanguage target) {
  TypeAliasClassGenerator pass(target);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
