/*
 * Builds the class property and the runtime map entry for each computed value, both from the
 * getter's declared return type. collect_computed walks the option and hands each entry to
 * build_computed_member, which asks computed_getter for the type and the wrapped call. The type
 * lands in three places: the property, the type argument of `computed` and the shared member_types
 * map. An entry whose getter declares no type yields no member and is refused.
 */
#include "transforms/pages/computed_members.h"

#include "ast/span.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// The declared type is copied twice, once for the class property and once as the type argument, so
// the annotation in the source stays untouched.
std::optional<ComputedGetter> typed_getter(const Opt<Box<TsTypeAnn>>& return_type, const Expr& value) {
  if (!return_type) return std::nullopt;
  return ComputedGetter{**return_type, make_computed_call(value, *(*return_type)->type_ann)};
}

}  // namespace

Box<Expr> make_computed_call(const Expr& value, TsType type) {
  Box<Expr> arg = Box<Expr>(value);
  if (value.is<ObjectLit>())
    arg = Box<Expr>(TsAsExpr{SourceSpan(), false, std::move(arg), Box<TsType>(components::type_ref("WritableComputedOptions"))});
  Ident callee = components::name_ident("computed");
  // The generated callee takes the span of the user's value, which ties the call to the place it
  // came from.
  callee.span = span_of(value);
  List<Box<TsType>> type_args;
  type_args.push_back(Box<TsType>(std::move(type)));
  List<ExprOrSpread> args;
  args.push_back(tk::arg(std::move(arg)));
  return Box<Expr>(CallExpr{SourceSpan(), CallTarget(Box<Expr>(std::move(callee))), std::move(args),
                            Box<TsTypeParamInstantiation>(TsTypeParamInstantiation{SourceSpan(), std::move(type_args)})});
}

// `{ get(): number { ... }, set(v) { ... } }` gives the type number and passes the whole object to
// computed<number>. `{ get: (): number => 1 }` recurses into the arrow and gives
// computed<number>(() => 1).
std::optional<ComputedGetter> computed_getter(const Expr& value, components::Refusals& refusals) {
  if (const auto* fn = value.get_if<FnExpr>()) return typed_getter(fn->function->return_type, value);
  if (const auto* arrow = value.get_if<ArrowExpr>()) return typed_getter(arrow->return_type, value);
  const auto* object = value.get_if<ObjectLit>();
  if (!object) return std::nullopt;
  for (const ObjectLitItem& item : object->props) {
    auto e = keyed_entry(item, refusals);
    if (!e) continue;
    // A key without text ends the search for the whole object, even if a `get` follows.
    if (!e->key) return std::nullopt;
    if (*e->key != "get") continue;
    // A getter written as a value stands alone; a get method takes the whole object along.
    auto found = e->kv ? computed_getter(*e->kv->value, refusals) : typed_getter(e->method->function->return_type, value);
    // A `get` without a declared type doesn't end the search, so a later one can still supply it.
    if (found) return found;
  }
  return std::nullopt;
}

std::optional<OptionMemberEntry> build_computed_member(const Atom& name, const Expr& value,
                                                       std::unordered_map<Atom, TsTypeAnn>& member_types,
                                                       SourceSpan key_span, components::Refusals& refusals) {
  auto getter = computed_getter(value, refusals);
  if (!getter) return std::nullopt;
  // The map gets its copy here, before the type is moved into the property below.
  member_types.insert_or_assign(name, getter->type_ann);

  Ident key = components::name_ident(name.str());
  key.span = key_span;
  ClassProp member = components::prop(PropKey(key));
  member.span = key_span;
  member.type_ann = Box<TsTypeAnn>(std::move(getter->type_ann));
  member.decorators.push_back(utils::by_decorator("$data"));

  List<Opt<ExprOrSpread>> entry;
  entry.push_back(tk::arg(tk::str_expr({.span = key_span, .value = name})));
  entry.push_back(tk::arg(std::move(getter->value)));
  return OptionMemberEntry{ClassMember(std::move(member)), tk::arg(Box<Expr>(ArrayLit{key_span, std::move(entry)}))};
}

LinkedMap<OptionMemberEntry> collect_computed(const ObjectLit& computed, std::unordered_map<Atom, TsTypeAnn>& member_types,
                                              components::Refusals& refusals) {
  LinkedMap<OptionMemberEntry> out;
  for (const ObjectLitItem& item : computed.props) {
    auto e = keyed_entry(item, refusals);
    if (!e || !e->key) continue;
    const Atom name(*e->key);
    const SourceSpan key_span = span_of(e->prop_key());
    std::optional<OptionMemberEntry> built;
    if (e->kv) {
      built = build_computed_member(name, *e->kv->value, member_types, key_span, refusals);
    } else {
      // A method is wrapped as a function expression, so `total(): number { ... }` takes the same
      // path as `total: function(): number { ... }`.
      const Expr fn(FnExpr{std::nullopt, e->method->function});
      built = build_computed_member(name, fn, member_types, key_span, refusals);
    }
    if (built) out.insert(name, std::move(*built));
    // The member needs a type, which only the getter's declared return type gives.
    else
      refusals.add("the computed '" + *e->key + "' has no getter with a return type: write it as " + *e->key +
                       "(): T { ... }",
                   utils::object_entry_span(item));
  }
  return out;
}

}  // namespace zek::pages
