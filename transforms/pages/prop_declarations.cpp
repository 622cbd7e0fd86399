/*
 * Turns the props option of a component into class members and entries of a runtime map.
 * collect_props resolves the option to an array, an object or a mergeModels call and lets
 * PropsReader walk it, which calls build_prop_declaration for each prop it can name. That function
 * gathers the runtime option pairs and the member type side by side, through prop_type_from_decl
 * and constructor_name_to_type, and joins them at the end. The two can differ: a type may be left
 * out at runtime and still annotate the member. The caller's member_types and prop_names are
 * filled as props are read.
 */
#include "transforms/pages/prop_declarations.h"

#include <algorithm>
#include <string>

#include "ast/span.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/setup_links.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

TsTypeAnn bare_ann(TsType t) { return TsTypeAnn{SourceSpan(), Box<TsType>(std::move(t))}; }

bool is_any_keyword(const TsTypeAnn& ann) {
  const auto* k = ann.type_ann->get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsAnyKeyword;
}

bool is_null_lit(const Expr& e) {
  const auto* lit = e.get_if<Lit>();
  return lit && lit->is<Null>();
}

bool is_bool_lit(const Expr& e, bool value) {
  const auto* lit = e.get_if<Lit>();
  const auto* b = lit ? lit->get_if<Bool>() : nullptr;
  return b && b->value == value;
}

// PropType<T> (by the start of its name) with type arguments gives T.
const TsType* prop_type_argument(const TsType& declared) {
  // `PropType<string[]>` gives `string[]`, while a bare `PropType` or a plain `Foo` gives null,
  // which the caller takes to mean that the declared type itself is the member type. The result
  // points into `declared`, so it must not outlive it.
  const auto* ref = declared.get_if<TsTypeRef>();
  if (!ref || !ref->type_params || (*ref->type_params)->params.empty()) return nullptr;
  const auto* id = ref->type_name.get_if<Ident>();
  if (!id || !id->sym.str().starts_with("PropType")) return nullptr;
  return &*(*ref->type_params)->params[0];
}

ExprOrSpread type_pair(Box<Expr> value) { return tk::arg(make_pair_array("type", std::move(value))); }

}  // namespace

// The first four names ignore `declared`, so `String as PropType<Foo>` still types the member as
// string. Object, Array and Function follow it: `Object as PropType<Foo>` and `Object as Foo` both
// give Foo. Any other name is read as a class and becomes a reference to it.
TsTypeAnn constructor_name_to_type(const Atom& name, const TsType* declared, SourceSpan span) {
  const std::string_view n = name.str();
  if (n == "Number") return bare_ann(toolkit::make_keyword_type(TsKeywordKind::TsNumberKeyword));
  if (n == "String") return bare_ann(toolkit::make_keyword_type(TsKeywordKind::TsStringKeyword));
  if (n == "Boolean") return bare_ann(toolkit::make_keyword_type(TsKeywordKind::TsBooleanKeyword));
  if (n == "Date") return bare_ann(toolkit::make_ts_type_ref("Date", SourceSpan()));
  if (n == "Object" || n == "Array" || n == "Function") {
    if (declared) {
      const TsType* inner = prop_type_argument(*declared);
      return bare_ann(inner ? *inner : *declared);
    }
    // Without an asserted type an Array still has a shape, an array of optional any, while Object
    // and Function fall back to any. keeps_type_pairs depends on this difference.
    if (n == "Array")
      return bare_ann(TsType(TsArrayType{SourceSpan(), Box<TsType>(toolkit::make_optional_any_type())}));
    return toolkit::make_any_type_ann();
  }
  return toolkit::make_ts_type_ann_ref(n, span);
}

std::pair<ExprOrSpread, TsTypeAnn> prop_type_from_constructor(const Atom& name, const TsType* declared, SourceSpan span) {
  return {type_pair(tk::str_expr({.span = span, .value = name})), constructor_name_to_type(name, declared, span)};
}

