/*
 * Reads the components, emits and methods options of a component definition into maps keyed by
 * entry name, for use in building the generated class. Components become name and identifier
 * pairs, emits become validators or null, and methods become class members, some with a linking
 * property beside them. The readers take the source entries as const and build new nodes from
 * them. Emits and methods report entries they cannot express through the shared refusals and carry
 * on with the next one, while components skips them silently.
 */
#include "transforms/pages/option_collectors.h"

#include <string>
#include <unordered_set>
#include <utility>

#include "ast/span.h"
#include "transforms/common/param_shapes.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/setup_links.h"
#include "transforms/toolkit/build.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

// Builds the two-element array `["name", value]`. The nodes have empty spans, since the pair has
// no counterpart in the source.
ExprOrSpread make_pair_element(std::string_view name, Box<Expr> value) {
  List<Opt<ExprOrSpread>> two;
  two.push_back(tk::arg(tk::str_expr({.span = SourceSpan(), .value = Atom(name)})));
  two.push_back(tk::arg(std::move(value)));
  return tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(two)}));
}

namespace {

// The text of a name, string or computed string key; none for the others.
std::optional<std::string> plain_key_text(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return std::string(id->sym.str());
  if (const auto* s = key.get_if<Str>()) return std::string(s->value.str());
  // A computed key counts only when its expression is a string literal: `["my-foo"]` gives my-foo,
  // while `[name]` gives none.
  if (const auto* c = key.get_if<ComputedPropName>()) {
    const auto* lit = c->expr->get_if<Lit>();
    if (lit && lit->is<Str>()) return std::string(lit->as<Str>().value.str());
  }
  return std::nullopt;
}

}  // namespace

ExprOrSpread make_component_entry(const Atom& name, const Ident& ident) {
  return make_pair_element(name.str(), Box<Expr>(ident));
}

// The shorthand `{ Foo }` gives `["Foo", Foo]` and `{ "my-foo": Foo }` gives `["my-foo", Foo]`. An
// entry whose value is not a bare identifier, or whose key has no plain text, is left out without
// a refusal.
LinkedMap<ExprOrSpread> collect_components(const List<ObjectLitItem>& props) {
  LinkedMap<ExprOrSpread> out;
  for (const ObjectLitItem& item : props) {
    const Prop* p = prop_of(item);
    if (!p) continue;
    if (const auto* shorthand = p->get_if<Ident>()) {
      out.insert(shorthand->sym, make_component_entry(shorthand->sym, *shorthand));
    } else if (const auto* kv = p->get_if<KeyValueProp>()) {
      const auto* value = kv->value->get_if<Ident>();
      auto name = plain_key_text(kv->key);
      if (!value || !name) continue;
      Atom key(*name);
      out.insert(key, make_component_entry(key, *value));
    }
  }
  return out;
}

// Adds to `out` rather than replacing it, so that several sources can be gathered into one map.
void collect_emits(LinkedMap<Box<Expr>>& out, const Expr& value, const EmitsIdentMap& idents,
                   components::Refusals& refusals) {
  const Expr* current = &value;
  // An identifier bound, directly or through others, to itself reads nothing.
  std::unordered_set<Atom> seen;
  // Follows names to the value they stand for: with a bound to b and b bound to `["change"]`, a
  // reads the array. With a bound to b and b to a, the second visit to a fails the insert and ends
  // the walk; an unbound name ends it too.
  while (const auto* id = current->get_if<Ident>()) {
    auto it = idents.find(id->sym);
    if (it == idents.end() || !seen.insert(id->sym).second) return;
    current = it->second;
  }
  if (const auto* array = current->get_if<ArrayLit>()) {
    // The array form names events without validators, so each string maps to null. Holes, spreads
    // and elements that are not string literals are passed over.
    for (const auto& elem : array->elems) {
      if (!elem || elem->spread) continue;
      const auto* lit = elem->expr->get_if<Lit>();
      if (lit && lit->is<Str>()) out.insert(lit->as<Str>().value, tk::null_expr(SourceSpan()));
    }
    return;
  }
  const auto* object = current->get_if<ObjectLit>();
  if (!object) return;
  for (const ObjectLitItem& item : object->props) {
    const Prop* p = prop_of(item);
    if (!p) continue;
    const SourceSpan span = utils::object_entry_span(item);
    // The object form keeps the written value as the event's validator, and a method entry becomes
    // a function expression so both kinds are stored alike. A key without text is refused and adds
    // nothing.
    if (const auto* kv = p->get_if<KeyValueProp>()) {
      if (auto key = components::key_text_or_refuse(kv->key, span, refusals)) out.insert(Atom(*key), kv->value);
    } else if (const auto* m = p->get_if<MethodProp>()) {
      if (auto key = components::key_text_or_refuse(m->key, span, refusals))
        out.insert(Atom(*key), method_value(*m));
    } else {
      refusals.add("not yet implemented: emits " + utils::describe_object_entry(item), span);
    }
  }
}

