/*
 * Gives each bodiless overload signature code that calls the implementation following it, and
 * separately gives optional parameters a null default. Module items and class members are walked
 * in order, with classify_overload_member tracking the open group while the caller collects
 * pointers to its signatures. When the implementation arrives, its parameters become a table, and
 * each signature's call is built by matching its own parameter names against that table.
 * Signatures are rewritten in place, so the lists they sit in must not grow or shrink during the
 * walk. A group that cannot be forwarded throws a Refusal, which the entry point turns into a
 * diagnostic. The defaulting pass shares no state with this and relies on paired enter and leave
 * calls.
 */
#include "transforms/common/overloads.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "common/diagnostics.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

using ExcludedNames = absl::flat_hash_set<Atom>;

// A group of signatures that cannot be forwarded to its implementation as written: the
// compile fails at the place named, as the entry reports it.
struct Refusal {
  std::string message;
  SourceSpan span;
};

// Unwinds out of any depth of the walk to lower_overload_signatures, so the helpers need no error
// result of their own.
[[noreturn]] void refuse(std::string message, SourceSpan span) { throw Refusal{std::move(message), span}; }

std::string quoted(const Atom& name) { return "`" + std::string(name.str()) + "`"; }

[[noreturn]] void open_group_error(const Atom& name, SourceSpan at) {
  refuse("the overload signatures of " + quoted(name) + " are not followed at once by its implementation", at);
}

[[noreturn]] void pattern_param_error(SourceSpan at) {
  refuse("a destructuring parameter of an overloaded function cannot be forwarded; name the parameter", at);
}

// Accepts both the bare form `@Overload` and the called form `@Overload()`, whatever the
// arguments. A callee that is not an expression, or a name reached through a member access, does
// not count.
bool is_overload_decorator(const Decorator& d) {
  const Expr* e = &*d.expr;
  if (const auto* call = e->get_if<CallExpr>()) {
    const auto* callee = call->callee.get_if<Box<Expr>>();
    if (!callee) return false;
    e = &**callee;
  }
  const auto* id = e->get_if<Ident>();
  return id && id->sym.str() == "Overload";
}

// The names whose bare use as a parameter type gets no cast in the forwarding call. Parameters
// carrying an `in`, `out` or `const` modifier are left out of the set, so types naming them are
// still cast to.
ExcludedNames collect_type_param_names(const Opt<Box<TsTypeParamDecl>>& params) {
  ExcludedNames out;
  if (!params) return out;
  for (const TsTypeParam& p : (*params)->params)
    if (!p.is_in && !p.is_out && !p.is_const) out.insert(p.name.sym);
  return out;
}

// The type an argument is cast to when forwarded, or none for an unannotated parameter. Only a
// type that is itself an excluded name is dropped: with `T` excluded, `x: T` yields none while `x:
// T[]` keeps its type. The result is a clone because the implementation keeps its own annotation.
std::optional<TsType> param_type(const Opt<Box<TsTypeAnn>>& ann, const ExcludedNames& excluded) {
  if (!ann) return std::nullopt;
  const TsType& t = *(*ann)->type_ann;
  if (const auto* ref = t.get_if<TsTypeRef>()) {
    const auto* id = ref->type_name.get_if<Ident>();
    if (id && excluded.contains(id->sym)) return std::nullopt;
  }
  return toolkit::clone(t);
}

// Whether the parameter has a name the signatures can pass it by (a pattern has none: it gets
// nothing from them).
bool add_impl_param(ImplParamTable& table, const Pat& pat, const ExcludedNames& excluded) {
  if (const auto* id = pat.get_if<BindingIdent>()) {
    table.insert_or_assign(id->id.sym, ImplParam{std::nullopt, param_type(id->type_ann, excluded), false});
  } else if (const auto* rest = pat.get_if<RestPat>()) {
    const auto* id = rest->arg->get_if<BindingIdent>();
    if (!id) return false;
    // The annotation of a rest parameter may sit on the name or on the rest pattern; the one on
    // the name wins.
    const auto& ann = id->type_ann ? id->type_ann : rest->type_ann;
    table.insert_or_assign(id->id.sym, ImplParam{std::nullopt, param_type(ann, excluded), true});
  } else if (const auto* a = pat.get_if<AssignPat>()) {
    const auto* id = a->left->get_if<BindingIdent>();
    if (!id) return false;
    table.insert_or_assign(id->id.sym, ImplParam{toolkit::clone(a->right), param_type(id->type_ann, excluded), false});
  } else {
    return false;
  }
  return true;
}