// Starts from any with no pairs, which is also the answer for an absent declaration; the branches
// below refine it.
std::optional<PropTypeDecl> prop_type_from_decl(const Expr* decl) {
  PropTypeDecl out{.option_pairs = {}, .type_ann = toolkit::make_any_type_ann()};
  if (!decl) return out;
  if (const auto* array = decl->get_if<ArrayLit>()) {
    std::vector<Atom> names;
    List<Opt<ExprOrSpread>> strings;
    // `[String, null]` ends with names = {String}, nullable set and the pair ["type", ["String"]].
    // The null never reaches the runtime list, and holes and other elements are skipped.
    for (const Opt<ExprOrSpread>& elem : array->elems) {
      if (!elem) continue;
      if (is_null_lit(*elem->expr)) {
        out.nullable = true;
      } else if (const auto* id = elem->expr->get_if<Ident>()) {
        names.push_back(id->sym);
        strings.push_back(tk::arg(tk::str_expr({.span = SourceSpan(), .value = id->sym})));
      }
    }
    out.option_pairs.push_back(type_pair(Box<Expr>(ArrayLit{SourceSpan(), std::move(strings)})));
    // A single constructor decides the member type. `[String, Number]` has no one type, so it
    // stays any and only the runtime list tells the two apart.
    if (names.size() == 1) out.type_ann = constructor_name_to_type(names[0], nullptr, SourceSpan());
    out.from_array = true;
    out.has_boolean = std::ranges::any_of(names, [](const Atom& a) { return a.str() == "Boolean"; });
    return out;
  }
  if (const auto* id = decl->get_if<Ident>()) {
    auto [pair, ann] = prop_type_from_constructor(id->sym, nullptr, id->span);
    out.option_pairs.push_back(std::move(pair));
    out.type_ann = std::move(ann);
    out.has_boolean = id->sym.str() == "Boolean";
    return out;
  }
  if (const auto* as = decl->get_if<TsAsExpr>()) {
    const auto* id = as->expr->get_if<Ident>();
    if (!id) return std::nullopt;
    // In `Object as PropType<Foo>` the constructor name goes to the runtime pair and the asserted
    // type goes to the member.
    auto [pair, ann] = prop_type_from_constructor(id->sym, &*as->type_ann, SourceSpan());
    out.option_pairs.push_back(std::move(pair));
    out.type_ann = std::move(ann);
    return out;
  }
  if (const auto* inst = decl->get_if<TsInstantiation>()) {
    const auto* id = inst->expr->get_if<Ident>();
    if (!id) return std::nullopt;
    // X<A...> is read as Object (or Array) as PropType<X<A...>>.
    const Atom word(id->sym.str() == "Array" ? "Array" : "Object");
    // The wrapper exists to be taken off again by prop_type_argument: `Foo<Bar>` gives the runtime
    // name "Object" and the member type `Foo<Bar>`. The word has to be Object or Array, because
    // the scalar names would ignore the declared type.
    TsType named(TsTypeRef{SourceSpan(), TsEntityName(*id), Box<TsTypeParamInstantiation>(*inst->type_args)});
    TsTypeParamInstantiation outer_args{SourceSpan(), {}};
    outer_args.params.push_back(Box<TsType>(std::move(named)));
    TsType declared(TsTypeRef{SourceSpan(), TsEntityName(components::name_ident("PropType")),
                              Box<TsTypeParamInstantiation>(std::move(outer_args))});
    auto [pair, ann] = prop_type_from_constructor(word, &declared, SourceSpan());
    out.option_pairs.push_back(std::move(pair));
    out.type_ann = std::move(ann);
    return out;
  }
  // With no result, the object form skips just its `type` key, whereas the bare form drops the
  // whole prop.
  return std::nullopt;
}

Box<Expr> make_empty_any_array() {
  TsTypeParamInstantiation args{SourceSpan(), {}};
  args.params.push_back(Box<TsType>(toolkit::make_optional_any_type()));
  return Box<Expr>(NewExpr{SourceSpan(), components::name_expr("Array"), List<ExprOrSpread>{},
                           Box<TsTypeParamInstantiation>(std::move(args))});
}

// `[]` is replaced by a typed empty array, since an empty literal carries no element to take a
// type from; `[1]` and other values pass through as they are.
ExprOrSpread make_default_pair(const Box<Expr>& value) {
  const auto* array = value->get_if<ArrayLit>();
  return tk::arg(make_pair_array("default", array && array->elems.empty() ? make_empty_any_array() : value));
}

// An array of constructors is kept even when its member type is any, because its list of names
// still says something at runtime. The bare form in build_prop_declaration does not ask this
// question and passes its pairs on regardless.
bool keeps_type_pairs(const PropTypeDecl& read) { return read.from_array || !is_any_keyword(read.type_ann); }

