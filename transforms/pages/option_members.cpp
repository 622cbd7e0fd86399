/*
 * Builds what a component class takes from its options object: members, constructor statements and
 * member types. The options are walked into a record, the record is merged with mixins and global
 * options, and the merged record is then drained field by field. Several option families yield
 * both an instance member and a pair for a runtime map, so the loops add members at once and hold
 * the pairs until the `data` method and the static members are built. Watchers come from the
 * merged record, so they see member types that a mixin brought in, and they must be generated
 * before those types are handed to the result.
 */
#include "transforms/pages/option_members.h"

#include <string>

#include "ast/span.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/options_walker.h"
#include "transforms/pages/watch_calls.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// Gives `_zM([pair, pair])`: the pairs travel as one array argument, and an empty list still gives
// a call, `_zM([])`.
Box<Expr> zm_call(List<Opt<ExprOrSpread>> pairs) {
  List<ExprOrSpread> args;
  args.push_back(tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(pairs)})));
  return components::call_expr(components::name_expr("_zM"), std::move(args));
}

// Without `type` the property carries no annotation, so its type has to follow from `value`.
ClassMember static_member(std::string_view name, Box<Expr> value, std::optional<TsTypeAnn> type = std::nullopt) {
  ClassProp p = components::prop(name);
  p.is_static = true;
  p.value = std::move(value);
  if (type) p.type_ann = Box<TsTypeAnn>(std::move(*type));
  return ClassMember(std::move(p));
}

// Map<string, value>
TsTypeAnn string_map_ann(TsType value) {
  return toolkit::make_generic_type_ann(
      "Map", Box<TsTypeParamInstantiation>(toolkit::make_string_keyed_type_args(std::move(value))), SourceSpan());
}

// string[]
TsType string_array_type() {
  return TsType(TsArrayType{SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsStringKeyword}))});
}

// Empty maps with static lifetime: the pointers of a request may be null, and the references used
// in their place must stay valid through the walk and the merge.
const EmitsIdentMap kNoEmits;
const PropsIdentMap kNoProps;
const NamedMixins kNoMixins;

// The watchers of the watch objects, in order; a method entry only for a typed member.
List<Stmt> watch_stmts(const ComponentOptionParts& record, components::Refusals& refusals) {
  List<Stmt> out;
  for (const ObjectLit& object : record.watch_options)
    for (const ObjectLitItem& item : object.props) {
      auto e = keyed_entry(item, refusals);
      if (!e) continue;
      // An entry whose key has no text ends the whole collection, keeping the watchers gathered so
      // far; an item that gives no entry is merely skipped.
      if (!e->key) return out;
      const KeyValueProp* kv = e->kv;
      const MethodProp* method = e->method;
      const PropKey& key = e->prop_key();
      const std::string& name = *e->key;
      // The lookup runs on the merged types. For a name without a type, a key-value watcher is
      // generated with a null type, while a method watcher leaves `stmts` empty.
      auto type = record.member_types.find(Atom(name));
      const TsTypeAnn* member_type = type == record.member_types.end() ? nullptr : &type->second;
      List<Stmt> stmts;
      if (kv) {
        stmts = gen_watch_stmts(name, *kv->value, member_type, span_of(key), refusals);
      } else if (member_type) {
        // Wrapping the function as an expression lets `count(v) {}` take the same path as `count:
        // function (v) {}`.
        const Expr fn(FnExpr{std::nullopt, method->function});
        stmts = gen_watch_stmts(name, fn, member_type, span_of(key), refusals);
      }
      for (Stmt& s : stmts) out.push_back(std::move(s));
    }
  return out;
}

}  // namespace

List<ClassMember> methods_map_to_members(LinkedMap<MethodMembers> methods) {
  List<ClassMember> out;
  for (auto& [name, m] : methods) {
    if (m.link) out.push_back(std::move(*m.link));
    out.push_back(std::move(m.method));
  }
  return out;
}

