/*
 * Turns references to a module's own functions, classes and members into the forms Kotlin reads,
 * and builds the diagnostics for constructs that have no such form. Two name tables drive it:
 * ModuleMemberNames holds what the whole module declares, ClassMembers what one class does. The
 * rewrite functions take one expression at a time, change it in place and report whether they did,
 * so a walk can call them as it leaves each node. Rewrites go by name, not by type, so a name with
 * more than one possible meaning is left as it stands. The refusal helpers only build or collect
 * diagnostics and leave the tree unchanged.
 */
#include "transforms/kotlin/member_refs.h"

#include <optional>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "ast/span.h"
#include "transforms/common/bound_names.h"
#include "utils/decl_ids.h"
#include "utils/expr_predicates.h"
#include "utils/prop_names.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// An interface member's name: a bare name, or one a literal key gives; none for a computed key.
std::optional<Atom> sig_key_atom(const Expr& key, bool computed) {
  if (computed) return std::nullopt;
  if (const auto* id = key.get_if<Ident>()) return id->sym;
  return utils::literal_key_name(key);
}

// The member of `callee` an optional call calls, when it names one (`o.m`, `o?.m`).
const Ident* called_member(const Expr& callee) {
  // Both `o.m?.()`, whose callee is a plain member read, and `o?.m?.()`, whose callee is itself a
  // chain, end at the same member. A chain over a call, or a computed key such as `o[k]?.()`,
  // gives null.
  const MemberExpr* m = callee.get_if<MemberExpr>();
  if (const auto* chain = callee.get_if<OptChainExpr>()) m = chain->base->get_if<MemberExpr>();
  return m ? m->prop.get_if<Ident>() : nullptr;
}

}  // namespace

ModuleMemberNames::ModuleMemberNames(const Module& module)
    : ModuleMemberNames(module, transforms::collect_bound_names(module.body)) {}

// The member names are read first and the bound names added on top, the same two steps a walk that
// learns the bound names late makes apart.
ModuleMemberNames::ModuleMemberNames(const Module& module, const transforms::BoundNames& bound)
    : ModuleMemberNames(members_of(module)) {
  add_bound_names(bound);
}

// Keeps only names with a single meaning in the whole module. `bound_once` adds three yes/no
// lookups, so the sum is 1 when exactly one kind of declaration has the name; the counts in the
// loops then rule out two declarations of that kind. A function `f` beside a class `f` gives 2 and
// neither is kept, and a parameter `f` anywhere, found in `others`, drops the function too.
void ModuleMemberNames::add_bound_names(const transforms::BoundNames& bound) {
  // A shorthand pattern key binds a name too, but no Kotlin compile keeps an object pattern, and
  // namespaces do not reach this road: neither counts here.
  auto bound_once = [&](const Atom& name) {
    return bound.functions.contains(name) + bound.classes.contains(name) + bound.enums.contains(name) == 1 &&
           !bound.others.contains(name);
  };
  // Room for every candidate at once: the sets are made on every compile.
  functions.reserve(functions.size() + bound.functions.size());
  // Classes and enums share this set, so room is made for both; names that fail the test below
  // leave some of it unused.
  classes.reserve(classes.size() + bound.classes.size() + bound.enums.size());
  for (const auto& [name, count] : bound.functions) {
    if (count != 1 || !bound_once(name)) continue;
    functions.insert(name);
    if (bound.generic_functions.contains(name)) generic_functions.insert(name);
  }
  // A class with static members enters neither set, since its bare name already reads as its
  // companion object.
  for (const auto& [name, count] : bound.classes)
    if (count == 1 && bound_once(name) && !bound.classes_with_statics.contains(name)) {
      classes.insert(name);
      // Enums are left out of this narrower set, so that reading a named member of one
      // (`Color.Red`) is not refused as it is for a class without statics.
      plain_classes.insert(name);
    }
  // An enum class has no companion object either.
  for (const auto& [name, count] : bound.enums)
    if (count == 1 && bound_once(name)) classes.insert(name);
}

