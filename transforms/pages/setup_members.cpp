/*
 * Builds class members from the object a setup function returns and from those it passes to
 * __expose. build_setup_members drives the work: scan_setup_bindings first records a type for the
 * top-level bindings, or a ready forwarding method for a function that has no function type.
 * take_expose_call then takes the __expose statements out of the body while collecting their
 * members, and last the object of the final return is walked. The scan has to come first, because
 * both later steps look bindings up by name.
 */
#include "transforms/pages/setup_members.h"

#include <absl/container/flat_hash_set.h>

#include <string>
#include <utility>

#include "transforms/common/param_shapes.h"
#include "transforms/components/shapes.h"
#include "transforms/pages/delegated_members.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/setup_links.h"
#include "transforms/pages/type_inference.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"

namespace zek::pages {

using namespace zek::ast;

namespace {

// forwarding_method gives this name to the rest parameter and params_to_call_args reads it back
// inside arrayOf(...), so both must use the same constant.
constexpr std::string_view kSpreadName = "do_not_transform_spread";

// X = f(gen_X_fn, ...): the declared name X under its link name.
void note_link(const VarDeclarator& d, std::unordered_map<Atom, Atom>& links) {
  const auto* id = d.name.get_if<BindingIdent>();
  if (!id || id->type_ann || !d.init) return;
  const auto* call = (*d.init)->get_if<CallExpr>();
  if (!call || call->args.empty()) return;
  const auto* first = call->args[0].expr->get_if<Ident>();
  const Atom linked = link_name(id->id.sym.str());
  // For `const add = ZEKAndroid.getKotlinFunction(gen_add_fn)` this stores gen_add_fn -> add. The
  // callee is not examined: the match between the first argument and link_name("add") decides.
  if (first && first->sym == linked) links[linked] = id->id.sym;
}

const VarDecl* var_decl_of(const Stmt& s) {
  const auto* decl = s.get_if<Decl>();
  const auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
  return var ? &**var : nullptr;
}

TsTypeAnn fn_type_ann(TsFnType t) { return TsTypeAnn{SourceSpan(), Box<TsType>(TsType(TsFnOrConstructorType(std::move(t))))}; }

// Nothing comes back when the parameters cannot be written as a function type. The scan answers
// that with a forwarding method, while a method inside an object literal simply gets no member.
std::optional<TsTypeAnn> function_type_ann(const Function& f) {
  auto t = transforms::fn_type_from_params(f.params, f.return_type ? &**f.return_type : nullptr);
  if (!t) return std::nullopt;
  return fn_type_ann(std::move(*t));
}

// `function sum(a: number, ...r: T): number` becomes a method sum with the body `return
// callKotlinFunction(this.$exposed["sum"]!, [a, arrayOf(...do_not_transform_spread)]) as number`,
// its rest parameter renamed to match.
Function forwarding_method(const Atom& name, const Function& f) {
  List<Param> params;
  for (const Param& p : f.params) {
    if (p.pat.is<BindingIdent>() || p.pat.is<AssignPat>()) {
      params.push_back(p);
    } else if (const auto* rest = p.pat.get_if<RestPat>()) {
      const auto* arg = rest->arg->get_if<BindingIdent>();
      if (!arg) continue;
      BindingIdent spread{Ident{SourceSpan(), Atom(kSpreadName), false}, arg->type_ann};
      params.push_back(Param{SourceSpan(), p.decorators,
                             Pat(RestPat{rest->span, rest->dot3_token, Box<Pat>(Pat(std::move(spread))), rest->type_ann})});
    }
  }
  List<ExprOrSpread> call_args;
  // this.$exposed["name"]!
  Box<Expr> entry = tk::index({.span = SourceSpan(),
                               .obj = components::member_expr(tk::this_expr(SourceSpan()), "$exposed"),
                               .index = components::str_expr(name.str())});
  call_args.push_back(tk::arg(Box<Expr>(TsNonNullExpr{SourceSpan(), std::move(entry)})));
  // The arguments come from the parameters just built, not from f.params, so the list passed on
  // agrees with the new signature and its renamed rest parameter.
  List<ExprOrSpread> forwarded = params_to_call_args(params);
  // With no arguments the array is left out and the call has the function entry as its sole
  // argument.
  if (!forwarded.empty()) {
    List<Opt<ExprOrSpread>> elems;
    for (ExprOrSpread& a : forwarded) elems.push_back(std::move(a));
    call_args.push_back(tk::arg(Box<Expr>(ArrayLit{SourceSpan(), std::move(elems)})));
  }
  Box<Expr> call = components::call_expr(components::name_expr("callKotlinFunction"), std::move(call_args));
  List<Stmt> body;
  // A declared return type brings both the return and a cast of the call's result to that type;
  // without one the call stands as a plain statement and its result is dropped.
  if (f.return_type)
    body.push_back(tk::return_stmt(SourceSpan(), Box<Expr>(TsAsExpr{SourceSpan(), false, std::move(call), (*f.return_type)->type_ann})));
  else
    body.push_back(tk::expr_stmt(SourceSpan(), std::move(call)));
  // Starting from a copy keeps the rest of the declaration, such as its type parameters and return
  // type; the parameters and the body are replaced.
  Function out = f;
  out.params = std::move(params);
  out.body = components::block(std::move(body));
  return out;
}

ClassMember forwarded_method(const Atom& name, const Function& fn) {
  return ClassMember(components::method(PropKey(Ident{SourceSpan(), name, false}), fn));
}

std::optional<std::string> key_text(const PropKey& key, const ObjectLitItem& item, components::Refusals& refusals) {
  return components::key_text_or_refuse(key, utils::object_entry_span(item), refusals);
}

// Lets a generated member point at its key in the source object; a key of a kind not tested here
// gives an empty span.
SourceSpan key_span(const PropKey& key) {
  if (const auto* id = key.get_if<Ident>()) return id->span;
  if (const auto* s = key.get_if<Str>()) return s->span;
  if (const auto* n = key.get_if<Number>()) return n->span;
  if (const auto* c = key.get_if<ComputedPropName>()) return c->span;
  if (const auto* b = key.get_if<BigInt>()) return b->span;
  return SourceSpan();
}

}  // namespace

// `(a, b = 2, ...r)` gives `a, b, arrayOf(...do_not_transform_spread)`. The rest parameter's own
// name is not read, so the caller must have renamed it first, as forwarding_method does.
List<ExprOrSpread> params_to_call_args(const List<Param>& params) {
  List<ExprOrSpread> out;
  for (const Param& p : params) {
    if (const auto* id = p.pat.get_if<BindingIdent>()) {
      out.push_back(tk::arg(Box<Expr>(id->id)));
    } else if (const auto* assign = p.pat.get_if<AssignPat>()) {
      if (const auto* left = assign->left->get_if<BindingIdent>()) out.push_back(tk::arg(Box<Expr>(left->id)));
    } else if (p.pat.is<RestPat>()) {
      List<ExprOrSpread> spread;
      spread.push_back(ExprOrSpread{SourceSpan(), components::name_expr(kSpreadName)});
      out.push_back(tk::arg(components::call_expr(components::name_expr("arrayOf"), std::move(spread))));
    }
  }
  return out;
}

BindingTypes scan_setup_bindings(const List<Stmt>& stmts, ForwardingMethods& forwarders) {
  // A link such as `const f = ...(gen_f_fn)` follows the function it names, so the links are
  // gathered in a pass of their own before the first function is looked up.
  std::unordered_map<Atom, Atom> links;
  for (const Stmt& s : stmts)
    if (const VarDecl* var = var_decl_of(s))
      for (const VarDeclarator& d : var->decls) note_link(d, links);
  BindingTypes types;
  for (const Stmt& s : stmts) {
    if (const VarDecl* var = var_decl_of(s)) {
      for (const VarDeclarator& d : var->decls) {
        const auto* id = d.name.get_if<BindingIdent>();
        if (!id) continue;
        // A written annotation wins over inference. A binding with neither gets no entry, and its
        // absence is what later makes a returned member fall back to an optional any.
        if (id->type_ann) {
          types.insert_or_assign(id->id.sym, **id->type_ann);
        } else if (d.init) {
          if (auto t = infer_expr_type(**d.init, nullptr, false)) types.insert_or_assign(id->id.sym, std::move(t->type_ann));
        }
      }
      continue;
    }
    const auto* decl = s.get_if<Decl>();
    const auto* fn = decl ? decl->get_if<FnDecl>() : nullptr;
    if (!fn) continue;
    const Function& f = *fn->function;
    std::optional<TsTypeAnn> type;
    // A function with type parameters of its own goes straight to the forwarders, without trying
    // for a function type.
    if (!f.type_params) type = function_type_ann(f);
    if (type) {
      // A linked function is declared as gen_f_fn while the exposed and returned objects speak of
      // f, so its type is filed under f.
      auto link = links.find(fn->ident.sym);
      types.insert_or_assign(link != links.end() ? link->second : fn->ident.sym, std::move(*type));
    } else {
      forwarders.insert_or_assign(fn->ident.sym, forwarding_method(fn->ident.sym, f));
    }
  }
  return types;
}

List<ClassMember> build_exposed_members(const List<ObjectLitItem>& props, const BindingTypes& types,
                                        const ForwardingMethods& forwarders, components::Refusals& refusals) {
  List<ClassMember> out;
  // A recorded type takes precedence over a forwarding method, and a binding found in neither
  // table adds no member.
  auto typed_or_forwarded = [&](const Atom& binding, const Atom& member_name, SourceSpan span) {
    if (auto t = types.find(binding); t != types.end()) {
      out.push_back(make_delegated_member("$exposed", member_name, t->second, true, span));
    } else if (auto w = forwarders.find(binding); w != forwarders.end()) {
      out.push_back(forwarded_method(binding, w->second));
    }
  };
  for (const ObjectLitItem& item : props) {
    const Prop* p = prop_of(item);
    if (!p) continue;
    if (const auto* shorthand = p->get_if<Ident>()) {
      typed_or_forwarded(shorthand->sym, shorthand->sym, shorthand->span);
    } else if (const auto* kv = p->get_if<KeyValueProp>()) {
      auto key = key_text(kv->key, item, refusals);
      if (!key) continue;
      // For `{ total: count }` with a typed count, the type is looked up under count and the
      // member is called total.
      if (const auto* v = kv->value->get_if<Ident>()) {
        typed_or_forwarded(v->sym, Atom(*key), key_span(kv->key));
      } else if (auto t = infer_expr_type(*kv->value, nullptr, false)) {
        out.push_back(make_delegated_member("$exposed", Atom(*key), t->type_ann, true, key_span(kv->key)));
      }
    } else if (const auto* m = p->get_if<MethodProp>()) {
      auto key = key_text(m->key, item, refusals);
      if (!key) continue;
      // A method written in the object is no top-level declaration, so the scan made no forwarder
      // for it; without a function type it is left out.
      if (auto t = function_type_ann(*m->function))
        out.push_back(make_delegated_member("$exposed", Atom(*key), *t, true, key_span(m->key)));
    }
  }
  return out;
}

bool take_expose_call(const Stmt& stmt, const BindingTypes& types, const ForwardingMethods& forwarders,
                      List<ClassMember>& exposed, components::Refusals& refusals) {
  const auto* es = stmt.get_if<ExprStmt>();
  const auto* call = es ? es->expr->get_if<CallExpr>() : nullptr;
  const auto* callee = call ? call->callee.get_if<Box<Expr>>() : nullptr;
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  if (!id || id->sym.str() != "__expose") return true;
  // The statement is dropped even when its argument is missing or is not an object literal; it
  // then adds no members.
  if (!call->args.empty())
    if (const auto* object = call->args[0].expr->get_if<ObjectLit>())
      for (ClassMember& m : build_exposed_members(object->props, types, forwarders, refusals)) exposed.push_back(std::move(m));
  return false;
}

List<ClassMember> build_setup_members(Function& setup, std::unordered_map<Atom, TsTypeAnn>& member_types,
                                      components::Refusals& refusals) {
  List<ClassMember> out;
  if (!setup.body) return out;
  ForwardingMethods forwarders;
  BindingTypes types = scan_setup_bindings(setup.body->stmts, forwarders);
  // Filled before the early returns below, so the caller receives the binding types even when the
  // setup has no final object.
  for (const auto& [name, type] : types) member_types.insert_or_assign(name, type);
  List<Stmt> kept;
  // Statements are moved out one at a time and the body is replaced after the loop. The types and
  // forwarders hold values of their own, so they stay usable.
  for (Stmt& s : setup.body->stmts)
    if (take_expose_call(s, types, forwarders, out, refusals)) kept.push_back(std::move(s));
  setup.body->stmts = std::move(kept);
  // A body made up of __expose statements alone is empty by now, and back() needs at least one
  // element.
  if (setup.body->stmts.empty()) return out;
  const auto* ret = setup.body->stmts.back().get_if<ReturnStmt>();
  const auto* object = ret && ret->arg ? (*ret->arg)->get_if<ObjectLit>() : nullptr;
  if (!object) return out;
  // Unlike an exposed binding, a returned one without a recorded type is kept, typed as optional
  // any. This includes the functions that went to the forwarders.
  auto binding_type = [&](const Atom& name) {
    auto t = types.find(name);
    return t != types.end() ? t->second : toolkit::make_optional_any_type_ann();
  };
  // A class has one member of a name: a binding both exposed and returned keeps its exposed
  // member, which comes first.
  absl::flat_hash_set<Atom> made;
  for (const ClassMember& m : out) {
    const PropKey* key = nullptr;
    if (const auto* prop = m.get_if<ClassProp>()) key = &prop->key;
    if (const auto* method = m.get_if<ClassMethod>()) key = &method->key;
    // Members with string or computed keys are not recorded, so they take no part in the duplicate
    // check.
    if (const auto* id = key ? key->get_if<Ident>() : nullptr) made.insert(id->sym);
  }
  const size_t first_returned = out.size();
  for (const ObjectLitItem& item : object->props) {
    const Prop* p = prop_of(item);
    if (!p) continue;
    if (const auto* shorthand = p->get_if<Ident>()) {
      out.push_back(make_delegated_member("$setupState", shorthand->sym, binding_type(shorthand->sym), false, SourceSpan()));
    } else if (const auto* kv = p->get_if<KeyValueProp>()) {
      if (const auto* v = kv->value->get_if<Ident>()) {
        if (auto key = key_text(kv->key, item, refusals))
          out.push_back(make_delegated_member("$setupState", Atom(*key), binding_type(v->sym), false, key_span(kv->key)));
      } else if (auto t = infer_expr_type(*kv->value, nullptr, false)) {
        if (auto key = key_text(kv->key, item, refusals))
          out.push_back(make_delegated_member("$setupState", Atom(*key), t->type_ann, false, key_span(kv->key)));
      }
    } else if (const auto* m = p->get_if<MethodProp>()) {
      const auto* id = m->key.get_if<Ident>();
      if (!id) continue;
      if (auto t = function_type_ann(*m->function))
        out.push_back(make_delegated_member("$setupState", id->sym, *t, false, SourceSpan()));
    }
  }
  List<ClassMember> returned;
  for (size_t i = first_returned; i < out.size(); ++i) {
    // Reading each one as a ClassProp relies on the loop above adding nothing but delegated
    // members; forwarding methods occur solely in the exposed part before first_returned.
    const auto* id = out[i].as<ClassProp>().key.get_if<Ident>();
    // insert also records the name, so of two returned members with one name the first stays. With
    // count exposed and `{ count, total }` returned, the result is the exposed count followed by
    // total.
    if (!id || made.insert(id->sym).second) returned.push_back(std::move(out[i]));
  }
  // Cuts off the moved-from and dropped entries before the surviving ones are appended again.
  out.resize(first_returned);
  for (ClassMember& m : returned) out.push_back(std::move(m));
  return out;
}

}  // namespace zek::pages