// The signatures pass the implementation's parameters in order: a named one after one without
// a name would take the arguments of the one before it.
struct UnnamedImplParams {
  // Where the first parameter without a name stands. It is kept so that an error raised at a later
  // named parameter points at the pattern that caused it.
  std::optional<SourceSpan> first;
  void add(ImplParamTable& table, const Pat& pat, const ExcludedNames& excluded) {
    const bool named = add_impl_param(table, pat, excluded);
    // A trailing pattern is accepted: `f(a, {b})` passes, and the calls simply stop after `a`.
    // `f({a}, b)` is refused at `{a}`, once `b` is reached. Invalid nodes are not recorded here.
    if (!named && !first && !pat.is<Invalid>()) first = span_of(pat);
    if (named && first) pattern_param_error(*first);
  }
};

ImplParamTable table_of_function(const Function& f, const ExcludedNames& excluded) {
  ImplParamTable table;
  UnnamedImplParams unnamed;
  for (const Param& p : f.params) unnamed.add(table, p.pat, excluded);
  return table;
}

// Works as table_of_function does, but a constructor parameter can also be a property declaration,
// which is refused before it reaches the table.
ImplParamTable table_of_constructor(const Constructor& c, const ExcludedNames& excluded) {
  ImplParamTable table;
  UnnamedImplParams unnamed;
  for (const CtorParam& p : c.params) {
    const auto* param = p.get_if<Param>();
    if (!param)
      refuse("a parameter property in the implementation of an overloaded constructor cannot be forwarded; "
             "declare the property in the class",
             span_of(p));
    unnamed.add(table, param->pat, excluded);
  }
  return table;
}

// The names a signature can pass on, in its own order. Plain and rest parameters qualify; anything
// else, including a parameter with a default value, is refused at the parameter's position.
std::vector<Atom> signature_names(const Function& f) {
  std::vector<Atom> names;
  for (const Param& p : f.params) {
    if (const auto* id = p.pat.get_if<BindingIdent>()) {
      names.push_back(id->id.sym);
      continue;
    }
    if (const auto* rest = p.pat.get_if<RestPat>()) {
      if (const auto* id = rest->arg->get_if<BindingIdent>()) {
        names.push_back(id->id.sym);
        continue;
      }
    }
    pattern_param_error(p.span);
  }
  return names;
}

std::vector<Atom> constructor_signature_names(const Constructor& c) {
  std::vector<Atom> names;
  for (const CtorParam& p : c.params) {
    const auto* param = p.get_if<Param>();
    const auto* id = param ? param->pat.get_if<BindingIdent>() : nullptr;
    if (!param)
      refuse("a parameter property is only allowed in a constructor's implementation, not in its overload signature",
             span_of(p));
    if (!id) pattern_param_error(span_of(p));
    names.push_back(id->id.sym);
  }
  return names;
}

bool is_void(const TsType& t) {
  const auto* k = t.get_if<TsKeywordType>();
  return k && k->kind == TsKeywordKind::TsVoidKeyword;
}

// Gives a function or method signature its marker and the body that forwards to the
// implementation through `callee`.
void fill_overload_signature(const Atom& name, Box<Expr> callee, Function& sig, const ImplParamTable& table,
                             const Opt<Box<TsTypeAnn>>& impl_return) {
  // A cast is needed when the signature states a return type and the implementation's is absent or
  // not recognised as equal. A signature without a return type returns the call as it is.
  std::optional<TsType> cast;
  if (sig.return_type) {
    const TsType& r = *(*sig.return_type)->type_ann;
    if (!impl_return || !overload_types_equal(r, *(*impl_return)->type_ann)) cast = toolkit::clone(r);
  }
  Box<Expr> call = tk::call({.span = SourceSpan(), .callee = std::move(callee),
                             .args = build_forwarding_args(signature_names(sig), table)});
  sig.decorators.push_back(Decorator{SourceSpan(), tk::ident_expr({.span = SourceSpan(), .name = Atom(kOverloadMarker)})});
  List<Stmt> body;
  // A void signature over an implementation with another return type has no value to hand back, so
  // the call stands as a statement. With `f(a): string` over an implementation returning `string |
  // number`, the body is instead `return f(...) as string`.
  if (cast && is_void(*cast)) {
    body.push_back(tk::expr_stmt(SourceSpan(), std::move(call)));
  } else {
    if (cast) call = Box<Expr>(Expr(TsAsExpr{SourceSpan(), false, std::move(call), Box<TsType>(std::move(*cast))}));
    body.push_back(tk::return_stmt(SourceSpan(), std::move(call)));
  }
  sig.body = tk::block(SourceSpan(), std::move(body));
}

