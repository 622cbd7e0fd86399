/*
 * Turns object literals whose type is known into constructions of that type. The enter hooks and
 * the call helpers move a type onto a literal as a cast, taking it from a declaration, a
 * parameter, a declared result or an array's element type. lower_object_lit then replaces the cast
 * by a class expression implementing an interface, by an object made and then set, by what
 * builder_ gives, or by the bare literal for a JSON type. collect_interfaces and
 * collect_signatures run before the walk and keep pointers into the items, so the item list must
 * stay in place until it ends. Scope state (type parameters, returns, arrays, methods) lives on
 * stacks that each enter hook pushes and its leave hook pops.
 */
#include "transforms/common/object_literals.h"

#include <algorithm>
#include <string>

#include "ast/span.h"
#include "transforms/common/type_alias_classes.h"
#include "transforms/common/type_args.h"
#include "transforms/common/type_queries.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/decl_ids.h"
#include "utils/expr_predicates.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

constexpr std::string_view kJsonObject = "ZEKJSONObject";
constexpr std::string_view kModulesPrefix = "zek.sdk.modules.";

// A qualified name such as a.B gives null, since its type_name is not an Ident.
const Ident* plain_ref_name(const TsType& t) {
  const auto* ref = t.get_if<TsTypeRef>();
  return ref ? ref->type_name.get_if<Ident>() : nullptr;
}

bool is_plain_ref_named(const TsType& t, std::string_view name) {
  const Ident* id = plain_ref_name(t);
  return id && id->sym.str() == name;
}

bool is_ident_named(const Expr& e, std::string_view name) {
  const auto* id = e.get_if<Ident>();
  return id && id->sym.str() == name;
}

Box<Expr> cast(Box<Expr> e, TsType t) {
  return Box<Expr>(Expr(TsAsExpr{SourceSpan(), false, std::move(e), Box<TsType>(std::move(t))}));
}

bool is_number_array_type(const TsType& t) {
  const auto* arr = t.get_if<TsArrayType>();
  const auto* k = arr ? arr->elem_type->get_if<TsKeywordType>() : nullptr;
  return k && k->kind == TsKeywordKind::TsNumberKeyword;
}

// The element type of a cast's array type: through optional wrappers, the first argument of
// Array<T>/ZEKArray<T>, or T of T[].
const TsType* cast_elem_type(const TsType& t) {
  // The result points into t, so it dies with t: note_array_local and enter_class clone it because
  // the annotation it came from may be moved away later.
  const TsType* cur = &t;
  while (const auto* o = cur->get_if<TsOptionalType>()) cur = &*o->type_ann;
  if (const auto* arr = cur->get_if<TsArrayType>()) return &*arr->elem_type;
  const auto* ref = cur->get_if<TsTypeRef>();
  const Ident* name = plain_ref_name(*cur);
  if (!name || (name->sym.str() != "Array" && name->sym.str() != "ZEKArray") || !ref->type_params) return nullptr;
  // A type argument list that is present is taken to hold at least one argument.
  return &*(*ref->type_params)->params[0];
}

bool is_object_lit(const Opt<ExprOrSpread>& e) { return e && e->expr->is<ObjectLit>(); }

}  // namespace

// With the prefix a.b, the reference Foo<T> becomes a.b.Foo<T>; only the name is replaced, so the
// type arguments stay. A name that is already qualified is not an Ident and is left alone.
void qualify_type_ref_name(TsType& t, std::string_view prefix) {
  auto* ref = t.get_if<TsTypeRef>();
  auto* id = ref ? ref->type_name.get_if<Ident>() : nullptr;
  if (!id) return;
  const std::string_view name = id->sym.str();
  if (name.starts_with(prefix) || name == kJsonObject) return;
  ref->type_name = toolkit::make_ts_entity_name(std::string(prefix) + "." + std::string(name));
}

// Moves the annotation onto the initial value: `const p: Foo = {a: 1}` becomes `const p = {a: 1}
// as Foo`, the form lower_object_lit reads. When it returns false the declarator is unchanged;
// that is so for types other than arrays and references, and for ZEKJSONObject.
bool ObjectLitLowering::take_typed_init(VarDeclarator& d) {
  auto* id = d.name.get_if<BindingIdent>();
  if (!id || !id->type_ann || !d.init) return false;
  const TsType& t = *(*id->type_ann)->type_ann;
  if (!t.is<TsArrayType>() && !(t.is<TsTypeRef>() && !is_plain_ref_named(t, kJsonObject))) return false;
  TsType type = std::move(*(*id->type_ann)->type_ann);
  id->type_ann.reset();
  *d.init = cast(std::move(*d.init), std::move(type));
  return true;
}

bool ObjectLitLowering::stays_json(std::string_view type_name) const {
  if (type_name == kJsonObject) return true;
  if (json_types_.empty()) return false;
  const Atom name(type_name);
  if (json_types_.contains(name)) return true;
  // The exact entry in table_ is tried before the suffix scan, so a class known as Foo is not
  // taken for JSON merely because some a.Foo is in json_types_. With no exact entry in either, Foo
  // matches a.Foo through the suffix ".Foo".
  if (table_.contains(name)) return false;
  const std::string suffix = "." + std::string(type_name);
  for (const Atom& key : json_types_)
    if (key.str().ends_with(suffix)) return true;
  return false;
}

namespace {

// The name of a plain type reference, or empty.
std::string_view plain_ref_text(const Opt<Box<TsTypeAnn>>& ann) {
  const Ident* id = ann ? plain_ref_name(*(*ann)->type_ann) : nullptr;
  return id ? id->sym.str() : std::string_view();
}

}  // namespace

void ObjectLitLowering::note_array_local(const VarDeclarator& n) {
  if (const auto* id = n.name.get_if<BindingIdent>(); id && id->type_ann) {
    if (const TsType* elem = cast_elem_type(*(*id->type_ann)->type_ann)) {
      // The element type is copied, as take_typed_init may move the annotation off the
      // declaration. A second array declared under the same name in one frame clears the type but
      // keeps the entry, so a lookup stops at the name and types nothing. A frame must already
      // exist, which collect_signatures sees to.
      auto [it, fresh] = array_locals_.back().try_emplace(id->id.sym, toolkit::clone(*elem));
      if (!fresh) it->second.reset();
    }
  }
}