// The names of all top-level classes and interfaces are pooled, without noting which type declared
// which. A name can therefore land in both sets, when one class has a method `size` and another a
// property `size`; the rewrites that use the sets require a name to be in `methods` and absent
// from `properties`. Static methods count as methods here.
ModuleMemberNames ModuleMemberNames::members_of(const Module& module) {
  ModuleMemberNames out;
  auto& methods = out.methods;
  auto& properties = out.properties;
  for (const auto& item : module.body) {
    const Decl* decl = utils::item_decl(item);
    if (!decl) continue;
    if (const auto* c = decl->get_if<ClassDecl>()) {
      for (const auto& member : c->class_->body) {
        if (const auto* m = member.get_if<ClassMethod>()) {
          auto key = utils::prop_key_name(m->key);
          if (!key) continue;
          // Getters and setters are class methods of another kind, but they are read like
          // properties and so are filed with them.
          if (m->kind == MethodKind::Method) methods.insert(*key);
          else properties.insert(*key);
        } else if (const auto* p = member.get_if<ClassProp>()) {
          if (auto key = utils::prop_key_name(p->key)) properties.insert(*key);
        }
      }
    } else if (const auto* boxed = decl->get_if<Box<TsInterfaceDecl>>()) {
      for (const auto& member : (*boxed)->body.body) {
        if (const auto* m = member.get_if<TsMethodSignature>()) {
          if (auto key = sig_key_atom(*m->key, m->computed)) methods.insert(*key);
        } else if (const auto* p = member.get_if<TsPropertySignature>()) {
          if (auto key = sig_key_atom(*p->key, p->computed)) properties.insert(*key);
        } else if (const auto* g = member.get_if<TsGetterSignature>()) {
          if (auto key = sig_key_atom(*g->key, g->computed)) properties.insert(*key);
        } else if (const auto* s = member.get_if<TsSetterSignature>()) {
          if (auto key = sig_key_atom(*s->key, s->computed)) properties.insert(*key);
        }
      }
    }
  }
  return out;
}

// Builds the table on the first call and returns the same one afterwards, so members added to the
// class later are not seen.
const absl::flat_hash_map<Atom, bool>& ClassMembers::names() const {
  if (!names_) {
    names_.emplace();
    for (const auto& member : class_->body) {
      if (const auto* m = member.get_if<ClassMethod>()) {
        if (auto key = utils::prop_key_name(m->key)) {
          // An entry starts as true and can only turn false: `try_emplace` leaves an existing one
          // alone, so a getter `m` followed by a method `m` stays false whichever comes first.
          auto [at, fresh] = names_->try_emplace(*key, true);
          if (m->kind != MethodKind::Method || m->is_static) at->second = false;
        }
      } else if (const auto* p = member.get_if<ClassProp>()) {
        if (auto key = utils::prop_key_name(p->key)) (*names_)[*key] = false;
      }
    }
  }
  return *names_;
}

// Gives the same answers as the table without building one. `value_or(true)` makes the first match
// decide alone and later ones only lower the result: two method signatures `m` give true, a method
// and a static `m` give false, and no match gives none.
std::optional<bool> ClassMembers::search(const Atom& name) const {
  std::optional<bool> found;
  for (const auto& member : class_->body) {
    if (const auto* m = member.get_if<ClassMethod>()) {
      if (auto key = utils::prop_key_name(m->key); key && *key == name)
        found = found.value_or(true) && m->kind == MethodKind::Method && !m->is_static;
    } else if (const auto* p = member.get_if<ClassProp>()) {
      if (auto key = utils::prop_key_name(p->key); key && *key == name) found = false;
    }
  }
  return found;
}

// The threshold counts every entry of the class body, constructors included, not only the named
// ones.
bool ClassMembers::declares(const Atom& name) const {
  if (class_->body.size() <= kSearchedInPlace) return search(name).has_value();
  return names().contains(name);
}

bool ClassMembers::declares_method_only(const Atom& name) const {
  // A name the class does not declare has no result, which counts as false here.
  if (class_->body.size() <= kSearchedInPlace) return search(name).value_or(false);
  auto it = names().find(name);
  return it != names().end() && it->second;
}