// Kotlin delegates in the constructor's header, so the call `this(...)` goes into super_expr and
// no body is made. Otherwise the signature gets a body calling `self.init(...)`, and its key is
// replaced by a marker name that tells it apart from the implementation.
void fill_constructor_signature(TargetLanguage target, Constructor& sig, const ImplParamTable& table) {
  List<ExprOrSpread> args = build_forwarding_args(constructor_signature_names(sig), table);
  if (target == TargetLanguage::Kotlin) {
    sig.super_expr = CallExpr{SourceSpan(), CallTarget(tk::this_expr(SourceSpan())), std::move(args), std::nullopt};
    return;
  }
  sig.key = PropKey(tk::ident({.span = SourceSpan(), .name = Atom("constructor__overload__")}));
  Box<Expr> init = tk::call({.span = SourceSpan(),
                             .callee = tk::member({.span = SourceSpan(),
                                                   .obj = tk::ident_expr({.span = SourceSpan(), .name = Atom("self")}),
                                                   .prop = Atom("init")}),
                             .args = std::move(args)});
  List<Stmt> body;
  body.push_back(tk::expr_stmt(SourceSpan(), std::move(init)));
  sig.body = tk::block(SourceSpan(), std::move(body));
}

// The candidate function declaration of a module item, if it is one (a `declare` function is
// no candidate and does not touch the group either: `skip` is set).
FnDecl* module_fn(ModuleItem& item, bool& skip) {
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  else if (auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) decl = &e->decl;
  auto* fn = decl ? decl->get_if<FnDecl>() : nullptr;
  if (fn && fn->declare) {
    skip = true;
    return nullptr;
  }
  return fn;
}

Class* module_class(ModuleItem& item) {
  Decl* decl = nullptr;
  if (auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
  else if (auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) decl = &e->decl;
  auto* c = decl ? decl->get_if<ClassDecl>() : nullptr;
  return c ? &*c->class_ : nullptr;
}

// Groups and fills the members of one class. The group and the list of signatures are local, so
// nothing carries over from the module level or from another class.
void lower_class(TargetLanguage target, Class& cls) {
  OverloadGroup group;
  std::vector<ClassMember*> sigs;
  for (ClassMember& m : cls.body) {
    // A stray semicolon between a signature and its implementation does not break the group.
    if (m.is<EmptyStmt>()) continue;
    Atom name;
    SourceSpan at;
    const List<Decorator>* decorators = nullptr;
    bool has_body = false;
    // A constructor that already has a delegating call is not a candidate, so like a field it ends
    // in the error below if it stands inside an open group.
    if (auto* c = m.get_if<Constructor>(); c && c->key.is<Ident>() && !c->super_expr) {
      name = c->key.as<Ident>().sym;
      at = c->key.as<Ident>().span;
      // Constructors are judged by the decorators of their class, so a class marked `@Overload`
      // has its constructor group dropped.
      decorators = &cls.decorators;
      has_body = c->body.has_value();
    } else if (auto* meth = m.get_if<ClassMethod>(); meth && meth->key.is<Ident>() && !meth->is_abstract) {
      name = meth->key.as<Ident>().sym;
      at = meth->key.as<Ident>().span;
      decorators = &meth->function->decorators;
      has_body = meth->function->body.has_value();
    } else {
      if (group.name) open_group_error(*group.name, span_of(m));
      continue;
    }
    switch (classify_overload_member(name, at, *decorators, has_body, group)) {
      case OverloadRole::Signature: sigs.push_back(&m); break;
      case OverloadRole::Dropped: sigs.clear(); break;
      case OverloadRole::Ordinary: break;
      case OverloadRole::Implementation: {
        if (auto* impl = m.get_if<Constructor>()) {
          // Constructors use the type parameters of the class, whereas methods use only those
          // declared on the method itself.
          ImplParamTable table = table_of_constructor(*impl, collect_type_param_names(cls.type_params));
          // Groups are formed by name alone, so the kind of each collected member is checked again
          // before it is filled.
          for (ClassMember* s : sigs)
            if (auto* c = s->get_if<Constructor>()) fill_constructor_signature(target, *c, table);
        } else {
          const Function& f = *m.as<ClassMethod>().function;
          ImplParamTable table = table_of_function(f, collect_type_param_names(f.type_params));
          for (ClassMember* s : sigs) {
            auto* meth = s->get_if<ClassMethod>();
            if (!meth) continue;
            // Built anew for each signature because the callee is moved into that signature's
            // call.
            Box<Expr> callee = tk::member({.span = SourceSpan(), .obj = tk::this_expr(SourceSpan()), .prop = name});
            fill_overload_signature(name, std::move(callee), *meth->function, table, f.return_type);
          }
        }
        sigs.clear();
        break;
      }
    }
  }
}

}  // namespace