ComponentOptionMembers build_component_option_members(const OptionMembersRequest& r, const ObjectLit& options,
                                                      components::Refusals& refusals) {
  const EmitsIdentMap& emits_idents = r.emits_idents ? *r.emits_idents : kNoEmits;
  const PropsIdentMap& props_idents = r.props_idents ? *r.props_idents : kNoProps;
  // The flag is false because these are the component's own options, where a `setup` entry is the
  // setup function.
  ComponentOptionParts walked = walk_component_options(r.kind, options, false, emits_idents, props_idents, refusals);
  ComponentOptionParts record;
  if (r.kind == ComponentKind::App) {
    // The App takes only the hook registrations of the global mixins; its own options are
    // merged like any component's.
    std::optional<ComponentOptionParts> parent;
    // Without global options `parent` stays unset and the merge receives null, so an App that
    // lists no mixins gets its walked record back unchanged. Because kNoMixins is passed, a name
    // in the App's own mixins is refused, while inline mixin objects still merge.
    if (r.global_options) {
      parent = ComponentOptionParts::empty();
      parent->hook_stmts = r.global_options->hook_stmts;
    }
    record = merge_with_global_options(r.kind, std::move(walked), kNoMixins, parent ? &*parent : nullptr, r.has_setup,
                                       refusals);
  } else {
    record = merge_with_global_options(r.kind, std::move(walked), r.named_mixins ? *r.named_mixins : kNoMixins,
                                       r.global_options, r.has_setup, refusals);
  }

  ComponentOptionMembers out;
  // When no merged record has set inheritAttrs, it counts as true.
  const bool inherit = record.inherit_attrs.value_or(true);

  List<Opt<ExprOrSpread>> inject_pairs;
  for (auto& [name, e] : record.inject) {
    out.members.push_back(std::move(e.member));
    inject_pairs.push_back(std::move(e.entry));
  }
  List<Opt<ExprOrSpread>> prop_pairs;
  List<Opt<ExprOrSpread>> cast_keys;
  for (auto& [name, d] : record.props) {
    out.members.push_back(std::move(d.member));
    prop_pairs.push_back(std::move(d.entry));
    if (d.cast_key) cast_keys.push_back(tk::arg(components::str_expr(d.cast_key->str())));
  }
  // Data and computed values share this list, data first, because the `data` method returns both
  // in one map.
  List<Opt<ExprOrSpread>> data_pairs;
  for (auto& [name, e] : record.data) {
    out.members.push_back(std::move(e.member));
    data_pairs.push_back(std::move(e.entry));
  }
  for (ClassMember& m : record.setup_members) out.members.push_back(std::move(m));
  for (auto& [name, e] : record.computed) {
    out.members.push_back(std::move(e.member));
    data_pairs.push_back(std::move(e.entry));
  }
  // Computed values alone are enough to need a `data` method; with neither statements nor pairs
  // none is added.
  if (!record.data_stmts.empty() || !data_pairs.empty()) {
    // The statements of the data function go ahead of the return, so they have run by the time the
    // map is built.
    List<Stmt> body = std::move(record.data_stmts);
    body.push_back(tk::return_stmt(SourceSpan(), zm_call(std::move(data_pairs))));
    Function fn = components::function(List<Param>(), components::block(std::move(body)));
    fn.decorators.push_back(make_suppress_decorator({"USELESS_CAST"}));
    fn.return_type = Box<TsTypeAnn>(toolkit::make_string_optional_any_map_type_ann());
    ClassMethod data = components::method("data", std::move(fn));
    data.is_override = true;
    out.members.push_back(ClassMember(std::move(data)));
  }
  List<Opt<ExprOrSpread>> emit_pairs;
  // For `emits: ["change"]` the record holds change with null, which becomes the pair ["change",
  // null].
  for (auto& [name, value] : record.emits) {
    List<Opt<ExprOrSpread>> pair;
    pair.push_back(tk::arg(components::str_expr(name.str())));
    pair.push_back(tk::arg(std::move(value)));
    emit_pairs.push_back(tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(pair)})));
  }
  List<Opt<ExprOrSpread>> component_elems;
  for (auto& [name, e] : record.components) component_elems.push_back(std::move(e));

  // The constructor runs provide calls, then hook registrations, then watchers. watch_stmts reads
  // record.member_types, so these lines must stay ahead of the move of that map below.
  for (Stmt& s : record.provide_stmts) out.init_stmts.push_back(std::move(s));
  for (Stmt& s : record.hook_stmts) out.init_stmts.push_back(std::move(s));
  for (Stmt& s : watch_stmts(record, refusals)) out.init_stmts.push_back(std::move(s));

  for (ClassMember& m : methods_map_to_members(std::move(record.methods))) out.members.push_back(std::move(m));

  out.members.push_back(static_member("inheritAttrs", tk::bool_expr({.span = SourceSpan(), .value = inherit})));
  // The value type is itself the string-keyed map type, so inject is a map of maps; emits below
  // uses that inner type directly.
  out.members.push_back(static_member("inject", zm_call(std::move(inject_pairs)),
                                      string_map_ann(*toolkit::make_string_optional_any_map_type_ann().type_ann)));
  out.members.push_back(static_member("emits", zm_call(std::move(emit_pairs)), toolkit::make_string_optional_any_map_type_ann()));
  List<ExprOrSpread> np_args;
  // Props get a second wrapper around the map: `_nP(_zM([...]))`.
  np_args.push_back(tk::arg(zm_call(std::move(prop_pairs))));
  out.members.push_back(static_member("props", components::call_expr(components::name_expr("_nP"), std::move(np_args))));
  // Must be read before cast_keys is moved into the array. An empty array literal has no element
  // to infer a type from, so that case is annotated string[]; with a key such as "size" in it the
  // annotation is left out.
  const bool no_cast_keys = cast_keys.empty();
  out.members.push_back(static_member(
      "propsNeedCastKeys", Box<Expr>(ArrayLit{SourceSpan(), std::move(cast_keys)}),
      no_cast_keys ? std::optional<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(string_array_type())}) : std::nullopt));
  out.members.push_back(static_member("components", zm_call(std::move(component_elems)),
                                      string_map_ann(components::type_ref("CreateVueComponent"))));
  out.member_types = std::move(record.member_types);
  return out;
}

}  // namespace zek::pages