// Handles two unrelated shapes: an optional call, and a `this[...]` read with a literal key. An
// optional chain returns from the first branch in every case, so it never reaches the second.
std::optional<Diagnostic> rewrite_member_ref(Expr& e, const ModuleMemberNames& module, const ClassMembers* enclosing,
                                             bool& rewrote) {
  if (auto* chain = e.get_if<OptChainExpr>()) {
    auto* call = chain->base->get_if<OptCall>();
    const Ident* member = call ? called_member(*call->callee) : nullptr;
    // The receiver's type is not known here, so one property of that name anywhere in the module's
    // top-level types is enough to keep `?.`: the value could then be a nullable function.
    if (!member || !module.methods.contains(member->sym) || module.properties.contains(member->sym)) return std::nullopt;
    // The call is moved out before `e` is assigned, because `e` owns the chain that holds it and
    // the assignment destroys that chain. The callee is kept as it was, so `o?.m?.(x)` becomes
    // `o?.m(x)`, still guarded on `o`.
    OptCall taken = std::move(*call);
    e = Expr(CallExpr{taken.span, CallTarget(std::move(taken.callee)), std::move(taken.args), std::move(taken.type_args)});
    rewrote = true;
    return std::nullopt;
  }
  auto* m = e.get_if<MemberExpr>();
  if (!m || !enclosing || !m->obj->is<ThisExpr>()) return std::nullopt;
  auto* computed = m->prop.get_if<ComputedPropName>();
  auto key = computed ? utils::literal_key_name(*computed->expr) : std::nullopt;
  // A key known only at run time, or one the enclosing class does not declare, is left as an index
  // read.
  if (!key || !enclosing->declares(*key)) return std::nullopt;
  // The printer reads a '*' or "__overload__" in a name as the mark of a name the passes made
  // (a spread argument, an overload), which would print this["a*b"] as the product this.a*b.
  const std::string_view text = key->str();
  if (text.find('*') != std::string_view::npos || text.find("__overload__") != std::string_view::npos)
    return construct_refused(fmt::format("reading the member \"{}\" as this[...]", text), m->span);
  // The new name takes the place of the key expression it replaces, so later diagnostics still
  // point at the source.
  m->prop = MemberKey(Ident{span_of(*computed->expr), *key, false});
  rewrote = true;
  return std::nullopt;
}

// A reference is written as an identifier whose text holds the `::`, such as `::byLength`,
// `this::m` or `o::m`. Callers must have ruled out callees, since nothing here tells a called name
// from one read as a value.
bool rewrite_function_value(Expr& e, const ModuleMemberNames& module, const ClassMembers* enclosing) {
  if (auto* id = e.get_if<Ident>()) {
    if (!module.functions.contains(id->sym)) return false;
    id->sym = Atom("::" + std::string(id->sym.str()));
    return true;
  }
  auto* m = e.get_if<MemberExpr>();
  const auto* prop = m ? m->prop.get_if<Ident>() : nullptr;
  if (!prop) return false;
  if (m->obj->is<ThisExpr>()) {
    // For `this` the class is known, so its own members decide instead of the module-wide sets.
    // Without an enclosing class the read stays as it is.
    if (!enclosing || !enclosing->declares_method_only(prop->sym)) return false;
    e = Expr(Ident{m->span, Atom("this::" + std::string(prop->sym.str())), false});
    return true;
  }
  // Another receiver named by a variable: a name the module's classes and interfaces declare
  // only as a method.
  const auto* obj = m->obj->get_if<Ident>();
  // The receiver is visited before the member read around it, so it may already be a reference;
  // without the `::` test, `f.m` on a function `f` would become `::f::m`. Receivers that are not
  // plain names, such as `a.b.m` or `g().m`, are left alone.
  if (!obj || obj->sym.str().starts_with("::") || !module.methods.contains(prop->sym) ||
      module.properties.contains(prop->sym))
    return false;
  e = Expr(Ident{m->span, Atom(std::string(obj->sym.str()) + "::" + std::string(prop->sym.str())), false});
  return true;
}

Diagnostic function_member_refused(const std::optional<Atom>& name, SourceSpan span) {
  return construct_refused(name ? fmt::format("reading `{}` of a function value", name->str())
                                : std::string("reading a computed member of a function value"),
                           span);
}

bool rewrite_class_value(Expr& e, const ModuleMemberNames& module) {
  // A module whose every class has static members, or that has none, has no name to look up.
  auto* id = e.get_if<Ident>();
  // The lookup is by exact text, so a name already turned into `A::class` is not found again.
  if (!id || module.classes.empty() || !module.classes.contains(id->sym)) return false;
  id->sym = Atom(std::string(id->sym.str()) + "::class");
  return true;
}

