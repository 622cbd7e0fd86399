/*
 * Reads the data, provide and inject options into class members, runtime entries and statements.
 * Data and inject give pairs of a decorated property and a `["name", value]` entry, while provide
 * gives only calls. The data function is treated like a small setup: its functions are linked, its
 * returned object is split off, and the types of its local bindings are scanned to type the
 * entries that name them. A value whose type can't be found is still declared, as an optional any.
 */
#include "transforms/pages/data_provide.h"

#include <utility>

#include "transforms/common/param_shapes.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/prop_declarations.h"
#include "transforms/pages/setup_links.h"
#include "transforms/pages/type_inference.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// An identifier key as it is, a string key as an identifier of its text and span; any other
// key is refused.
std::optional<Ident> key_ident(const PropKey& key, const ObjectLitItem& item, components::Refusals& refusals) {
  if (const auto* id = key.get_if<Ident>()) return *id;
  if (const auto* s = key.get_if<Str>()) return Ident{s->span, s->value, false};
  refusals.add(components::kKeyWithoutText, utils::object_entry_span(item));
  return std::nullopt;
}

// The properties of the last top-level `return {...}` of the statements, or none.
const ObjectLit* last_object_return(const List<Stmt>& stmts) {
  // Only direct statements count, so an object returned from inside an `if` is not seen. The
  // result points into `stmts` and dies with it.
  const ObjectLit* found = nullptr;
  for (const Stmt& s : stmts) {
    const auto* ret = s.get_if<ReturnStmt>();
    if (ret && ret->arg)
      if (const auto* object = (*ret->arg)->get_if<ObjectLit>()) found = object;
  }
  return found;
}

}  // namespace

// The property has a type and the `$data` decorator but no initial value: the value travels in the
// runtime entry instead.
ClassMember make_data_member(const Ident& key, TsTypeAnn type) {
  ClassProp p = components::prop(PropKey(key));
  p.type_ann = Box<TsTypeAnn>(std::move(type));
  p.decorators.push_back(utils::by_decorator("$data"));
  return ClassMember(std::move(p));
}

// For the name count and the value 0 this gives the array `["count", 0]`.
ExprOrSpread make_named_entry(SourceSpan span, const Atom& name, Box<Expr> value) {
  List<Opt<ExprOrSpread>> two;
  two.push_back(tk::arg(tk::str_expr({.span = span, .value = name})));
  two.push_back(tk::arg(std::move(value)));
  return tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(two)}));
}

// The type is looked up by the value's name, the member is called by the key. For `{ total: count
// }` the property `total` gets the type of the local `count`, or an optional any if the scan found
// none.
OptionMemberEntry make_data_ident_entry(const Ident& key, const Ident& value, const BindingTypes& declared) {
  auto t = declared.find(value.sym);
  TsTypeAnn type = t != declared.end() ? t->second : toolkit::make_optional_any_type_ann();
  return {make_data_member(key, std::move(type)), make_named_entry(key.span, key.sym, Box<Expr>(value))};
}