// The keys of an object declaration are applied in source order, so a later key can override what
// an earlier one set. The results are the member, its runtime entry and, when a cast is needed,
// the prop's name as the cast key.
std::optional<PropDeclaration> build_prop_declaration(const Atom& name, const Expr* decl,
                                                      std::unordered_map<Atom, TsTypeAnn>& member_types,
                                                      SourceSpan member_span, SourceSpan key_span,
                                                      const std::vector<Atom>* external_classes,
                                                      components::Refusals& refusals) {
  bool optional = true;
  bool needs_cast = false;
  bool nullable = false;
  std::optional<TsTypeAnn> type;
  List<Opt<ExprOrSpread>> pairs;
  if (const ObjectLit* object = decl ? decl->get_if<ObjectLit>() : nullptr) {
    // skipCheck switches the runtime type check off, unless it says so literally with false.
    bool skip_check = false;
    // This needs a pass of its own, because `skipCheck` may be written after `type`, whose pairs
    // depend on it. A non-literal value such as `skipCheck: flag` counts as true.
    for (const ObjectLitItem& item : object->props) {
      const Prop* p = prop_of(item);
      const auto* kv = p ? p->get_if<KeyValueProp>() : nullptr;
      if (kv && utils::prop_key_text(kv->key) == "skipCheck") skip_check = !is_bool_lit(*kv->value, false);
    }
    for (const ObjectLitItem& item : object->props) {
      auto e = keyed_entry(item, refusals);
      if (!e || !e->key) continue;
      const KeyValueProp* kv = e->kv;
      const MethodProp* method = e->method;
      const std::string* key = &*e->key;
      if (method) {
        if (*key == "default" || *key == "validator")
          pairs.push_back(tk::arg(make_pair_array(*key, method_value(*method))));
        continue;
      }
      const Expr& value = *kv->value;
      if (*key == "type") {
        auto read = prop_type_from_decl(&value);
        if (!read) continue;
        // Kept apart from `optional`, so that a `required` or `default` key read later cannot undo
        // it.
        nullable = read->nullable;
        if (read->has_boolean) needs_cast = true;
        // Only the runtime pairs are held back here; the annotation below is taken in either case.
        if (!skip_check && keeps_type_pairs(*read))
          for (ExprOrSpread& pair : read->option_pairs) pairs.push_back(std::move(pair));
        type = std::move(read->type_ann);
      } else if (*key == "required") {
        const auto* lit = value.get_if<Lit>();
        const auto* b = lit ? lit->get_if<Bool>() : nullptr;
        // A value that is not a boolean literal cannot be judged here, so it yields no pair and
        // leaves the member optional or not as it was.
        if (!b) continue;
        pairs.push_back(tk::arg(make_pair_array("required", kv->value)));
        // `required: false` leaves `optional` alone, so a prop that already has a non-null default
        // stays non-optional.
        if (b->value) optional = false;
      } else if (*key == "default") {
        // A default fills the member, so it is optional only if that default is null. `{ default:
        // 0 }` gives a non-optional member, `{ default: null }` an optional one.
        optional = is_null_lit(value);
        needs_cast = true;
        pairs.push_back(make_default_pair(kv->value));
      } else if (*key == "validator") {
        // Only functions written in place are passed on; a validator given by name produces no
        // pair.
        if (value.is<FnExpr>() || value.is<ArrowExpr>()) pairs.push_back(tk::arg(make_pair_array("validator", kv->value)));
      }
    }
  } else {
    // The bare form, `foo: String`, or no declaration at all, as for a name in the array form,
    // which gives type any and no pairs.
    auto read = prop_type_from_decl(decl);
    if (!read) return std::nullopt;
    needs_cast = read->has_boolean;
    nullable = read->nullable;
    for (ExprOrSpread& pair : read->option_pairs) pairs.push_back(std::move(pair));
    type = std::move(read->type_ann);
  }
  TsTypeAnn member_type = type ? std::move(*type) : toolkit::make_optional_any_type_ann();

  if (external_classes && std::ranges::find(*external_classes, name) != external_classes->end()) {
    // The pairs are already built, so the "type" one is found by its key and its value replaced by
    // null. The shape checks come first because both elements are dereferenced.
    for (Opt<ExprOrSpread>& elem : pairs) {
      auto* pair = elem ? elem->expr->get_if<ArrayLit>() : nullptr;
      if (!pair || pair->elems.size() != 2 || !pair->elems[0] || !pair->elems[1]) continue;
      const auto* lit = pair->elems[0]->expr->get_if<Lit>();
      const auto* s = lit ? lit->get_if<Str>() : nullptr;
      if (s && s->value.str() == "type") pair->elems[1]->expr = tk::null_expr(SourceSpan());
    }
    pairs.push_back(make_pair_element("externalClasses", tk::bool_expr({.span = SourceSpan(), .value = true})));
    pairs.push_back(make_pair_element("skipCheck", tk::bool_expr({.span = SourceSpan(), .value = true})));
    member_type = toolkit::make_optional_any_type_ann();
  }

  List<ExprOrSpread> call_args;
  call_args.push_back(tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(pairs)})));
  CallExpr options{SourceSpan(decl ? span_of(*decl) : SourceSpan()), CallTarget(components::name_expr("_zM")),
                   std::move(call_args), std::nullopt};

  // Has to come before the type is moved into the member below. A prop declared again replaces its
  // earlier type.
  member_types.insert_or_assign(name, member_type);

  Ident key = components::name_ident(name.str());
  key.span = key_span;
  ClassProp member = components::prop(PropKey(key));
  member.span = member_span;
  // `{ type: [String, null], required: true }` has optional = false but nullable = true, so the
  // member is still optional.
  member.is_optional = optional || nullable;
  member.type_ann = Box<TsTypeAnn>(std::move(member_type));
  member.decorators.push_back(utils::by_decorator("$props"));

  List<Opt<ExprOrSpread>> entry;
  // The entry has the form ["name", _zM([...])], with the name placed at the span of its key.
  entry.push_back(tk::arg(tk::str_expr({.span = key_span, .value = name})));
  entry.push_back(tk::arg(Box<Expr>(std::move(options))));
  std::optional<Atom> cast_key;
  if (needs_cast) cast_key = name;
  return PropDeclaration{ClassMember(std::move(member)), tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(entry)})),
                         std::move(cast_key)};
}