namespace {

// A plain name that an assignment (`f = g`, `f += 1`) or an update (`f++`) gives a value to,
// none for another expression.
const Ident* name_given_value(const Expr& e) {
  // Only a bare name counts: `o.f++` and `o.f = g` change a member, not the function, and give
  // null, as a destructuring target does.
  if (const auto* u = e.get_if<UpdateExpr>()) return u->arg->get_if<Ident>();
  const auto* a = e.get_if<AssignExpr>();
  if (!a) return nullptr;
  if (const auto* left = a->left.get_if<Box<Expr>>()) return (*left)->get_if<Ident>();
  const auto* id = a->left.as<Box<Pat>>()->get_if<BindingIdent>();
  return id ? &id->id : nullptr;
}

// The names given values by assignments and updates, in order, and the names that variables,
// parameters, patterns, imports and named function and class expressions bind (the names
// assignments give a value to left out).
class AssignedNames final : public visit::SkipTypes<visit::Visit> {
 public:
  struct Assigned {
    Atom name;
    SourceSpan span;
  };
  std::vector<Assigned> assigned;
  absl::flat_hash_set<Atom> bound;
  void visit_expr(const Expr& e) override {
    // Recorded before the walk goes deeper, so `f = g = h` lists `f` and then `g`.
    if (const Ident* name = name_given_value(e)) assigned.push_back({name->sym, span_of(e)});
    SkipTypes::visit_expr(e);
  }
  void visit_binding_ident(const BindingIdent& n) override { bound.insert(n.id.sym); }
  // The target of a plain assignment is held as a binding pattern. Walking into it would put the
  // name in `bound`, and the assignment would then hide itself from the check that uses both
  // lists; only the right side is walked.
  void visit_assign_expr(const AssignExpr& n) override {
    const auto* left = n.left.get_if<Box<Pat>>();
    if (left && (*left)->is<BindingIdent>()) return visit::visit_with(*n.right, *this);
    SkipTypes::visit_assign_expr(n);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) bound.insert(n.ident->sym);
    SkipTypes::visit_fn_expr(n);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) bound.insert(n.ident->sym);
    SkipTypes::visit_class_expr(n);
  }
  void visit_import_named_specifier(const ImportNamedSpecifier& n) override { bound.insert(n.local.sym); }
  void visit_import_default_specifier(const ImportDefaultSpecifier& n) override { bound.insert(n.local.sym); }
  void visit_import_star_as_specifier(const ImportStarAsSpecifier& n) override { bound.insert(n.local.sym); }
};

}  // namespace

// Reports each assignment to a name that only a function declaration can stand for. The module is
// walked a second time only if some function's name also appears in `others`, which spares most of
// the work when there is no candidate.
void refuse_function_assignments(const Module& module, const transforms::BoundNames& bound,
                                 std::vector<Diagnostic>& errors) {
  auto function_only = [&](const Atom& name) {
    return bound.functions.contains(name) && !bound.classes.contains(name) && !bound.enums.contains(name) &&
           !bound.namespaces.contains(name) && !bound.shorthand_pattern_keys.contains(name);
  };
  bool any = false;
  for (const auto& [name, count] : bound.functions) any = any || (bound.others.contains(name) && function_only(name));
  if (!any) return;
  AssignedNames names;
  visit::visit_with(module, names);
  for (const auto& a : names.assigned) {
    // Scopes are not tracked, so a name bound anywhere else is passed over: with `function f() {}`
    // and `function g(f) { f = 1; }`, the assignment may well be to the parameter, and nothing is
    // reported.
    if (!function_only(a.name) || names.bound.contains(a.name)) continue;
    errors.push_back(construct_refused(
        fmt::format("an assignment to `{}`, a function declaration (no variable in Kotlin),", a.name.str()), a.span));
  }
}

// `what` becomes the subject of the sentence, so callers pass a noun phrase, ending it with a
// comma where it carries an aside that has to be closed.
Diagnostic construct_refused(std::string_view what, SourceSpan span) {
  return Diagnostic::error(fmt::format("{} cannot be written as Kotlin", what)).with_span(span);
}

// Callers pass only `&&` and `||`; any other operator would be named `||` in the message. The test
// looks at literals and templates, through parentheses, and not at types: `x || 2` is refused,
// while `x || true` and `x || y` are not.
std::optional<Diagnostic> logical_of_literal_refused(const BinExpr& n) {
  auto no_boolean = [](const Expr& e) {
    const Expr* at = &utils::without_parens(e);
    if (at->is<Tpl>()) return true;
    const auto* lit = at->get_if<Lit>();
    return lit && (lit->is<Str>() || lit->is<Number>() || lit->is<Null>() || lit->is<BigInt>());
  };
  if (!no_boolean(*n.left) && !no_boolean(*n.right)) return std::nullopt;
  // The operator a logical assignment's lowering makes (`o.b = o.b || 2`) has no place of its
  // own; its operands keep the source's.
  SourceSpan at = n.span;
  // For a lowered `o.b || 2` the place reported is that of the `2`; the left operand is tried only
  // if the right one has no place either.
  if (at.is_dummy()) at = ast::span_of(*n.right);
  if (at.is_dummy()) at = ast::span_of(*n.left);
  return construct_refused(fmt::format("`{}` of a value that is no Boolean (a string, number or null, which the "
                                       "operator gives back as it is)",
                                       n.op == BinaryOperator::LogicalAnd ? "&&" : "||"),
                           at);
}