LinkedMap<Box<Expr>> read_emits_option(const Expr& value, const EmitsIdentMap& idents, components::Refusals& refusals) {
  LinkedMap<Box<Expr>> out;
  if (const auto* call = value.get_if<CallExpr>()) {
    const auto* callee = call->callee.get_if<Box<Expr>>();
    if (!callee) {
      collect_emits(out, value, idents, refusals);
      return out;
    }
    const auto* id = (*callee)->get_if<Ident>();
    // The arguments of mergeModels are read in order into the same map, each being a name, an
    // array or an object; spread arguments are skipped. A call of any other function yields an
    // empty map.
    if (id && id->sym.str() == "mergeModels")
      for (const ExprOrSpread& arg : call->args)
        if (!arg.spread) collect_emits(out, *arg.expr, idents, refusals);
    return out;
  }
  collect_emits(out, value, idents, refusals);
  return out;
}

ClassMember make_method_member(PropKey key, Function fn) {
  // The position makes each `_` parameter's name distinct, since a method cannot have two
  // parameters of one name: `(_, x, _)` becomes `(_0, x, _2)`.
  for (size_t i = 0; i < fn.params.size(); ++i) {
    auto* id = fn.params[i].pat.get_if<BindingIdent>();
    if (id && id->id.sym.str() == "_") id->id.sym = Atom("_" + std::to_string(i));
  }
  return ClassMember(components::method(std::move(key), std::move(fn)));
}

// An eligible function is split in two: the method itself takes the generated link name, and a
// property under the original key holds a reference to it. Otherwise the method keeps its key and
// the second member is empty. Eligibility must be tested before `fn` is moved from.
MethodMembers make_method_members(const PropKey& key, Function fn) {
  const auto* id = key.get_if<Ident>();
  if (id && is_link_eligible(fn)) {
    const Atom generated = link_name(id->sym.str());
    PropKey method_key = PropKey(Ident{id->span, generated, id->optional});
    ClassProp link = components::prop(key);
    link.value = make_kotlin_function_ref(generated.str());
    return {make_method_member(std::move(method_key), std::move(fn)), ClassMember(std::move(link))};
  }
  return {make_method_member(key, std::move(fn)), std::nullopt};
}

LinkedMap<MethodMembers> collect_methods(const List<ObjectLitItem>& props, components::Refusals& refusals) {
  LinkedMap<MethodMembers> out;
  // A method named by a string that is a name is that name; any other key names no class
  // method, and an entry that is no function makes none: both are refused at the entry.
  auto method_key = [&](const PropKey& key, SourceSpan span) -> std::optional<PropKey> {
    // Each successful return is an identifier key, which the `as<Ident>()` calls in the loop below
    // rely on. The string key 'save' becomes the name save, while 'a-b' is refused.
    if (key.is<Ident>()) return key;
    if (const auto* str = key.get_if<Str>(); str && utils::is_valid_ident_name(str->value))
      return PropKey(Ident{str->span, str->value, false});
    const auto text = utils::prop_key_name(key);
    refusals.add("the method " + (text ? "'" + std::string(text->str()) + "'" : std::string("key")) +
                     " is no name a class method can have",
                 span);
    return std::nullopt;
  };
  for (const ObjectLitItem& item : props) {
    const Prop* p = prop_of(item);
    if (!p) continue;
    const SourceSpan span = utils::object_entry_span(item);
    if (const auto* kv = p->get_if<KeyValueProp>()) {
      const auto* arrow = kv->value->get_if<ArrowExpr>();
      const auto* fn = kv->value->get_if<FnExpr>();
      if (!arrow && !fn) {
        const auto text = utils::prop_key_name(kv->key);
        refusals.add("the method " + (text ? "'" + std::string(text->str()) + "' " : std::string()) +
                         "is no function: write it as name() { ... }",
                     span);
        continue;
      }
      auto key = method_key(kv->key, span);
      if (!key) continue;
      const Atom name = key->as<Ident>().sym;
      // The map is keyed by the name written in the source, even when the method itself gets a
      // generated link name. An arrow is first converted to a function, so both forms go through
      // the same member building.
      out.insert(name, make_method_members(*key, arrow ? transforms::arrow_to_function(*arrow) : Function(*fn->function)));
    } else if (const auto* m = p->get_if<MethodProp>()) {
      if (auto key = method_key(m->key, span)) out.insert(key->as<Ident>().sym, make_method_members(*key, *m->function));
    }
  }
  return out;
}

}  // namespace zek::pages