DataOption read_data_function(const Function& fn, const std::vector<Atom>& prop_names,
                              std::unordered_map<Atom, TsTypeAnn>& member_types, components::Refusals& refusals) {
  DataOption out;
  if (!fn.body) return out;
  // A copy, because the linking and the removal of returns below change the statements and the
  // caller's function must stay as it was.
  List<Stmt> stmts = fn.body->stmts;
  std::vector<Atom> not_linked;
  link_setup_functions(stmts, not_linked);
  const ObjectLit* found = last_object_return(stmts);
  // Without a returned object the result is empty altogether: the statements are not handed back
  // either.
  if (!found) return out;
  // The returned object outlives the statements it is removed from.
  const ObjectLit object = *found;
  List<Stmt> rest;
  for (Stmt& s : stmts) {
    const auto* ret = s.get_if<ReturnStmt>();
    // Every direct return of an object goes, not just the last one that supplied the entries. One
    // left behind would end the function before the statements after it.
    if (ret && ret->arg && (*ret->arg)->is<ObjectLit>()) continue;
    rest.push_back(std::move(s));
  }
  ForwardingMethods ignored;
  // Scanned after the linking, so that it sees the declarations in their final form, and before
  // `rest` is moved away.
  const BindingTypes declared = scan_setup_bindings(rest, ignored);
  out.stmts = std::move(rest);
  for (const ObjectLitItem& item : object.props) {
    const Prop* p = prop_of(item);
    if (!p) continue;
    if (const auto* shorthand = p->get_if<Ident>()) {
      out.data.insert(shorthand->sym, make_data_ident_entry(*shorthand, *shorthand, declared));
    } else if (const auto* kv = p->get_if<KeyValueProp>()) {
      auto key = key_ident(kv->key, item, refusals);
      if (!key) continue;
      // An identifier is typed from its declaration, so `{ n: count }` skips the inference below
      // and adds nothing to member_types.
      if (const auto* v = kv->value->get_if<Ident>()) {
        out.data.insert(key->sym, make_data_ident_entry(*key, *v, declared));
        continue;
      }
      // Inference may also replace the value, so the expression it returns is the one to emit. If
      // it fails, the value goes out as written.
      auto inferred = infer_expr_type(*kv->value, &prop_names, true);
      TsTypeAnn type = inferred ? inferred->type_ann : toolkit::make_optional_any_type_ann();
      Box<Expr> value = inferred ? Box<Expr>(std::move(*inferred->value)) : kv->value;
      // Copied into the map first, since the next line moves the type into the member.
      member_types.insert_or_assign(key->sym, type);
      out.data.insert(key->sym, {make_data_member(*key, std::move(type)), make_named_entry(key->span, key->sym, std::move(value))});
    } else if (const auto* m = p->get_if<MethodProp>()) {
      const auto* id = m->key.get_if<Ident>();
      if (!id) continue;
      auto t = transforms::fn_type_from_params(m->function->params, m->function->return_type ? &**m->function->return_type : nullptr);
      // A method's function type comes from its parameters and return type. If they don't give
      // one, the method gets neither a member nor an entry.
      if (!t) continue;
      TsTypeAnn type{SourceSpan(), Box<TsType>(TsType(TsFnOrConstructorType(std::move(*t))))};
      out.data.insert(id->sym, {make_data_member(*id, std::move(type)),
                                make_named_entry(id->span, id->sym, method_value(*m))});
    }
  }
  return out;
}

Stmt make_provide_call_stmt(const Atom& key, Box<Expr> value) {
  return tk::expr_stmt(SourceSpan(), components::call_expr(components::name_expr("provide"),
                                                           tk::args(components::str_expr(key.str()), std::move(value))));
}

// Accepts an object, a function that returns one at its top level, or an arrow with either body.
// Only the returned object is used: other statements of the function are not carried over. `{}`
// gives an empty list, while a value without an object gives nothing, so the caller can tell the
// two apart.
std::optional<List<Stmt>> collect_provide_calls(const Expr& value, components::Refusals& refusals) {
  const ObjectLit* object = value.get_if<ObjectLit>();
  if (const auto* fn = value.get_if<FnExpr>()) {
    // `object` is null for a function at this point, so one without a body ends in the empty
    // result below.
    if (fn->function->body) object = last_object_return(fn->function->body->stmts);
  } else if (const auto* arrow = value.get_if<ArrowExpr>()) {
    if (const auto* body = arrow->body->get_if<Box<Expr>>()) {
      // `() => ({...})`: the object is written in parentheses.
      const Expr* inner = &utils::without_parens(**body);
      object = inner->get_if<ObjectLit>();
    }
    else
      object = last_object_return(arrow->body->as<BlockStmt>().stmts);
  }
  if (!object) return std::nullopt;
  List<Stmt> out;
  for (const ObjectLitItem& item : object->props) {
    // The calls follow the order of the entries, and an entry without a usable key is left out.
    if (auto e = keyed_entry(item, refusals); e && e->key) out.push_back(make_provide_call_stmt(Atom(*e->key), e->value()));
  }
  return out;
}

ClassMember make_inject_member(const Atom& name, TsTypeAnn type) {
  ClassProp p = components::prop(name.str());
  p.type_ann = Box<TsTypeAnn>(std::move(type));
  p.decorators.push_back(utils::by_decorator("$inject"));
  return ClassMember(std::move(p));
}

