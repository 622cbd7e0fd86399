/*
 * Turns the entries of an options object into a ComponentOptionsRecord in one pass, then finishes
 * whichever of the render and setup functions it found. Literal spreads are flattened first, so
 * the pass walks one flat list: a later entry replaces an earlier one in the single-valued fields,
 * while class members and module items pile up. The functions are copied into the record and
 * rewritten there. The caller's entries change too: they stay flattened, the cloud mixin is
 * renamed inside them, and for Kotlin the setup they keep loses the enums hoisted from its copy.
 */
#include "transforms/pages/component_options.h"

#include <algorithm>

#include "utils/prop_names.h"
#include "ast/span.h"
#include "transforms/common/param_shapes.h"
#include "transforms/common/type_queries.h"
#include "transforms/components/registration.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/generated_code.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/render_props.h"
#include "transforms/pages/setup_links.h"
#include "transforms/pages/slot_data.h"
#include "transforms/toolkit/build.h"
#include "utils/case_and_path.h"
#include "utils/expr_predicates.h"

namespace zek::pages {

using namespace zek::ast;
using components::Refusals;

namespace {

// The value is taken over by the new member, so callers pass a copy of the entry's value and the
// options object stays whole.
ClassMember static_prop(std::string_view name, Box<Expr> value) {
  ClassProp p = components::prop(name);
  p.value = std::move(value);
  p.is_static = true;
  return ClassMember(std::move(p));
}

// Gives a copy, so later rewriting leaves the options object's own function alone. An arrow is
// converted to a Function first, which lets the rest of the reading handle one shape. Any other
// value gives nothing, and the caller then keeps the function it read before, if there was one.
std::optional<Function> function_of(const Expr& value) {
  if (const auto* f = value.get_if<FnExpr>()) return *f->function;
  if (const auto* a = value.get_if<ArrowExpr>()) return transforms::arrow_to_function(*a);
  return std::nullopt;
}

// The match is exact. "app" and "app-shared" fall together, and unknown text gives None, which is
// also the record's default. A later styleIsolation string with unknown text therefore resets an
// earlier setting.
StyleIsolation isolation_of(std::string_view text) {
  if (text == "isolated") return StyleIsolation::Isolated;
  if (text == "app" || text == "app-shared") return StyleIsolation::App;
  if (text == "app-and-page") return StyleIsolation::AppAndPage;
  return StyleIsolation::None;
}

// kivCloud.mixinDatacom -> kivCloudMixinDatacom
void rename_cloud_mixin(ArrayLit& mixins) {
  for (auto& elem : mixins.elems) {
    // An array literal can have holes, as in `[, a]`, which are empty here and must be passed over
    // before the element is read.
    if (!elem) continue;
    const auto* m = elem->expr->get_if<MemberExpr>();
    const auto* obj = m ? m->obj->get_if<Ident>() : nullptr;
    const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
    if (obj && prop && obj->sym.str() == "kivCloud" && prop->sym.str() == "mixinDatacom") {
      // The name keeps the place of what it stands for (and the empty hygiene context).
      Ident name = components::name_ident("kivCloudMixinDatacom");
      name.span = SourceSpan(m->span.lo, m->span.hi);
      elem->expr = Box<Expr>(std::move(name));
    }
  }
}

// The App's global data: class <prefix>GlobalData { ...entries } and the property
// `get globalData(): <prefix>GlobalData { return getApp().globalData; }`.
void global_data(const ObjectLit& object, const std::optional<std::string>& prefix, ComponentOptionsRecord& r,
                 Refusals& refusals) {
  // With the prefix "Shop" the class is ShopGlobalData, without one GlobalData. The same string
  // names the class and types the accessor below, so the two can't drift apart.
  const std::string name = prefix ? *prefix + "GlobalData" : "GlobalData";
  Class cls = components::class_shape();
  for (const ObjectLitItem& item : object.props) {
    const auto* prop = item.get_if<Box<Prop>>();
    if (!prop) {
      // A refused entry doesn't end the reading. The remaining entries still become members, so
      // one run reports each entry that can't be turned into one.
      refuse_spread(*item.as<SpreadElement>().expr, "the globalData option", refusals);
      continue;
    }
    const Prop& p = **prop;
    if (const auto* kv = p.get_if<KeyValueProp>()) {
      ClassProp field = components::prop(kv->key);
      field.value = kv->value;
      // Only a value whose number type can be inferred gets an annotation. Other fields go out
      // with their value and no written type.
      if (auto type = utils::infer_number_type_ann(*kv->value)) field.type_ann = Box<TsTypeAnn>(std::move(*type));
      cls.body.push_back(ClassMember(std::move(field)));
    } else if (const auto* m = p.get_if<MethodProp>()) {
      cls.body.push_back(ClassMember(components::method(m->key, *m->function)));
    } else if (p.is<Ident>()) {
      refusals.add("not implemented: prop shorthand: " + utils::describe_object_entry(item), span_of(p));
    } else if (p.is<AssignProp>()) {
      refusals.add("not implemented: prop assign: " + utils::describe_object_entry(item), span_of(p));
    } else if (p.is<GetterProp>()) {
      refusals.add("not implemented: prop getter: " + utils::describe_object_entry(item), span_of(p));
    } else if (p.is<SetterProp>()) {
      refusals.add("not implemented: prop setter: " + utils::describe_object_entry(item), span_of(p));
    } else if (p.is<GetterAndSetterProp>()) {
      refusals.add("not implemented: prop getter and setter: " + utils::describe_object_entry(item), span_of(p));
    }
  }
  ClassProp accessor = components::prop("globalData");
  accessor.type_ann = components::type_ann(components::type_ref(name));
  List<Stmt> body;
  // The getter holds no copy of the data: it asks getApp() at each read.
  body.push_back(tk::return_stmt(
      SourceSpan(), components::member_expr(components::call_expr(components::name_expr("getApp"), {}), "globalData")));
  accessor.getter = components::method("get", components::function(List<Param>(), components::block(std::move(body))),
                                       MethodKind::Getter);
  give_getter_property_type(accessor);
  r.class_members.push_back(ClassMember(std::move(accessor)));
  // The class goes to the module items and the accessor to the class members, because the property
  // refers to the class by name and the declaration has to stand at module level.
  r.module_items.push_back(components::decl_item(Decl(components::class_decl(components::name_ident(name), std::move(cls)))));
}

// A component's root element: `static registerComponent() { <register element> }`.
void root_element(const ObjectLit& object, SourceSpan span, TargetLanguage target, ComponentOptionsRecord& r,
                  Refusals& refusals) {
  // Unset means the key was absent or its value had the wrong form: the name must be a string
  // literal, the two classes must be identifiers. When a key is repeated, the last usable value
  // counts.
  std::optional<std::string> element_name, element_class, component_class;
  for (const ObjectLitItem& item : object.props) {
    const auto* prop = item.get_if<Box<Prop>>();
    const auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
    if (!kv) continue;
    auto key = components::key_text_or_refuse(kv->key, span_of(**prop), refusals);
    if (!key) continue;
    const auto* lit = kv->value->get_if<Lit>();
    const auto* str = lit ? lit->get_if<Str>() : nullptr;
    const auto* id = kv->value->get_if<Ident>();
    if (*key == "name" && str) element_name = std::string(str->value.str());
    else if (*key == "class" && id) element_class = std::string(id->sym.str());
    else if (*key == "component" && id) component_class = std::string(id->sym.str());
  }
  // A registration needs both the element's name and its class. With either one unset nothing is
  // added, root_element stays empty and no refusal is recorded.
  if (!element_name || !element_class) return;
  // The base class is looked up only when the options name none, so the target check applies to
  // that case alone. An explicit `component` goes through for any target.
  if (!component_class) {
    if (target != TargetLanguage::Kotlin && target != TargetLanguage::Swift) {
      refusals.add("not implemented: target language not supported", span);
      return;
    }
    component_class = transforms::component_base_class_name(target, std::nullopt);
  }
  List<Stmt> body;
  // The statement reads all three strings, so it is built before two of them are moved into
  // root_element at the end.
  body.push_back(components::make_component_register_stmt(
      *element_name, "io.tarvex.kivapp.ui.component." + *component_class, *element_class));
  ClassMethod register_method =
      components::method("registerComponent", components::function(List<Param>(), components::block(std::move(body))));
  register_method.is_static = true;
  r.class_members.push_back(ClassMember(std::move(register_method)));
  r.root_element.emplace(std::move(*component_class), std::move(*element_class));
}

// Enum declarations at the top of the statements move out, in order.
void hoist_enum_decls(List<TsEnumDecl>& out, List<Stmt>& stmts) {
  // The predicate moves the enum out and returns true for just that statement, so what gets erased
  // is an emptied shell. Only direct statements are looked at: an enum nested in a block or an
  // inner function stays where it is.
  std::erase_if(stmts, [&out](Stmt& s) {
    auto* decl = s.get_if<Decl>();
    auto* e = decl ? decl->get_if<Box<TsEnumDecl>>() : nullptr;
    if (!e) return false;
    out.push_back(std::move(**e));
    return true;
  });
}

// The body statements of the setup function the options entries hold (the last entry wins,
// as when the entries are read); none for a setup without a block body.
List<Stmt>* setup_entry_stmts(List<ObjectLitItem>& entries) {
  // The result points into `entries`, so the caller can edit the kept setup in place. It holds
  // only as long as the entries themselves aren't changed.
  List<Stmt>* out = nullptr;
  for (ObjectLitItem& item : entries) {
    auto* prop = item.get_if<Box<Prop>>();
    if (!prop) continue;
    if (auto* m = (*prop)->get_if<MethodProp>()) {
      const auto* key = m->key.get_if<Ident>();
      if (key && key->sym.str() == "setup") out = m->function->body ? &m->function->body->stmts : nullptr;
      continue;
    }
    auto* kv = (*prop)->get_if<KeyValueProp>();
    const auto* key = kv ? kv->key.get_if<Ident>() : nullptr;
    const auto* str = kv ? kv->key.get_if<Str>() : nullptr;
    // These are the keys the options reader accepts as well: a method counts by its identifier
    // key, a key with a value by identifier or string. The two must agree, or the enums would be
    // cut from another function than the one that was read.
    if (!kv || !((key && key->sym.str() == "setup") || (str && str->value.str() == "setup"))) continue;
    if (auto* f = kv->value->get_if<FnExpr>()) out = f->function->body ? &f->function->body->stmts : nullptr;
    else if (auto* a = kv->value->get_if<ArrowExpr>(); a && a->body->is<BlockStmt>()) out = &a->body->as<BlockStmt>().stmts;
  }
  return out;
}

// Only the last statement decides: `return () => h("view")` at the end gives true, while an arrow
// returned earlier or inside an `if` doesn't count.
bool returns_arrow(const List<Stmt>& stmts) {
  const auto* r = stmts.empty() ? nullptr : stmts.back().get_if<ReturnStmt>();
  return r && r->arg && (*r->arg)->is<ArrowExpr>();
}

// The options with each spread of a literal object replaced by its entries (in turn), so that they
// are read like the others; a spread of any other value stays, for the bundle to refuse where it
// reads the options. A literal with an accessor stays too: its spread holds the getter's value.
void flatten_literal_spreads(List<ObjectLitItem>& entries) {
  auto is_literal_spread = [](const ObjectLitItem& item) {
    const auto* spread = item.get_if<SpreadElement>();
    const auto* object = spread ? spread->expr->get_if<ObjectLit>() : nullptr;
    return object && std::ranges::none_of(object->props, [](const ObjectLitItem& inner) {
             const auto* p = inner.get_if<Box<Prop>>();
             return p && ((*p)->is<GetterProp>() || (*p)->is<SetterProp>() || (*p)->is<GetterAndSetterProp>());
           });
  };
  // Each pass opens one level of nesting: `...{ a: 1, ...{ b: 2 } }` becomes `a: 1, ...{ b: 2 }`
  // and then `a: 1, b: 2`. Entries keep their place, so a later key still overrides an earlier
  // one. A literal with an accessor never matches, so it can't keep the loop running.
  while (std::ranges::any_of(entries, is_literal_spread)) {
    List<ObjectLitItem> flat;
    for (ObjectLitItem& item : entries) {
      if (!is_literal_spread(item)) {
        flat.push_back(std::move(item));
        continue;
      }
      for (ObjectLitItem& inner : item.as<SpreadElement>().expr->as<ObjectLit>().props) flat.push_back(std::move(inner));
    }
    entries = std::move(flat);
  }
}

}  // namespace

// One element that is no string literal discards the whole list rather than shortening it. An
// empty array gives an empty list, which is not the same as nothing. `["my-class"]` gives myClass.
std::optional<std::vector<Atom>> collect_external_classes(const Expr& value) {
  const auto* array = value.get_if<ArrayLit>();
  if (!array) return std::nullopt;
  std::vector<Atom> out;
  for (const auto& elem : array->elems) {
    if (!elem) continue;
    const auto* lit = elem->expr->get_if<Lit>();
    const auto* str = lit ? lit->get_if<Str>() : nullptr;
    if (!str) return std::nullopt;
    out.emplace_back(utils::kebab_to_camel_case(str->value.str()));
  }
  return out;
}

ComponentOptionsRecord read_component_options(const OptionsRequest& request, List<ObjectLitItem>& entries,
                                              Refusals& refusals) {
  flatten_literal_spreads(entries);
  ComponentOptionsRecord r;
  for (ObjectLitItem& item : entries) {
    auto* prop = item.get_if<Box<Prop>>();
    if (!prop) continue;
    Prop& p = **prop;
    // In method form only `render` and `setup` matter here, and other methods are passed over
    // without a refusal.
    if (const auto* m = p.get_if<MethodProp>()) {
      const auto* key = m->key.get_if<Ident>();
      if (key && key->sym.str() == "render") r.render_fn = *m->function;
      else if (key && key->sym.str() == "setup") r.setup_fn = *m->function;
      continue;
    }
    auto* kv = p.get_if<KeyValueProp>();
    if (!kv) continue;
    auto key = components::key_text_or_refuse(kv->key, span_of(p), refusals);
    if (!key) continue;
    Expr& value = *kv->value;
    const auto* lit = value.get_if<Lit>();
    const auto* str = lit ? lit->get_if<Str>() : nullptr;
    const auto* flag = lit ? lit->get_if<Bool>() : nullptr;
    if (*key == "name") {
      if (str) r.class_members.push_back(static_prop("name", kv->value));
    } else if (*key == "vapor") {
      // Only the literal `true` switches vapor mode on. `vapor: false` or a computed value adds no
      // member and leaves is_vapor as it was.
      if (flag && flag->value) {
        r.class_members.push_back(static_prop("vapor", kv->value));
        r.is_vapor = true;
      }
    } else if (*key == "slots") {
      if (const TsTypeLit* slots = slots_type_literal(value))
        append_slot_data_classes(request.target, *slots, request.class_name, r.module_items);
    } else if (*key == "setup") {
      if (auto fn = function_of(value)) r.setup_fn = std::move(fn);
    } else if (*key == "render") {
      if (auto fn = function_of(value)) r.render_fn = std::move(fn);
    } else if (*key == "mixins") {
      if (auto* mixins = value.get_if<ArrayLit>()) rename_cloud_mixin(*mixins);
    } else if (*key == "__props") {
      if (const auto* id = value.get_if<Ident>()) r.props_interface = *id;
    } else if (*key == "globalData") {
      const auto* object = value.get_if<ObjectLit>();
      // Global data belongs to the App: in other kinds of file the option is passed over here, as
      // is a value that is no object literal.
      if (request.kind == ComponentKind::App && object) global_data(*object, request.class_name_prefix, r, refusals);
    } else if (*key == "rootElement") {
      const auto* object = value.get_if<ObjectLit>();
      if (request.kind == ComponentKind::Component && object && !object->props.empty())
        root_element(*object, span_of(p), request.target, r, refusals);
    } else if (*key == "styleIsolation") {
      if (str) r.style_isolation = isolation_of(str->value.str());
    } else if (*key == "externalClasses") {
      r.external_classes = collect_external_classes(value);
    }
  }

  // A render function wins over setup wherever the two stand in the options. Setup is dropped
  // before any of its rewriting, so setup_returns_render stays false and no enum is hoisted.
  if (r.render_fn) {
    r.setup_fn.reset();
    rewrite_render_props(*r.render_fn, refusals);
    return r;
  }
  if (!r.setup_fn) return r;
  Function& setup = *r.setup_fn;
  if (setup.body) {
    // Read before the steps below edit the statements, since both the linking and the wrapping of
    // the return may change the one it looks at.
    r.setup_returns_render = returns_arrow(setup.body->stmts);
    std::vector<Atom> not_linked;
    // Collects the names it did not link in `not_linked`, which the expose rewriting needs. That
    // is why the linking has to come first.
    link_setup_functions(setup.body->stmts, not_linked);
    if (r.setup_returns_render) rewrite_expose_calls(setup.body->stmts, not_linked, refusals);
  }
  wrap_setup_return(setup, refusals);
  rewrite_render_props(setup, refusals);
  // Hoisting comes last, on the finished body, and takes the enums from the record's copy of
  // setup.
  if (request.target == TargetLanguage::Kotlin && setup.body) {
    hoist_enum_decls(r.hoisted_enums, setup.body->stmts);
    // The setup the options object keeps (read again when the bundle completes the class) then
    // names the hoisted enums too: a second declaration there would be renamed apart from
    // them, and the members typed from it would name an enum that is not declared.
    if (!r.hoisted_enums.empty())
      if (List<Stmt>* kept = setup_entry_stmts(entries)) {
        // The record already holds these enums from its own copy, so the second set is thrown
        // away. Keeping both would declare each enum twice.
        List<TsEnumDecl> dropped;
        hoist_enum_decls(dropped, *kept);
      }
  }
  return r;
}

}  // namespace zek::pages