Diagnostic default_param_refused(SourceSpan span) {
  return Diagnostic::error(
             "a default parameter value of a function expression cannot be written as Kotlin, whose anonymous "
             "functions take none; declare the function with a name")
      .with_span(span);
}

Diagnostic generic_anonymous_refused(std::string_view what, SourceSpan span) {
  return Diagnostic::error(fmt::format("{} cannot be written as Kotlin, whose anonymous functions take no type "
                                       "parameters; declare the function with a name",
                                       what))
      .with_span(span);
}

// A quoted name clashes just as a bare one does, so both forms of the id are compared. The match
// is exact: `Value` is accepted.
std::optional<Diagnostic> enum_member_refused(const TsEnumMember& m) {
  const std::string_view name = m.id.is<Ident>() ? m.id.as<Ident>().sym.str() : m.id.as<Str>().value.str();
  if (name != "value" && name != "name" && name != "ordinal") return std::nullopt;
  return construct_refused(fmt::format("an enum member named `{}`, a name every enum class declares,", name), m.span);
}

// `["a"]` and `[1]` spell a fixed name and are not computed; a template, a BigInt or any other
// expression in the brackets is. Members without a key, such as constructors, give false.
bool has_computed_name(const ClassMember& m) {
  const PropKey* key = nullptr;
  if (const auto* method = m.get_if<ClassMethod>()) key = &method->key;
  else if (const auto* prop = m.get_if<ClassProp>()) key = &prop->key;
  const auto* computed = key ? key->get_if<ComputedPropName>() : nullptr;
  if (!computed) return false;
  const auto* lit = computed->expr->get_if<Lit>();
  return !lit || !(lit->is<Str>() || lit->is<Number>());
}

Diagnostic destructuring_refused(const ArrayPat& n) {
  return Diagnostic::error("an array destructuring pattern cannot be written as Kotlin; bind its elements one by one")
      .with_span(n.span);
}

Diagnostic destructuring_refused(const ObjectPat& n) {
  return Diagnostic::error("an object destructuring pattern cannot be written as Kotlin; bind its members one by one")
      .with_span(n.span);
}

// The walk comes first because it notes library calls and uses of names that are settled only by
// the call after it; leaving that call out would lose those rewrites and refusals.
std::vector<Diagnostic> rewrite_member_refs(Module& module) {
  MemberRefRewriter pass(module);
  visit::visit_mut_with(module, pass);
  pass.rewrite_library_calls(transforms::collect_bound_names(module.body));
  // A member of a local object is not moved on return by itself, so without the explicit move the
  // list would be copied.
  return std::move(pass.errors);
}

// A name absent from the sets, such as a class with static members or one a variable also binds,
// gives none. `member` matters only for a read by name, where it goes into the message.
std::optional<Diagnostic> name_use_refused(NameUse use, const Atom& name, SourceSpan span,
                                           const ModuleMemberNames& names, const Atom& member) {
  const std::string_view s = name.str();
  if (use == NameUse::kTypeOf && names.classes.contains(name))
    return construct_refused(fmt::format("`typeof` of the class or enum `{}`", s), span);
  if (use == NameUse::kComputedMember && names.classes.contains(name))
    return construct_refused(fmt::format("a member of the class or enum `{}` read by a computed key", s), span);
  if (use == NameUse::kNamedMember && names.plain_classes.contains(name))
    return construct_refused(
        fmt::format("reading `{}` of the class `{}`, which has no static members (no companion object)", member.str(), s),
        span);
  return std::nullopt;
}

// Looks only at variables declared directly in the module body, exported or not; those inside
// functions and blocks are not examined.
void refuse_unset_top_level_vars(const Module& module, std::vector<Diagnostic>& errors) {
  for (const ModuleItem& item : module.body) {
    const Decl* decl = nullptr;
    if (const auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
    else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) decl = &e->decl;
    const auto* v = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
    // A `declare` statement only describes a variable that exists elsewhere, so it needs no value.
    if (!v || (*v)->declare) continue;
    for (const VarDeclarator& d : (*v)->decls) {
      // Each declarator is judged alone: in `let a: number = 0, b: string;` only `b` is refused,
      // at its own place.
      if (d.init || d.definite) continue;
      // One of no type is refused on its own, asking for one.
      const auto* b = d.name.get_if<BindingIdent>();
      // Destructuring patterns are passed over here too, and an optional type can start as null.
      if (!b || !b->type_ann || (*b->type_ann)->type_ann->is<TsOptionalType>()) continue;
      errors.push_back(construct_refused("a top-level variable without a value (Kotlin's top-level properties start "
                                         "with one; give it a value, or a type that takes `undefined`)",
                                         d.span));
    }
  }
}

}  // namespace zek::kotlin