namespace {

// ["name", _zM([options])]
ExprOrSpread make_inject_entry(const Atom& name, List<Opt<ExprOrSpread>> options) {
  // A name without options still gets the call with an empty list: `["user", _zM([])]`.
  return make_named_entry(SourceSpan(), name,
                          components::call_expr(components::name_expr("_zM"),
                                                tk::args(Box<Expr>(ArrayLit{SourceSpan(), std::move(options)}))));
}

// The type and runtime options of an injected name; none when its value is neither an options
// object nor a type. Options that give no type inject a value of any type, as a listed name does.
std::optional<std::pair<TsTypeAnn, List<Opt<ExprOrSpread>>>> read_inject_entry(const Expr& value,
                                                                                components::Refusals& refusals) {
  List<Opt<ExprOrSpread>> options;
  const auto* object = value.get_if<ObjectLit>();
  // Anything but an object literal is read as a bare type, as in `user: String`, and all of its
  // option pairs are kept. In the object form the type's pairs go through keeps_type_pairs first.
  if (!object) {
    auto read = prop_type_from_decl(&value);
    if (!read) return std::nullopt;
    for (ExprOrSpread& pair : read->option_pairs) options.push_back(std::move(pair));
    return std::pair{std::move(read->type_ann), std::move(options)};
  }
  std::optional<TsTypeAnn> type;
  for (const ObjectLitItem& item : object->props) {
    auto e = keyed_entry(item, refusals);
    if (!e || !e->key) continue;
    const KeyValueProp* kv = e->kv;
    const MethodProp* method = e->method;
    const std::string* key = &*e->key;
    if (method) {
      // `default() { ... }` is the one method that counts here, and it is stored as a function
      // value. Other methods are passed over.
      if (*key == "default") options.push_back(tk::arg(make_pair_array("default", method_value(*method))));
    } else if (*key == "type") {
      auto read = prop_type_from_decl(&*kv->value);
      // An unreadable type is skipped rather than failing the entry, so its `from` and `default`
      // still take effect.
      if (!read) continue;
      if (keeps_type_pairs(*read))
        for (ExprOrSpread& pair : read->option_pairs) options.push_back(std::move(pair));
      type = std::move(read->type_ann);
    } else if (*key == "from") {
      options.push_back(tk::arg(make_pair_array("from", kv->value)));
    } else if (*key == "default") {
      options.push_back(make_default_pair(kv->value));
    }
  }
  // `{ from: 'key' }` alone ends up here, with its option pair kept and an optional any as the
  // type.
  if (!type) type = toolkit::make_optional_any_type_ann();
  return std::pair{std::move(*type), std::move(options)};
}

}  // namespace

// An injection the class would not get is refused at its place, with the form that reads.
LinkedMap<OptionMemberEntry> read_inject_option(const Expr& value, components::Refusals& refusals) {
  LinkedMap<OptionMemberEntry> out;
  if (const auto* array = value.get_if<ArrayLit>()) {
    for (const Opt<ExprOrSpread>& elem : array->elems) {
      if (!elem) continue;
      const auto* lit = elem->expr->get_if<Lit>();
      const auto* s = lit ? lit->get_if<Str>() : nullptr;
      // Only this element is refused. The names around it are still injected, and holes in the
      // array are passed over silently.
      if (!s) {
        refusals.add("an injected name is no string: write inject: ['name', ...]", span_of(*elem->expr));
        continue;
      }
      out.insert(s->value, {make_inject_member(s->value, toolkit::make_optional_any_type_ann()), make_inject_entry(s->value, {})});
    }
    return out;
  }
  const auto* object = value.get_if<ObjectLit>();
  if (!object) {
    refusals.add("the inject option is neither a list of names nor an object: write inject: ['name'] or "
                 "inject: { name: { type: T, from: 'key' } }",
                 span_of(value));
    return out;
  }
  for (const ObjectLitItem& item : object->props) {
    const Prop* p = prop_of(item);
    const auto* kv = p ? p->get_if<KeyValueProp>() : nullptr;
    // A spread, a shorthand or a method has no options to read. Each is refused at its own place
    // and the loop goes on with the next entry.
    if (!kv) {
      refusals.add("an inject entry is no name with its options: write name: { type: T, from: 'key' }",
                   utils::object_entry_span(item));
      continue;
    }
    auto key = components::key_text_or_refuse(kv->key, utils::object_entry_span(item), refusals);
    if (!key) continue;
    auto read = read_inject_entry(*kv->value, refusals);
    if (!read) {
      refusals.add("the inject '" + *key + "' is neither a type nor an options object: write " + *key +
                       ": { type: T, from: 'key' }",
                   utils::object_entry_span(item));
      continue;
    }
    const Atom name(*key);
    // The two halves of the result are moved separately, the type into the member and the options
    // into the runtime entry, so `read` is spent afterwards.
    out.insert(name, {make_inject_member(name, std::move(read->first)), make_inject_entry(name, std::move(read->second))});
  }
  return out;
}

}  // namespace zek::pages