namespace {

// Holds the caller's collections by reference and owns only `out`, so it must not outlive the
// collect_props call that makes it.
struct PropsReader {
  std::unordered_map<Atom, TsTypeAnn>& member_types;
  std::vector<Atom>& prop_names;
  const std::vector<Atom>* external_classes;
  components::Refusals& refusals;
  LinkedMap<PropDeclaration> out;

  void declare(const Atom& name, const Expr* decl, SourceSpan member_span, SourceSpan key_span) {
    auto d = build_prop_declaration(name, decl, member_types, member_span, key_span, external_classes, refusals);
    // A dropped prop leaves no trace in `out` or `prop_names`, which keeps the two in step.
    if (!d) return;
    out.insert(name, std::move(*d));
    prop_names.push_back(name);
  }
  void array(const ArrayLit& array) {
    for (const Opt<ExprOrSpread>& elem : array.elems) {
      const auto* lit = elem ? elem->expr->get_if<Lit>() : nullptr;
      if (const auto* s = lit ? lit->get_if<Str>() : nullptr) declare(s->value, nullptr, SourceSpan(), SourceSpan());
    }
  }
  void object(const ObjectLit& object) {
    for (const ObjectLitItem& item : object.props) {
      const Prop* p = prop_of(item);
      const auto* kv = p ? p->get_if<KeyValueProp>() : nullptr;
      // Only `key: value` entries declare a prop; a shorthand or a method is passed over.
      if (!kv) continue;
      auto key = components::key_text_or_refuse(kv->key, utils::object_entry_span(item), refusals);
      if (key) declare(Atom(*key), &*kv->value, utils::object_entry_span(item), span_of(kv->key));
    }
  }
};

}  // namespace

LinkedMap<PropDeclaration> collect_props(const Expr& value, std::unordered_map<Atom, TsTypeAnn>& member_types,
                                         std::vector<Atom>& prop_names, const PropsIdentMap& idents,
                                         const std::vector<Atom>* external_classes, components::Refusals& refusals) {
  PropsReader reader{member_types, prop_names, external_classes, refusals, {}};
  // A name is followed through its bindings once: a binding that leads back to a name already
  // followed declares nothing.
  std::vector<Atom> followed;
  const Expr* e = &value;
  while (const auto* id = e->get_if<Ident>()) {
    auto bound = idents.find(id->sym);
    // A name with no binding ends here too, with an empty map.
    if (bound == idents.end() || std::ranges::find(followed, id->sym) != followed.end()) return {};
    followed.push_back(id->sym);
    e = bound->second;
  }
  if (const auto* array = e->get_if<ArrayLit>()) {
    reader.array(*array);
  } else if (const auto* object = e->get_if<ObjectLit>()) {
    reader.object(*object);
  } else if (const auto* call = e->get_if<CallExpr>()) {
    const auto* callee = call->callee.get_if<Box<Expr>>();
    const auto* name = callee ? (*callee)->get_if<Ident>() : nullptr;
    // Only object literals written directly as arguments are read. A name among them is not looked
    // up in `idents`, and spread arguments are skipped.
    if (name && name->sym.str() == "mergeModels")
      for (const ExprOrSpread& a : call->args)
        if (const auto* object = a.spread ? nullptr : a.expr->get_if<ObjectLit>()) reader.object(*object);
  }
  // `out` is a member of a local object, so a plain return would not move it implicitly.
  return std::move(reader.out);
}

}  // namespace zek::pages