// One step of the grouping, with group.name holding the name of the open group, if there is one.
// For `f(a); f(a, b); f(a, b, c) {}` the answers are Signature, Signature, Implementation, and the
// group is closed again afterwards. The caller must keep its signature list in step: add on
// Signature, and clear on Dropped and Implementation.
OverloadRole classify_overload_member(const Atom& name, SourceSpan at, const List<Decorator>& decorators,
                                      bool has_body, OverloadGroup& group) {
  if (!has_body) {
    // The first signature opens the group; a later one must carry the same name, as groups cannot
    // interleave.
    if (!group.name) group.name = name;
    else if (*group.name != name)
      open_group_error(*group.name, at);
    return OverloadRole::Signature;
  }
  if (!group.name) return OverloadRole::Ordinary;
  // An `@Overload` mark on the body closes the group without forwarding, leaving the signatures as
  // written. This runs before the name check, so a marked body with a different name raises no
  // error.
  for (const Decorator& d : decorators) {
    if (is_overload_decorator(d)) {
      group.name.reset();
      return OverloadRole::Dropped;
    }
  }
  if (*group.name != name)
    open_group_error(*group.name, at);
  group.name.reset();
  return OverloadRole::Implementation;
}

// Builds one argument per table entry, in table order, matching by name and not by position. For
// an implementation `f<T>(a: string, b: number = 1, c: T)` and a signature `f(a, c)`, the result
// is `a as string, 1, c`. The table is taken by value because default expressions are moved out of
// it, and the caller needs them intact for the next signature.
List<ExprOrSpread> build_forwarding_args(const std::vector<Atom>& names, ImplParamTable table) {
  List<ExprOrSpread> args;
  for (auto& [name, entry] : table) {
    bool passed = false;
    for (const Atom& n : names) passed = passed || n == name;
    if (!passed) {
      // The position must still be filled, or later arguments would shift into it: the
      // implementation's default is used if it has one, else null.
      args.push_back(ExprOrSpread{std::nullopt, entry.default_ ? std::move(*entry.default_) : tk::null_expr(SourceSpan())});
      continue;
    }
    Box<Expr> value = tk::ident_expr({.span = SourceSpan(), .name = name});
    if (entry.type)
      value = Box<Expr>(Expr(TsAsExpr{SourceSpan(), false, std::move(value), Box<TsType>(toolkit::clone(*entry.type))}));
    args.push_back(ExprOrSpread{entry.rest ? Opt<SourceSpan>(SourceSpan()) : std::nullopt, std::move(value)});
  }
  return args;
}

// Decides whether the forwarded result can be returned without a cast, so an unrecognised pair of
// types answers false and merely gains one. Only optional types, unions, simple type names and
// keywords can compare equal.
bool overload_types_equal(const TsType& a, const TsType& b) {
  const auto* oa = a.get_if<TsOptionalType>();
  const auto* ob = b.get_if<TsOptionalType>();
  if (oa || ob) return oa && ob && overload_types_equal(*oa->type_ann, *ob->type_ann);
  if (const auto* ua = a.get_if<TsUnionOrIntersectionType>()) {
    const auto* ub = b.get_if<TsUnionOrIntersectionType>();
    if (!ub || !ua->is<TsUnionType>() || !ub->is<TsUnionType>()) return false;
    const auto& ta = ua->as<TsUnionType>().types;
    const auto& tb = ub->as<TsUnionType>().types;
    if (ta.size() != tb.size()) return false;
    // Members are compared pairwise in written order, so `A | B` and `B | A` count as different.
    for (size_t i = 0; i < ta.size(); ++i)
      if (!overload_types_equal(*ta[i], *tb[i])) return false;
    return true;
  }
  // References compare by their identifier alone; a qualified name on either side makes them
  // unequal.
  if (const auto* ra = a.get_if<TsTypeRef>()) {
    const auto* rb = b.get_if<TsTypeRef>();
    const auto* na = ra->type_name.get_if<Ident>();
    const auto* nb = rb ? rb->type_name.get_if<Ident>() : nullptr;
    return na && nb && na->sym == nb->sym;
  }
  if (const auto* ka = a.get_if<TsKeywordType>()) {
    const auto* kb = b.get_if<TsKeywordType>();
    return kb && ka->kind == kb->kind;
  }
  return false;
}