namespace {

// The declarators outside every function, whose arrays any item of the module may push onto.
class ModuleArrayDeclarators : public visit::SkipTypes<visit::Visit> {
 public:
  explicit ModuleArrayDeclarators(std::function<void(const VarDeclarator&)> note) : note_(std::move(note)) {}
  void visit_var_declarator(const VarDeclarator& n) override {
    note_(n);
    visit::visit_children_with(n, *this);
  }
  // Functions, arrows and constructors end this walk because the pass gives each of them a frame
  // of its own on entry; their arrays must not land in the module's frame. Blocks at module level
  // are still walked.
  void visit_function(const Function&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_constructor(const Constructor&) override {}

 private:
  std::function<void(const VarDeclarator&)> note_;
};

}  // namespace

// The array type has to be noted before anything else, because take_typed_init below removes the
// annotation it is read from.
visit::Flow ObjectLitLowering::enter_var_declarator(VarDeclarator& n) {
  // The module's own arrays, when taken before the walk (see collect_signatures), are not
  // taken again.
  if (array_locals_.size() > 1 || !module_arrays_taken_) note_array_local(n);
  if (n.init) {
    Expr& init = **n.init;
    const auto* arr = init.get_if<ArrayLit>();
    const auto* id = n.name.get_if<BindingIdent>();
    if (id && init.is<ObjectLit>() && stays_json(plain_ref_text(id->type_ann))) {
      // A literal of a JSON type keeps its declared type and stays a literal.
    } else if ((arr && !arr->elems.empty()) || init.is<ObjectLit>()) {
      // An empty array never comes here, so `const xs: Foo[] = []` keeps its annotation, which is
      // the only thing that tells its element type.
      if (take_typed_init(n)) ++changes_;
    } else if (const auto* as = init.get_if<TsAsExpr>(); as && as->expr->is<ObjectLit>()) {
      auto* id = n.name.get_if<BindingIdent>();
      // lower_object_lit drops a cast to ZEKJSONObject, so the type is copied onto the variable
      // first: `const o = {} as ZEKJSONObject` ends as `const o: ZEKJSONObject = {}`.
      if (id && !id->type_ann && is_plain_ref_named(*as->type_ann, kJsonObject)) {
        TsType json(TsTypeRef{SourceSpan(), TsEntityName(tk::ident({.span = SourceSpan(), .name = Atom(kJsonObject)})),
                              std::nullopt});
        id->type_ann = Box<TsTypeAnn>(TsTypeAnn{SourceSpan(), Box<TsType>(std::move(json))});
        ++changes_;
      }
    }
  }
  return visit::Flow::Descend;
}

visit::Flow ObjectLitLowering::enter_class_prop(ClassProp& n) {
  if (n.value && n.type_ann) {
    Box<Expr>& value = *n.value;
    const TsType& t = *(*n.type_ann)->type_ann;
    const auto* arr = value->get_if<ArrayLit>();
    // plain_ref_name is tested before its result is read, as a type that is no plain reference
    // gives null. ZEKJSONObject itself does not count as `json` here: such a property takes the
    // cast below, and lower_object_lit drops it again.
    const bool json = value->is<ObjectLit>() && plain_ref_name(t) && stays_json(plain_ref_name(t)->sym.str()) &&
                      !is_plain_ref_named(t, kJsonObject);
    if (!json && (value->is<ObjectLit>() || (arr && !arr->elems.empty() && !is_number_array_type(t)))) {
      TsType type = std::move(*(*n.type_ann)->type_ann);
      n.type_ann.reset();
      value = cast(std::move(value), std::move(type));
      ++changes_;
    }
  }
  // Noted on entry, since the walk may turn the value into a class expression before
  // leave_class_prop looks at it. It is a stack because a property's value can hold a class with
  // properties of its own.
  class_values_.push_back(n.value && (*n.value)->is<ClassExpr>());
  return visit::Flow::Descend;
}

void ObjectLitLowering::leave_class_prop(ClassProp& n) {
  const bool was_class = class_values_.back();
  class_values_.pop_back();
  // A property whose value is a class expression declares a nested class; an object made
  // here for an interface is a value, which the parentheses keep one.
  if (!was_class && n.value && (*n.value)->is<ClassExpr>()) {
    Box<Expr>& value = *n.value;
    // Brace initialization evaluates from left to right, so the span is read before value is moved
    // from.
    value = Box<Expr>(Expr(ParenExpr{span_of(*value), std::move(value)}));
    ++changes_;
  }
}

namespace {

// The name a signature or literal entry gives its member: an identifier or a string key.
std::optional<Atom> key_name(const Expr& key, bool computed) {
  if (computed) return std::nullopt;
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  const auto* lit = key.get_if<Lit>();
  if (const auto* s = lit ? lit->get_if<Str>() : nullptr) return s->value;
  return std::nullopt;
}

// A numeric or computed key has no name here, which makes interface_object and made_then_set
// decline the whole literal.
std::optional<Atom> prop_key_name(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  if (const auto* s = key.get_if<Str>()) return s->value;
  return std::nullopt;
}

// The name, type (T? when optional) and optional flag of a property, or of an accessor
// (which the interface declares as a property).
struct PropShape {
  Atom name;
  Opt<Box<TsTypeAnn>> type;
  bool optional = false;
};

// A method signature gives nothing, as no name is set for it. For `interface Box<T> { v?: T }`
// with T bound to number, the shape of v is the name v, the type number? and optional true; a type
// that is already optional is not wrapped twice. A setter takes its type from its parameter, and
// has none when that parameter is a pattern.
std::optional<PropShape> prop_shape(const TsInterfaceMember& m, const TypeArgs& args) {
  std::optional<Atom> name;
  const Opt<Box<TsTypeAnn>>* type = nullptr;
  bool optional = false;
  if (const auto* p = m.get_if<TsPropertySignature>()) {
    name = key_name(*p->key, p->computed);
    type = &p->type_ann;
    optional = p->optional;
  } else if (const auto* g = m.get_if<TsGetterSignature>()) {
    name = key_name(*g->key, g->computed);
    type = &g->type_ann;
    optional = g->optional;
  } else if (const auto* st = m.get_if<TsSetterSignature>()) {
    name = key_name(*st->key, st->computed);
    if (const auto* b = st->param.get_if<BindingIdent>()) type = &b->type_ann;
    optional = st->optional;
  }
  if (!name) return std::nullopt;
  PropShape shape{*name, std::nullopt, optional};
  if (type && *type) {
    TsTypeAnn ann{(**type)->span, substitute_type_args(*(**type)->type_ann, args)};
    if (optional && !ann.type_ann->is<TsOptionalType>())
      ann.type_ann = Box<TsType>(TsType(TsOptionalType{SourceSpan(), std::move(ann.type_ann)}));
    shape.type = Box<TsTypeAnn>(std::move(ann));
  }
  return shape;
}

// Unlike prop_shape this answers for methods too and builds no types, so it serves the tests that
// need only a name.
std::optional<Atom> member_name(const TsInterfaceMember& m) {
  if (const auto* p = m.get_if<TsPropertySignature>()) return key_name(*p->key, p->computed);
  if (const auto* p = m.get_if<TsMethodSignature>()) return key_name(*p->key, p->computed);
  if (const auto* p = m.get_if<TsGetterSignature>()) return key_name(*p->key, p->computed);
  if (const auto* p = m.get_if<TsSetterSignature>()) return key_name(*p->key, p->computed);
  return std::nullopt;
}

}  // namespace

void ObjectLitLowering::collect_interfaces(const List<ModuleItem>& items) {
  for (const auto& item : items) {
    const Decl* decl = nullptr;
    if (const auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
    if (const auto* md = item.get_if<ModuleDecl>()) {
      if (const auto* e = md->get_if<ExportDecl>()) decl = &e->decl;
    }
    const auto* boxed = decl ? decl->get_if<Box<TsInterfaceDecl>>() : nullptr;
    if (!boxed) continue;
    const TsInterfaceDecl& i = **boxed;
    // Declarations of one interface share an entry: their bodies add up, while the type parameters
    // come from the first declaration that has some. Bodies and base type arguments are kept as
    // pointers into the items, not copied.
    InterfaceShape& shape = interfaces_[i.id.sym];
    shape.bodies.push_back(&i.body.body);
    if (i.type_params && shape.type_params.empty())
      for (const auto& tp : (*i.type_params)->params) shape.type_params.push_back(tp.name.sym);
    // A base written as a qualified name is not recorded, so its members do not count as declared.
    for (const auto& ext : i.extends)
      if (const auto* base = ext.expr->get_if<Ident>()) shape.bases.emplace_back(base->sym, &ext.type_args);
  }
}

// Builds a class expression that implements the interface. With `interface P { a: number; b?:
// string }`, the literal `{a: 1}` becomes a class implementing P with an overriding a: number = 1
// and an overriding optional b without a value. Nothing is returned for a name that is no
// collected interface, or for a literal with an entry that has no plain name.
std::optional<Expr> ObjectLitLowering::interface_object(ObjectLit& lit, std::string_view name,
                                                        const Opt<Box<TsTypeParamInstantiation>>& args) {
  if (interfaces_.empty()) return std::nullopt;
  auto found = interfaces_.find(Atom(name));
  if (found == interfaces_.end()) return std::nullopt;
  // Every reason to refuse is settled in this loop, because the code below moves keys and values
  // out of the literal. After a refusal the literal is whole, and the caller can try another way
  // of building it. A spread, an accessor or a computed key refuses.
  for (const auto& item : lit.props) {
    const auto* prop = item.get_if<Box<Prop>>();
    if (!prop) return std::nullopt;
    const Prop& p = **prop;
    if (p.is<Ident>()) continue;
    if (const auto* kv = p.get_if<KeyValueProp>(); kv && prop_key_name(kv->key)) continue;
    if (const auto* m = p.get_if<MethodProp>(); m && prop_key_name(m->key)) continue;
    return std::nullopt;
  }
  // What the interface declares, its own members first, then those of the interfaces it
  // extends (each once), each with the type arguments its interface takes there.
  std::vector<TypeArgs> bound;
  // The second part is an index into bound and not a pointer, since bound may reallocate as
  // further interfaces add their arguments.
  std::vector<std::pair<const TsInterfaceMember*, size_t>> declared;
  std::vector<std::pair<Atom, TypeArgs>> todo;
  todo.emplace_back(found->first, bind_type_args(found->second.type_params, args, {}));
  std::vector<Atom> seen;
  while (!todo.empty()) {
    auto [next, next_args] = std::move(todo.back());
    todo.pop_back();
    // An interface reached by two paths counts once, and a cycle of extends ends here.
    if (std::ranges::find(seen, next) != seen.end()) continue;
    seen.push_back(next);
    auto it = interfaces_.find(next);
    if (it == interfaces_.end()) continue;
    bound.push_back(std::move(next_args));
    for (const auto* body : it->second.bodies)
      for (const auto& m : *body) declared.emplace_back(&m, bound.size() - 1);
    // The list is worked from its end, so the bases are pushed in reverse to come out in written
    // order: for `A extends B, C` the members are those of A, then B and what B extends, then C.
    for (auto b = it->second.bases.rbegin(); b != it->second.bases.rend(); ++b) {
      auto base = interfaces_.find(b->first);
      if (base == interfaces_.end()) continue;
      todo.emplace_back(b->first, bind_type_args(base->second.type_params, *b->second, bound.back()));
    }
  }
  auto declares = [&](const Atom& member) {
    return std::ranges::any_of(declared, [&](const auto& d) { return member_name(*d.first) == member; });
  };
  // A function value under a name the interface declares as a method implements that method
  // (a method written { m() {} } reaches here as { m: function () {} }).
  auto declares_method = [&](const Atom& member) {
    return std::ranges::any_of(declared, [&](const auto& d) {
      return d.first->template is<TsMethodSignature>() && member_name(*d.first) == member;
    });
  };
  // The first match wins. As an interface's own members come before those of its bases, a property
  // declared again with a narrower type gets that narrower type.
  auto shape_of = [&](const Atom& member) -> std::optional<PropShape> {
    for (const auto& [m, at] : declared)
      if (auto shape = prop_shape(*m, bound[at]); shape && shape->name == member) return shape;
    return std::nullopt;
  };
  Class cls;
  cls.span = lit.span;
  std::vector<Atom> given;
  for (auto& item : lit.props) {
    Prop& p = *item.as<Box<Prop>>();
    if (auto* m = p.get_if<MethodProp>()) {
      const Atom key = *prop_key_name(m->key);
      // The key's name and span are read before the key is moved into the method.
      given.push_back(key);
      ClassMethod method;
      method.span = span_of(m->key);
      method.key = std::move(m->key);
      method.function = std::move(m->function);
      method.kind = MethodKind::Method;
      // A member the interface does not declare is still added, but without the override mark.
      method.is_override = declares(key);
      cls.body.push_back(ClassMember(std::move(method)));
      continue;
    }
    // Only an unnamed function expression becomes a method: the move takes the function and would
    // lose a name its body may call. A named one stays the value of a property.
    if (auto* kv = p.get_if<KeyValueProp>(); kv && kv->value->is<FnExpr>() && !kv->value->as<FnExpr>().ident)
      if (const auto key = prop_key_name(kv->key); key && declares_method(*key)) {
        given.push_back(*key);
        ClassMethod method;
        method.span = span_of(kv->key);
        method.key = std::move(kv->key);
        method.function = std::move(kv->value->as<FnExpr>().function);
        method.kind = MethodKind::Method;
        method.is_override = true;
        cls.body.push_back(ClassMember(std::move(method)));
        continue;
      }
    ClassProp out;
    // A shorthand entry `{a}` is both key and value, so the identifier is copied into each.
    if (auto* id = p.get_if<Ident>()) {
      out.span = id->span;
      out.key = PropKey(*id);
      out.value = Box<Expr>(Expr(*id));
    } else {
      auto& kv = p.as<KeyValueProp>();
      out.span = span_of(kv.key);
      out.key = std::move(kv.key);
      out.value = std::move(kv.value);
    }
    const Atom key = *prop_key_name(out.key);
    given.push_back(key);
    out.is_override = declares(key);
    if (auto shape = shape_of(key)) {
      out.type_ann = std::move(shape->type);
      // A nested literal takes the member's declared type, so the walk builds it as that
      // type (a class construction, or an object implementing another interface).
      if (out.type_ann && (*out.value)->is<ObjectLit>()) {
        // The optional wrapper is taken off because lower_object_lit builds a literal only when
        // its cast is a plain or qualified reference; a cast to Foo? would leave it as it is.
        const TsType* t = (*out.type_ann)->type_ann.get();
        if (const auto* o = t->get_if<TsOptionalType>()) t = o->type_ann.get();
        if (t->is<TsTypeRef>()) *out.value = cast(std::move(*out.value), toolkit::clone(*t));
      }
    }
    cls.body.push_back(ClassMember(std::move(out)));
  }
  // An optional property the literal leaves out is still a member to implement: it starts
  // as null, as the source's is absent.
  for (const auto& [m, at] : declared) {
    auto shape = prop_shape(*m, bound[at]);
    // Names are added to `given` as they are filled in, so a getter and setter pair, or a property
    // declared again in a base, gives one member.
    if (!shape || !shape->optional || std::ranges::find(given, shape->name) != given.end()) continue;
    given.push_back(shape->name);
    ClassProp out;
    out.key = PropKey(toolkit::ident({.span = SourceSpan(), .name = shape->name}));
    out.type_ann = std::move(shape->type);
    out.is_optional = true;
    out.is_override = true;
    cls.body.push_back(ClassMember(std::move(out)));
  }
  cls.implements.push_back(TsExprWithTypeArgs{
      lit.span, Box<Expr>(Expr(toolkit::ident({.span = SourceSpan(), .name = found->first}))), toolkit::clone(args)});
  return Expr(ClassExpr{std::nullopt, Box<Class>(std::move(cls))});
}

// Tries the ways of building in a fixed order: an object for an interface, a class made and then
// set, then builder_. lower_object_lit follows the same order for a cast literal. Each result is
// complete before it is assigned, since lit lives inside the slot being overwritten. The slot must
// hold an object literal.
void ObjectLitLowering::construct(Box<Expr>& slot, const Ident& name,
                                  const Opt<Box<TsTypeParamInstantiation>>& args) {
  ++changes_;  // the literal in the slot is replaced, whichever way it is built
  auto& lit = slot->as<ObjectLit>();
  if (auto object = interface_object(lit, name.sym.str(), args)) {
    *slot = std::move(*object);
    return;
  }
  // made_then_set serves only classes without type parameters, so a reference with type arguments
  // goes straight to the builder.
  if (!args) {
    if (auto made = made_then_set(lit, name.sym.str())) {
      *slot = std::move(*made);
      return;
    }
  }
  annotate_nested_literals(lit.props, name.sym.str());
  Expr built = builder_(name.span, name.sym.str(), toolkit::clone(args), lit.props);
  *slot = std::move(built);
}

// Works on three forms: a typed array builder call, a cast (of an array, an object literal or a
// ZEKJSONObject.assign call), and nothing else. A bare literal without a cast is left alone, which
// is why the other methods put casts on.
void ObjectLitLowering::lower_object_lit(Expr& e) {
  if (auto* call = e.get_if<CallExpr>()) {
    auto* callee = call->callee.get_if<Box<Expr>>();
    // Only a typed array builder with one type argument: the type arguments are looked at first,
    // since most calls have none.
    if (!callee || call->args.empty() || !call->type_args || (*call->type_args)->params.size() != 1) return;
    if (!is_ident_named(**callee, "zekArrayOf") && !is_ident_named(**callee, "_zA")) return;
    auto n = find_type_ref_ident(*(*call->type_args)->params[0]);
    if (!n || stays_json(n->ident.sym.str())) return;
    for (ExprOrSpread& a : call->args)
      if (a.expr->is<ObjectLit>()) construct(a.expr, n->ident, n->type_args);
    return;
  }
  auto* as = e.get_if<TsAsExpr>();
  if (!as) return;
  // The cast on the array stays and only its object literal elements are replaced: `[{a: 1}, x] as
  // Foo[]` keeps x and the cast and builds the first element as a Foo.
  if (auto* arr = as->expr->get_if<ArrayLit>()) {
    const TsType* elem = cast_elem_type(*as->type_ann);
    if (!elem) return;
    auto n = find_type_ref_ident(*elem);
    if (!n || stays_json(n->ident.sym.str())) return;
    for (auto& el : arr->elems)
      if (is_object_lit(el)) construct(el->expr, n->ident, n->type_args);
    return;
  }
  if (as->expr->is<ObjectLit>()) {
    auto* ref = as->type_ann->get_if<TsTypeRef>();
    if (!ref) return;
    ++changes_;  // the cast is replaced, whichever way the literal is built
    // The name is a copy of the text, so it does not depend on the cast that is about to be
    // replaced.
    const std::string name = entity_name_text(ref->type_name);
    if (stays_json(name)) {
      // The literal is moved to a local first because e owns it; assigning straight from inside e
      // would read from a tree that is being overwritten.
      Expr lit = std::move(*as->expr);
      e = std::move(lit);
      return;
    }
    auto& lit = as->expr->as<ObjectLit>();
    if (auto object = interface_object(lit, name, ref->type_params)) {
      e = std::move(*object);
      return;
    }
    if (!ref->type_params) {
      if (auto made = made_then_set(lit, name)) {
        e = std::move(*made);
        return;
      }
    }
    annotate_nested_literals(lit.props, name);
    Expr built = builder_(ref->span, name, toolkit::clone(ref->type_params), lit.props);
    e = std::move(built);
    return;
  }
  // `ZEKJSONObject.assign(a, b) as T` becomes `ZEKJSONObject.assign<T>(a, b) as T`. The cast
  // stays, and the type arguments now present keep a second visit from adding them again.
  if (auto* call = as->expr->get_if<CallExpr>(); call && !call->type_args) {
    auto* callee = call->callee.get_if<Box<Expr>>();
    const auto* m = callee ? (*callee)->get_if<MemberExpr>() : nullptr;
    const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
    if (!prop || prop->sym.str() != "assign" || !is_ident_named(*m->obj, kJsonObject)) return;
    TsTypeParamInstantiation args{SourceSpan(), {}};
    args.params.push_back(Box<TsType>(toolkit::clone(*as->type_ann)));
    call->type_args = Box<TsTypeParamInstantiation>(std::move(args));
    ++changes_;
  }
}

// Puts casts on literals nested in a literal of type type_name, from the member types table_
// holds, so that they can be built as well. With the type zek.sdk.modules.m.Outer declaring inner:
// Inner, the entry `inner: {x: 1}` becomes `inner: {x: 1} as zek.sdk.modules.m.Inner`.
void ObjectLitLowering::annotate_nested_literals(List<ObjectLitItem>& props, std::string_view type_name) {
  if (table_.empty()) return;
  const List<TsInterfaceMember>* members = nullptr;
  std::optional<std::string> prefix;
  if (auto it = table_.find(Atom(type_name)); it != table_.end()) {
    members = &it->second;
    if (type_name.size() > kModulesPrefix.size() && type_name.starts_with(kModulesPrefix)) {
      // From zek.sdk.modules.m.Outer the rest is m.Outer, its first dot is at 1, and the prefix is
      // zek.sdk.modules.m. A name outside the modules leaves prefix unset, and nested type names
      // then stay as declared.
      const std::string_view rest = type_name.substr(kModulesPrefix.size());
      if (size_t dot = rest.find('.'); dot != std::string_view::npos)
        prefix = std::string(kModulesPrefix) + std::string(rest.substr(0, dot));
    }
  } else {
    // Without an exact entry, the first key ending in the dotted name is taken. Outer matches
    // zek.sdk.modules.m.Outer, and cutting .Outer out of the key leaves the prefix
    // zek.sdk.modules.m.
    const std::string suffix = "." + std::string(type_name);
    for (const auto& [key, list] : table_) {
      const std::string_view k = key.str();
      if (!k.ends_with(suffix)) continue;
      members = &list;
      std::string p(k);
      for (size_t at = p.find(suffix); at != std::string::npos; at = p.find(suffix)) p.erase(at, suffix.size());
      prefix = std::move(p);
      break;
    }
    if (!members) return;
  }
  for (ObjectLitItem& item : props) {
    auto* prop = item.get_if<Box<Prop>>();
    auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr;
    // Entries with a string key, shorthand entries, methods and spreads are passed over.
    const auto* key = kv ? kv->key.get_if<Ident>() : nullptr;
    if (!key) continue;
    const TsPropertySignature* member = nullptr;
    for (const TsInterfaceMember& m : *members) {
      const auto* sig = m.get_if<TsPropertySignature>();
      if (sig && is_ident_named(*sig->key, key->sym.str())) {
        member = sig;
        break;
      }
    }
    if (!member || !member->type_ann) continue;
    const TsType& mt = *(*member->type_ann)->type_ann;
    if (kv->value->is<ObjectLit>()) {
      auto r = find_type_ref(mt, false);
      if (!r) continue;
      if (prefix) qualify_type_ref_name(*r, *prefix);
      kv->value = cast(std::move(kv->value), std::move(*r));
    } else if (const auto* arr = kv->value->get_if<ArrayLit>();
               arr && !arr->elems.empty() && (!arr->elems[0] || arr->elems[0]->expr->is<ObjectLit>())) {
      // The first element alone decides whether the array is cast: it has to be a hole or an
      // object literal. The prefix goes on the element type, be it the T of T[] or the first
      // argument of a generic array reference.
      auto r = find_array_type(mt);
      if (!r) continue;
      if (prefix) {
        if (auto* a = r->get_if<TsArrayType>()) {
          qualify_type_ref_name(*a->elem_type, *prefix);
        } else if (auto* ref = r->get_if<TsTypeRef>(); ref && ref->type_params && !(*ref->type_params)->params.empty()) {
          qualify_type_ref_name(*(*ref->type_params)->params[0], *prefix);
        }
      }
      kv->value = cast(std::move(kv->value), std::move(*r));
    }
  }
}

// Sets found when the expression reads `this` or a name that does not start with an underscore,
// and never clears it once set. So `_a.b` leaves it false, while `a.b`, `this.x` and `_a[i]` set
// it.
void ObjectLitExprScanner::inspect_expr(const Expr& e) {
  if (found) return;
  if (e.is<ThisExpr>()) {
    found = true;
  } else if (const auto* id = e.get_if<Ident>()) {
    found = !id->sym.str().starts_with('_');
  } else if (const auto* arr = e.get_if<ArrayLit>()) {
    for (const auto& el : arr->elems)
      if (el) inspect_expr(*el->expr);
  } else if (const auto* obj = e.get_if<ObjectLit>()) {
    for (const ObjectLitItem& item : obj->props) {
      const auto* prop = item.get_if<Box<Prop>>();
      if (!prop) continue;
      if (const auto* kv = (*prop)->get_if<KeyValueProp>()) inspect_expr(*kv->value);
      else if ((*prop)->is<Ident>()) found = true;
      if (found) return;
    }
  } else if (e.is<Lit>()) {
    return;
  } else if (const auto* m = e.get_if<MemberExpr>()) {
    inspect_expr(*m->obj);
    // A plain property name is no read of a variable, so only a computed one is inspected.
    if (const auto* c = m->prop.get_if<ComputedPropName>()) inspect_expr(*c->expr);
  } else {
    visit::visit_children_with(e, *this);
  }
}

namespace {

const TsType* binding_type(const BindingIdent& b) { return b.type_ann ? (*b.type_ann)->type_ann.get() : nullptr; }

// The type a parameter pattern declares (through a default value), or null; whether it is a
// rest parameter, after which no argument has one parameter.
const TsType* pat_type(const Pat& p, bool& rest) {
  // A destructuring pattern gives null with rest false, so it still holds its position in the
  // parameter list.
  if (const auto* b = p.get_if<BindingIdent>()) return binding_type(*b);
  if (const auto* a = p.get_if<AssignPat>()) return pat_type(*a->left, rest);
  rest = p.is<RestPat>();
  return nullptr;
}

// What a bare object literal in an expression slot is: the literal, through parentheses.
Box<Expr>* bare_literal(Box<Expr>& slot) {
  // The inner slot is returned, so a cast lands inside the parentheses. A literal that already has
  // a cast is not bare, which keeps a second typing from stacking casts.
  Box<Expr>* cur = &slot;
  while (auto* p = (*cur)->get_if<ParenExpr>()) cur = &p->expr;
  return (*cur)->is<ObjectLit>() ? cur : nullptr;
}

// A bare object literal, or a conditional one of whose values is one.
bool gives_bare_literal(Box<Expr>& slot) {
  Box<Expr>* cur = &slot;
  while (auto* p = (*cur)->get_if<ParenExpr>()) cur = &p->expr;
  // A branch may be parenthesized or conditional itself, and one branch that gives a literal is
  // enough.
  if (auto* cond = (*cur)->get_if<CondExpr>()) return gives_bare_literal(cond->cons) || gives_bare_literal(cond->alt);
  return (*cur)->is<ObjectLit>();
}

// An array literal (through parentheses) of which an element is a bare object literal, or
// gives one.
ArrayLit* array_of_bare_literals(Box<Expr>& slot) {
  Box<Expr>* cur = &slot;
  while (auto* p = (*cur)->get_if<ParenExpr>()) cur = &p->expr;
  auto* arr = (*cur)->get_if<ArrayLit>();
  if (!arr) return nullptr;
  for (auto& el : arr->elems)
    if (el && !el->spread && gives_bare_literal(el->expr)) return arr;
  return nullptr;
}

// Whether an argument before the first spread is a bare object literal (or a conditional
// giving one), or with `arrays` an array literal of them: only such an argument takes a type
// from a parameter (see ObjectLitLowering::type_args_of).
bool takes_bare_literal(List<ExprOrSpread>& args, bool arrays = false) {
  for (auto& a : args) {
    // A spread may stand for several arguments or none, so the parameter of whatever follows it is
    // not known.
    if (a.spread) return false;
    if (gives_bare_literal(a.expr) || (arrays && array_of_bare_literals(a.expr))) return true;
  }
  return false;
}

}  // namespace

// Entries line up with argument positions, with null for a parameter of no declared type, and the
// list ends before a rest parameter. The pointers lead into the tree's own annotations.
ObjectLitLowering::ParamTypes ObjectLitLowering::param_types(const List<Param>& params) const {
  ParamTypes out;
  for (const Param& p : params) {
    bool rest = false;
    const TsType* t = pat_type(p.pat, rest);
    if (rest) break;
    out.push_back(t);
  }
  return out;
}

ObjectLitLowering::ParamTypes ObjectLitLowering::ctor_param_types(const List<CtorParam>& params) const {
  ParamTypes out;
  for (const CtorParam& c : params) {
    bool rest = false;
    const TsType* t = nullptr;
    if (const auto* p = c.get_if<Param>()) {
      t = pat_type(p->pat, rest);
    } else {
      // A parameter that also declares a property, as in `constructor(private x: Foo)`, takes an
      // argument like any other.
      const auto& target = c.as<TsParamProp>().param;
      if (const auto* b = target.get_if<BindingIdent>()) t = binding_type(*b);
      else if (const auto* a = target.get_if<AssignPat>()) t = pat_type(*a->left, rest);
    }
    if (rest) break;
    out.push_back(t);
  }
  return out;
}

void ObjectLitLowering::collect_signatures(const List<ModuleItem>& items) {
  // functions_ and classes_ are built from these items when first asked for, so they are dropped
  // here lest they answer for an earlier list.
  signature_items_ = &items;
  functions_.reset();
  classes_.reset();
  // Taken whole, not as the walk meets them, so a push types its literals alike whether or not
  // the walk reaches the item declaring the array, and whichever item comes first.
  array_locals_.assign(1, {});
  ModuleArrayDeclarators arrays([this](const VarDeclarator& d) { note_array_local(d); });
  for (const auto& item : items) visit::visit_with(item, arrays);
  module_arrays_taken_ = true;
}

// Built once and kept. A null entry means that the name is known but has no single signature,
// which callers must test before using it. With no items collected the map is empty.
const absl::flat_hash_map<Atom, const List<Param>*>& ObjectLitLowering::functions() {
  if (functions_) return *functions_;
  functions_.emplace();
  if (!signature_items_) return *functions_;
  for (const auto& item : *signature_items_) {
    const Decl* decl = utils::item_decl(item);
    const auto* f = decl ? decl->get_if<FnDecl>() : nullptr;
    if (!f) continue;
    // A name declared twice (overloads, a merged declaration) keeps no signature.
    auto [it, fresh] = functions_->try_emplace(f->ident.sym, &f->function->params);
    if (!fresh) it->second = nullptr;
  }
  return *functions_;
}

// Fills two tables in one pass: the parameter types of each class's constructor, and for classes
// that `new C()` can make, the properties that may be assigned afterwards. A class without a
// constructor has an empty parameter list.
const ObjectLitLowering::ClassSignatures& ObjectLitLowering::classes() {
  if (classes_) return *classes_;
  classes_.emplace();
  if (!signature_items_) return *classes_;
  for (const auto& item : *signature_items_) {
    const Decl* decl = utils::item_decl(item);
    const auto* c = decl ? decl->get_if<ClassDecl>() : nullptr;
    if (!c) continue;
    ParamTypes ctor;
    // A struct class takes its properties in its constructor: it is made with them, not
    // made empty and then set.
    bool takes_args = has_ident_named(c->class_->decorators, "struct");
    absl::flat_hash_set<Atom> settable;
    for (const auto& member : c->class_->body) {
      if (const auto* k = member.get_if<Constructor>()) {
        // Only the constructor with a body gives the types, but an overload with parameters is
        // enough to rule out making the class without arguments.
        if (k->body) ctor = ctor_param_types(k->params);
        takes_args |= !k->params.empty();
      } else if (const auto* p = member.get_if<ClassProp>(); p && !p->is_static && !p->readonly) {
        if (auto key = prop_key_name(p->key)) settable.insert(*key);
      }
    }
    // A name declared twice (a merged declaration) keeps no signature.
    auto [it, fresh] = classes_->constructors.try_emplace(c->ident.sym, std::move(ctor));
    if (!fresh) it->second.reset();
    // What is recorded here must be constructible with no arguments, so abstract, generic and
    // declared-only classes stay out. Static and readonly properties were left out above, as they
    // cannot be set on a finished object.
    if (!takes_args && !c->class_->is_abstract && !c->class_->type_params && !c->declare)
      classes_->settable.try_emplace(c->ident.sym, std::move(settable));
  }
  return *classes_;
}

// Makes the object first and assigns its properties after: `{a: 1, b}` as Foo becomes `new
// Foo().also((_zekMade) => { _zekMade.a = 1; _zekMade.b = b; })`, where Kotlin's also gives back
// the object it is called on. Names in table_ are left to the builder.
std::optional<Expr> ObjectLitLowering::made_then_set(ObjectLit& lit, std::string_view name) {
  const ClassSignatures& known = classes();
  if (known.settable.empty() || table_.contains(Atom(name))) return std::nullopt;
  auto found = known.settable.find(Atom(name));
  // Each settable class also has an entry in constructors, so at() finds it. An empty entry marks
  // a class declared twice, of which the settable list covers only the first declaration.
  if (found == known.settable.end() || known.constructors.at(found->first) == std::nullopt) return std::nullopt;
  // One entry that is not a settable property refuses the whole literal. This comes before the
  // loop that moves the values, so a refused literal is still complete for the builder.
  for (const auto& item : lit.props) {
    const auto* prop = item.get_if<Box<Prop>>();
    std::optional<Atom> key;
    if (prop && (*prop)->is<Ident>()) key = (*prop)->as<Ident>().sym;
    else if (const auto* kv = prop ? (*prop)->get_if<KeyValueProp>() : nullptr) key = prop_key_name(kv->key);
    if (!key || !found->second.contains(*key)) return std::nullopt;
  }
  const Atom made("_zekMade");
  List<Stmt> sets;
  for (auto& item : lit.props) {
    Prop& p = *item.as<Box<Prop>>();
    Atom key;
    Box<Expr> value;
    if (auto* id = p.get_if<Ident>()) {
      key = id->sym;
      value = Box<Expr>(Expr(*id));
    } else {
      auto& kv = p.as<KeyValueProp>();
      key = *prop_key_name(kv.key);
      value = std::move(kv.value);
    }
    // The span is read before the value is moved into the assignment. The assignments follow the
    // order of the literal, so its values are evaluated in that order too.
    const SourceSpan span = span_of(*value);
    Box<Expr> target = tk::member({.span = span, .obj = tk::ident_expr({.span = SourceSpan(), .name = made}), .prop = key});
    sets.push_back(tk::expr_stmt(span, tk::assign({.span = span, .op = AssignOperator::Assign, .left = std::move(target),
                                                   .right = std::move(value)})));
  }
  List<Pat> params;
  params.push_back(tk::binding({.span = SourceSpan(), .name = made}));
  // An arrow leaves `this` inside the values as it was around the literal. A nested literal made
  // the same way shadows _zekMade within its own arrow only.
  Box<Expr> fn = tk::arrow({.span = SourceSpan(), .params = std::move(params), .body = ArrowBody(tk::block(SourceSpan(), std::move(sets)))});
  Box<Expr> object = tk::new_expr({.span = lit.span, .callee = tk::ident_expr({.span = lit.span, .name = found->first}), .args = {}});
  return std::move(*tk::call({.span = lit.span, .callee = tk::member({.span = lit.span, .obj = std::move(object), .prop = Atom("also")}),
                              .args = tk::args(std::move(fn))}));
}

// The names go on one flat stack; the enter hooks record its size beforehand, and the leave hooks
// cut it back to that size.
void ObjectLitLowering::push_type_params(const Opt<Box<TsTypeParamDecl>>& decl) {
  if (!decl) return;
  for (const auto& p : (*decl)->params) type_params_.push_back(p.name.sym);
}

// Casts a bare literal to the type its place declares: with Foo, `{a: 1}` becomes `{a: 1} as Foo`.
// For `c ? {a: 1} : other` each branch is tried by itself and only the literal changes. A null
// type, or one that is not a plain name, such as a union, changes nothing.
void ObjectLitLowering::type_literal(Box<Expr>& slot, const TsType* type) {
  if (!type) return;
  // Each value a conditional may give is one the type takes.
  Box<Expr>* cur = &slot;
  while (auto* p = (*cur)->get_if<ParenExpr>()) cur = &p->expr;
  if (auto* cond = (*cur)->get_if<CondExpr>()) {
    type_literal(cond->cons, type);
    type_literal(cond->alt, type);
    return;
  }
  Box<Expr>* lit = bare_literal(slot);
  const Ident* name = lit ? plain_ref_name(*type) : nullptr;
  // A type parameter hides a class of the same name: inside `function f<Foo>(x: Foo)` the name Foo
  // says nothing about what to construct.
  if (!name || stays_json(name->sym.str()) || std::ranges::find(type_params_, name->sym) != type_params_.end()) return;
  // Only the object types the module declares are known to be constructed so: a class, an
  // interface or an object-type alias that becomes a class.
  if (!classes().constructors.contains(name->sym) && !interfaces_.contains(name->sym) && !table_.contains(name->sym))
    return;
  *lit = cast(std::move(*lit), toolkit::clone(*type));
  ++changes_;
}

void ObjectLitLowering::type_args_of(List<ExprOrSpread>& args, const ParamTypes* params) {
  if (!params) return;
  // Arguments beyond the known parameters, such as those that fall to a rest parameter, are left
  // as they are.
  for (size_t i = 0; i < args.size() && i < params->size(); ++i) {
    if (args[i].spread) return;
    // Each object literal of an array literal passed where an array is taken is a value of
    // its element type.
    if (ArrayLit* arr = typed_receivers_ && (*params)[i] ? array_of_bare_literals(args[i].expr) : nullptr) {
      if (const TsType* elem = cast_elem_type(*(*params)[i]))
        for (auto& el : arr->elems)
          if (el && !el->spread) type_literal(el->expr, elem);
      continue;
    }
    type_literal(args[i].expr, (*params)[i]);
  }
}

void ObjectLitLowering::type_method_receivers(const Module& module) {
  // This also switches on typing of array arguments and of `this` calls in static methods, so the
  // call belongs before the walk. It holds even when the module turns out to have no methods.
  typed_receivers_ = true;
  bool any_method = false;
  for (const auto& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    const auto* c = decl ? decl->get_if<ClassDecl>() : nullptr;
    if (!c) continue;
    auto [entry, fresh] = class_methods_.try_emplace(c->ident.sym);
    ClassMethods& methods = entry->second;
    // A class declared twice (merged declarations) has no one set of methods.
    if (!fresh) methods.twice = true;
    if (const auto* base = c->class_->super_class ? (*c->class_->super_class)->get_if<Ident>() : nullptr)
      methods.base = base->sym;
    for (const auto& member : c->class_->body) {
      const auto* m = member.get_if<ClassMethod>();
      if (!m || m->kind != MethodKind::Method) continue;
      const std::optional<Atom> key = prop_key_name(m->key);
      if (!key) continue;
      any_method = true;
      MethodParams& table = m->is_static ? methods.statics : methods.instance;
      auto [it, once] = table.try_emplace(*key, param_types(m->function->params));
      // Overloads leave the method present with no parameter types, so a lookup finds the name and
      // stops there.
      if (!once) it->second.reset();
    }
  }
  // Only a module whose classes have methods has a receiver to look up; the types the walk
  // reads are copies, as it takes the annotations of typed literals' declarations.
  if (!any_method) return;
  ReceiverTypes& r = receivers_.emplace();
  r.table = read_declared_types(module, r.constructed);
  auto own = [&r](DeclaredType& t) {
    // The table is pointed at the copies, so store has to keep its elements in place while it
    // grows.
    if (t.type) t.type = &r.store.emplace_back(toolkit::clone(*t.type));
  };
  for (auto& [key, t] : r.table) own(t);
  for (auto& [key, list] : r.table.scoped)
    for (ScopedDeclaredType& b : list) own(b.type);
}

const ObjectLitLowering::ParamTypes* ObjectLitLowering::instance_method(Atom cls, const Atom& name) const {
  // Up the module's chain of bases, each class once.
  std::vector<Atom> seen;
  while (std::ranges::find(seen, cls) == seen.end()) {
    seen.push_back(cls);
    auto it = class_methods_.find(cls);
    if (it == class_methods_.end() || it->second.twice) return nullptr;
    // A method found without one signature ends the search instead of going on to the base, since
    // the derived class's method hides the inherited one.
    if (auto m = it->second.instance.find(name); m != it->second.instance.end())
      return m->second ? &*m->second : nullptr;
    if (!it->second.base) return nullptr;
    cls = *it->second.base;
  }
  return nullptr;
}

// Finds the method's parameter types from the receiver's text: a construction `new Foo()`, a
// variable or parameter declared as Foo, a variable holding a construction, or the class name
// itself for a static method. Null means unknown, and then the arguments are not typed by a
// receiver. Without type_method_receivers there is no table, and the answer is null.
const ObjectLitLowering::ParamTypes* ObjectLitLowering::receiver_method(const Expr& receiver, const Atom& name) {
  if (!receivers_) return nullptr;
  const Expr* cur = &utils::without_parens(receiver);
  if (const auto* made = cur->get_if<NewExpr>()) {
    const auto* cls = made->callee->get_if<Ident>();
    return cls ? instance_method(cls->sym, name) : nullptr;
  }
  const auto* id = cur->get_if<Ident>();
  if (!id) return nullptr;
  const DeclaredType* declared = receivers_->table.of(*id);
  if (!declared || !declared->binding) {
    // A name that no parameter or variable binds: the class itself, for a static method.
    auto it = class_methods_.find(id->sym);
    if (it == class_methods_.end() || it->second.twice) return nullptr;
    auto m = it->second.statics.find(name);
    return m != it->second.statics.end() && m->second ? &*m->second : nullptr;
  }
  if (!declared->type) {
    // A variable of no type holding a construction has the type the target infers for it.
    auto made = receivers_->constructed.find(DeclaredTypeKey{id->sym, id->span.ctxt});
    return made != receivers_->constructed.end() ? instance_method(made->second, name) : nullptr;
  }
  bool nullable = false;
  const Ident* cls = plain_ref_name(*present_type(*declared->type, nullable));
  return cls ? instance_method(cls->sym, name) : nullptr;
}

namespace {

// The type a function's returns take: its declared result, or for an async function the T of
// its declared Promise<T> (nothing for any other declared result).
const TsType* returned_type(const Opt<Box<TsTypeAnn>>& declared, bool is_async) {
  const TsType* ret = declared ? (*declared)->type_ann.get() : nullptr;
  // A return in an async function gives the value inside the promise: for a declared Promise<Foo>,
  // `return {a: 1}` takes Foo.
  if (!ret || !is_async) return ret;
  const auto* ref = ret->get_if<TsTypeRef>();
  const Ident* name = plain_ref_name(*ret);
  return name && name->sym.str() == "Promise" && ref->type_params && (*ref->type_params)->params.size() == 1
             ? (*ref->type_params)->params[0].get()
             : nullptr;
}

}  // namespace

visit::Flow ObjectLitLowering::enter_function(Function& n) {
  type_param_marks_.push_back(type_params_.size());
  push_type_params(n.type_params);
  const TsType* ret = returned_type(n.return_type, n.is_async);
  // The declared result of a generator describes the generator object and not what a return gives,
  // so returns get no type. The pointer leads into n.return_type, which must stay put until
  // leave_function.
  returns_.push_back(n.is_generator ? nullptr : ret);
  array_locals_.emplace_back();
  return visit::Flow::Descend;
}

void ObjectLitLowering::leave_function(Function&) {
  array_locals_.pop_back();
  returns_.pop_back();
  type_params_.resize(type_param_marks_.back());
  type_param_marks_.pop_back();
}

visit::Flow ObjectLitLowering::enter_arrow_expr(ArrowExpr& n) {
  type_param_marks_.push_back(type_params_.size());
  push_type_params(n.type_params);
  const TsType* ret = returned_type(n.return_type, n.is_async);
  // An expression body has no return statement for enter_return_stmt to meet, so it is typed here.
  if (auto* body = n.body->get_if<Box<Expr>>()) type_literal(*body, ret);
  returns_.push_back(ret);
  array_locals_.emplace_back();
  return visit::Flow::Descend;
}

void ObjectLitLowering::leave_arrow_expr(ArrowExpr&) {
  array_locals_.pop_back();
  returns_.pop_back();
  type_params_.resize(type_param_marks_.back());
  type_param_marks_.pop_back();
}

visit::Flow ObjectLitLowering::enter_constructor(Constructor&) {
  // The null entry keeps a return inside a constructor from taking the result type of a function
  // around the class.
  returns_.push_back(nullptr);
  array_locals_.emplace_back();
  return visit::Flow::Descend;
}

void ObjectLitLowering::leave_constructor(Constructor&) {
  array_locals_.pop_back();
  returns_.pop_back();
}

// Gathers the class's methods and array properties before its members are walked, so a call can
// use a member declared further down. Each class gets its own entries, so `this` in a nested class
// never reads the outer one's tables.
visit::Flow ObjectLitLowering::enter_class(Class& n) {
  type_param_marks_.push_back(type_params_.size());
  push_type_params(n.type_params);
  auto& methods = methods_.emplace_back();
  auto& statics = static_methods_.emplace_back();
  // Outside a method, as in a property's initial value, `this` is taken as the instance;
  // enter_class_method pushes its own answer on top.
  in_static_.push_back(false);
  auto& arrays = array_props_.emplace_back();
  for (const auto& member : n.body) {
    if (const auto* p = member.get_if<ClassProp>(); p && !p->is_static && p->type_ann) {
      const TsType* elem = cast_elem_type(*(*p->type_ann)->type_ann);
      // Copied because enter_class_prop may move this annotation onto the property's value before
      // a push in a later method needs it.
      if (auto key = prop_key_name(p->key); key && elem) arrays.insert_or_assign(*key, toolkit::clone(*elem));
    }
    const auto* m = member.get_if<ClassMethod>();
    if (!m || m->kind != MethodKind::Method || (m->is_static && !typed_receivers_)) continue;
    const std::optional<Atom> key = prop_key_name(m->key);
    if (!key) continue;
    auto [it, fresh] = (m->is_static ? statics : methods).try_emplace(*key, param_types(m->function->params));
    if (!fresh) it->second.reset();
  }
  return visit::Flow::Descend;
}

visit::Flow ObjectLitLowering::enter_class_method(ClassMethod& n) {
  in_static_.push_back(n.is_static);
  return visit::Flow::Descend;
}

void ObjectLitLowering::leave_class_method(ClassMethod&) { in_static_.pop_back(); }

void ObjectLitLowering::leave_class(Class&) {
  methods_.pop_back();
  static_methods_.pop_back();
  in_static_.pop_back();
  array_props_.pop_back();
  type_params_.resize(type_param_marks_.back());
  type_param_marks_.pop_back();
}

visit::Flow ObjectLitLowering::enter_return_stmt(ReturnStmt& n) {
  // At module level returns_ is empty, and back() may not be called on it.
  if (n.arg && !returns_.empty()) type_literal(*n.arg, returns_.back());
  return visit::Flow::Descend;
}

// Types the bare literals among a call's arguments, by the first case that fits: a function of the
// module, a method on `this`, a method of a receiver whose class is known, or push and unshift on
// a typed array. Explicit type arguments on the call turn all of it off. A class's own push method
// comes before the array rule, so its declared parameters win.
void ObjectLitLowering::type_call_args(CallExpr& n) {
  if (auto* callee = n.callee.get_if<Box<Expr>>(); callee && !n.type_args) {
    const ParamTypes* params = nullptr;
    // This holds the list that params points to in the function case, so it must live until
    // type_args_of has run.
    ParamTypes declared;
    if (const auto* id = (*callee)->get_if<Ident>()) {
      // Only a bare literal among the arguments takes a type from the function's parameters.
      if (takes_bare_literal(n.args, typed_receivers_)) {
        const auto& fns = functions();
        if (auto it = fns.find(id->sym); it != fns.end() && it->second) {
          declared = param_types(*it->second);
          params = &declared;
        }
      }
    } else if (const auto* m = (*callee)->get_if<MemberExpr>(); m && m->obj->is<ThisExpr>() && !methods_.empty()) {
      const auto* prop = m->prop.get_if<Ident>();
      // In a static method `this` is the class, so its static methods are the ones to search.
      // Without typed receivers the static table is not filled and the instance table serves.
      auto& methods = typed_receivers_ && in_static_.back() ? static_methods_.back() : methods_.back();
      if (auto it = prop ? methods.find(prop->sym) : methods.end(); it != methods.end() && it->second) params = &*it->second;
    } else if (const auto* method = m && typed_receivers_ ? m->prop.get_if<Ident>() : nullptr;
               method && takes_bare_literal(n.args, true) && (params = receiver_method(*m->obj, method->sym))) {
      // The receiver's class is known from the text.
    } else if (const auto* verb = m ? m->prop.get_if<Ident>() : nullptr;
               verb && (verb->sym.str() == "push" || verb->sym.str() == "unshift")) {
      // xs.push(...) and unshift(...) on an array the function declares, or this.xs on an
      // array property of this class.
      const auto* target = m->obj->get_if<MemberExpr>();
      const auto* name = target && target->obj->is<ThisExpr>() ? target->prop.get_if<Ident>() : nullptr;
      if (name && !array_props_.empty()) {
        auto& arrays = array_props_.back();
        if (auto it = arrays.find(name->sym); it != arrays.end()) type_pushed_literals(n, it->second);
      } else if (const auto* local = m->obj->get_if<Ident>()) {
        // Frames are searched from the innermost out. With `const xs: Foo[] = []` in scope,
        // `xs.push({a: 1})` becomes `xs.push({a: 1} as Foo)`. An entry without a type still ends
        // the search, since it hides any outer array of that name.
        for (auto frame = array_locals_.rbegin(); frame != array_locals_.rend(); ++frame) {
          auto it = frame->find(local->sym);
          if (it == frame->end()) continue;
          if (it->second) type_pushed_literals(n, *it->second);
          break;
        }
      }
    }
    // For a push params is still null, so this does nothing more to its arguments.
    type_args_of(n.args, params);
  }
}

void ObjectLitLowering::type_pushed_literals(CallExpr& n, const TsType& elem) {
  // Each argument of a push takes the same element type, so a spread is passed over and does not
  // end the loop as it does in type_args_of.
  for (auto& a : n.args)
    if (!a.spread) type_literal(a.expr, &elem);
}

void ObjectLitLowering::type_new_args(NewExpr& n) {
  const auto* id = n.callee->get_if<Ident>();
  if (id && n.args && !n.type_args && takes_bare_literal(*n.args, typed_receivers_)) {
    const auto& ctors = classes().constructors;
    // A class declared twice has an empty entry and types nothing.
    if (auto it = ctors.find(id->sym); it != ctors.end() && it->second) type_args_of(*n.args, &*it->second);
  }
}

// Everything is collected before the first item is walked, so a literal may use an interface,
// class or array that is declared further down the module.
void lower_object_literals(List<ModuleItem>& items, TypeLitTable table, ConstructionBuilder builder,
                           JsonTypeNames json_types) {
  ObjectLitLowering pass(std::move(table), std::move(builder), std::move(json_types));
  pass.collect_interfaces(items);
  pass.collect_signatures(items);
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

ObjectLitTypes split_object_lit_types(TypeLitTable all) {
  ObjectLitTypes out;
  for (auto it = all.begin(); it != all.end(); ++it) {
    // The member list is moved into classes. For a type that stays JSON the name alone is kept, as
    // stays_json asks for no more.
    if (members_become_fields(it->second)) out.classes.insert_or_assign(it->first, std::move(it.value()));
    else out.json.insert(it->first);
  }
  return out;
}

}  // namespace zek::transforms