namespace {

// The module-level counterpart of lower_class, for plain and exported function declarations. The
// collected pointers refer into the items, which are edited but never moved here.
void lower_module_items(TargetLanguage target, List<ModuleItem>& items) {
  OverloadGroup group;
  std::vector<FnDecl*> sigs;
  for (ModuleItem& item : items) {
    bool skip = false;
    if (FnDecl* fn = module_fn(item, skip)) {
      const Atom name = fn->ident.sym;
      switch (classify_overload_member(name, fn->ident.span, fn->function->decorators, fn->function->body.has_value(), group)) {
        case OverloadRole::Signature: sigs.push_back(fn); break;
        case OverloadRole::Dropped: sigs.clear(); break;
        case OverloadRole::Ordinary: break;
        case OverloadRole::Implementation: {
          const Function& f = *fn->function;
          ImplParamTable table = table_of_function(f, collect_type_param_names(f.type_params));
          for (FnDecl* s : sigs)
            fill_overload_signature(name, tk::ident_expr({.span = SourceSpan(), .name = name}), *s->function, table,
                                    f.return_type);
          sigs.clear();
          break;
        }
      }
      continue;
    }
    // A `declare` function neither joins nor ends a group, so it may stand between a signature and
    // its implementation.
    if (skip) continue;
    if (Class* cls = module_class(item)) {
      // A class closes a module-level group that is still open; its members group apart.
      group.name.reset();
      sigs.clear();
      lower_class(target, *cls);
      continue;
    }
    // Any other item, such as an import or a variable, may not come between signatures and their
    // implementation.
    if (group.name) open_group_error(*group.name, span_of(item));
  }
}

}  // namespace

// Returns nothing on success. On an error the walk stops at once, and groups completed before the
// refused one have already been rewritten in `items`.
std::optional<Diagnostic> lower_overload_signatures(TargetLanguage target, List<ModuleItem>& items) {
  try {
    lower_module_items(target, items);
  } catch (Refusal& r) {
    return Diagnostic::error(std::move(r.message)).with_span(r.span);
  }
  return std::nullopt;
}

// ---- OptionalParamDefaulter

visit::Flow OptionalParamDefaulter::enter_var_decl(VarDecl&) {
  in_var_decl_ = true;
  return visit::Flow::Descend;
}

// Cleared, not restored: the parameters of functions after a nested declaration get their
// defaults again.
void OptionalParamDefaulter::leave_var_decl(VarDecl&) { in_var_decl_ = false; }

// Only notes which function belongs to the overriding method; enter_function recognises it by
// address when the walk reaches it.
visit::Flow OptionalParamDefaulter::enter_class_method(ClassMethod& n) {
  if (n.is_override) overriding_ = n.function.get();
  return visit::Flow::Descend;
}

void OptionalParamDefaulter::leave_class_method(ClassMethod&) { overriding_ = nullptr; }

// Saves the enclosing function's setting and applies its own. Defaults are withheld from the
// overriding function itself, as Kotlin does not let an override state default values. A function
// nested in its body compares unequal and gets defaults again, and leave_function then restores
// the outer setting.
visit::Flow OptionalParamDefaulter::enter_function(Function& n) {
  outer_no_defaults_.push_back(std::exchange(no_defaults_, &n == overriding_));
  overriding_ = nullptr;
  return visit::Flow::Descend;
}

void OptionalParamDefaulter::leave_function(Function&) {
  no_defaults_ = outer_no_defaults_.back();
  outer_no_defaults_.pop_back();
}

// Turns an optional parameter `x?: T` into one with the default null. Parameters met inside a
// variable declaration or belonging directly to an overriding method stay as they are, as do those
// that already have a default, since their pattern is no longer a plain name.
visit::Flow OptionalParamDefaulter::enter_param(Param& n) {
  if (!in_var_decl_ && !no_defaults_) {
    if (auto* id = n.pat.get_if<BindingIdent>(); id && id->id.optional) {
      // The binding lives inside n.pat, so it is moved out before that pattern is overwritten.
      BindingIdent left = std::move(*id);
      n.pat = Pat(AssignPat{SourceSpan(), Box<Pat>(Pat(std::move(left))), tk::null_expr(SourceSpan()), std::nullopt});
    }
  }
  return visit::Flow::Descend;
}

void default_optional_params(List<ModuleItem>& items) {
  OptionalParamDefaulter pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
