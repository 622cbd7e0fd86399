#include "transforms/kotlin/class_shapes.h"

#include <algorithm>
#include <limits>

#include "transforms/common/type_args.h"
#include "transforms/toolkit/build.h"
#include "transforms/toolkit/state.h"

namespace zek::kotlin {

using namespace zek::ast;

namespace {

// The implementation among a class's constructors (overload signatures have no body).
const Constructor* own_constructor(const Class& c) {
  for (const ClassMember& m : c.body)
    if (const auto* k = m.get_if<Constructor>(); k && (k->body || k->super_expr)) return k;
  return nullptr;
}

bool has_constructor(const Class& c) {
  for (const ClassMember& m : c.body)
    if (m.is<Constructor>()) return true;
  return false;
}

// The name a parameter binds, when it is a plain name or a name with a default value (a
// rest or destructured parameter cannot be handed on as it stands).
const Ident* forwardable_name(const Pat& p) {
  if (const auto* b = p.get_if<BindingIdent>()) return &b->id;
  if (const auto* a = p.get_if<AssignPat>())
    if (const auto* b = a->left->get_if<BindingIdent>()) return &b->id;
  return nullptr;
}

// The binding a forwardable parameter declares (its name and type).
BindingIdent* binding_of(Pat& p) {
  if (auto* b = p.get_if<BindingIdent>()) return b;
  if (auto* a = p.get_if<AssignPat>()) return a->left->get_if<BindingIdent>();
  return nullptr;
}

// constructor(<base's parameters>) : super(<their names>), or nothing when one of them cannot
// be handed on. The parameters' types name the base's type parameters: `type_args` gives
// what each stands for in the subclass.
Opt<Constructor> forwarding_constructor(const Constructor& base, const transforms::TypeArgs& type_args) {
  List<CtorParam> params;
  List<ExprOrSpread> args;
  params.reserve(base.params.size());
  args.reserve(base.params.size());
  for (const CtorParam& cp : base.params) {
    Pat pat;
    if (const auto* p = cp.get_if<Param>()) {
      pat = toolkit::clone(p->pat);
    } else {
      const auto& target = cp.as<TsParamProp>().param;
      if (const auto* b = target.get_if<BindingIdent>()) pat = Pat(toolkit::clone(*b));
      else pat = Pat(toolkit::clone(target.as<AssignPat>()));
    }
    const Ident* name = forwardable_name(pat);
    if (!name) return std::nullopt;
    if (BindingIdent* b = binding_of(pat); b && b->type_ann && !type_args.empty())
      (*b->type_ann)->type_ann = transforms::substitute_type_args(*(*b->type_ann)->type_ann, type_args);
    args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Expr(Ident(*name)))});
    params.push_back(CtorParam(Param{SourceSpan(), {}, std::move(pat)}));
  }
  Ident key = toolkit::ident({SourceSpan(), Atom("constructor")});
  return Constructor{.span = SourceSpan(),
                     .key = PropKey(std::move(key)),
                     .params = std::move(params),
                     .super_expr = CallExpr{SourceSpan(), CallTarget(Super{SourceSpan()}), std::move(args), std::nullopt},
                     .body = std::nullopt,
                     .accessibility = base.accessibility,
                     .is_optional = false,
                     .is_override = false,
                     .decorators = {}};
}

}  // namespace

bool SuperConstructorCall::module_class(const Expr& base) const {
  const auto* name = base.get_if<Ident>();
  return name && classes_ && classes_->contains(name->sym);
}

SuperConstructorCall::SuperConstructorCall(const ClassTable* classes, bool every_base)
    : classes_(classes), every_base_(every_base) {
  if (!classes_) return;
  places_.reserve(classes_->size());
  for (const auto& [name, c] : *classes_) places_.emplace(c, static_cast<uint32_t>(places_.size()));
}

const SuperConstructorCall::Inherited* SuperConstructorCall::inherited_constructor(const Class& n) {
  if (!classes_) return nullptr;
  // The classes the walk comes to with no type arguments to carry, which share its answer,
  // each with where its place is among those of the classes passed from the first of them on.
  // The class the walk stops at is left out: one with a constructor keeps it, and a generic
  // base given other than one argument per parameter stops the walk whatever it becomes.
  std::vector<uint32_t> places;
  std::vector<std::pair<const Class*, size_t>> sharing;
  const Inherited* answer = nullptr;
  uint32_t first_place = std::numeric_limits<uint32_t>::max();  // of the classes an answer taken passed
  const Class* c = &n;
  // What the type parameters of `c` stand for in `n` (none for `n` itself: its own are in
  // scope where the constructor is written).
  transforms::TypeArgs args;
  // A chain of bases longer than the module has classes is a cycle: no constructor.
  for (size_t steps = 0; c->super_class && steps <= classes_->size(); ++steps) {
    const auto* name = (*c->super_class)->get_if<Ident>();
    if (!name) break;
    auto it = classes_->find(name->sym);
    if (it == classes_->end()) break;
    const Class* from = c;
    c = it->second;
    if (c->type_params) {
      // A generic base's parameter types name its type parameters, which the class that
      // extends it gives arguments; with fewer arguments than parameters some stay unknown.
      const auto& given = from->super_type_params;
      const auto& params = (*c->type_params)->params;
      if (!given || (*given)->params.size() != params.size()) break;
      std::vector<Atom> names;
      names.reserve(params.size());
      for (const TsTypeParam& p : params) names.push_back(p.name.sym);
      args = transforms::bind_type_args(names, given, args);
    } else {
      args.clear();
    }
    if (const Constructor* k = own_constructor(*c)) {
      answer = &found_.emplace_back(Inherited{k, std::move(args)});
      break;
    }
    if (has_constructor(*c)) break;
    if (args.empty()) {
      auto [known, fresh] = shared_.try_emplace(c, Shared{nullptr, kWalking});
      if (!fresh) {
        // Come to twice: the bases lead round a cycle.
        if (known->second.first_place == kWalking) break;
        if (known->second.first_place >= changed_from_) {
          answer = known->second.answer;
          first_place = known->second.first_place;
          break;
        }
        known->second.first_place = kWalking;
      }
      sharing.emplace_back(c, places.size());
    }
    if (!sharing.empty()) places.push_back(places_.at(c));
  }
  // Each sharing class keeps the answer with the earliest place from it up.
  for (size_t i = places.size(), s = sharing.size(); s-- > 0;) {
    for (; i > sharing[s].second; --i) first_place = std::min(first_place, places[i - 1]);
    shared_.insert_or_assign(sharing[s].first, Shared{answer, first_place});
  }
  return answer;
}

void SuperConstructorCall::changed(const Class& n) {
  if (auto place = places_.find(&n); place != places_.end()) changed_from_ = std::max(changed_from_, place->second + 1);
}

void SuperConstructorCall::visit_mut_class_expr(ClassExpr& n) {
  if (!n.ident) object_class_ = n.class_.get();
  visit::visit_mut_children_with(n, *this);
}

void SuperConstructorCall::visit_mut_class(Class& n) {
  const bool object_expr = &n == object_class_;
  visit::visit_mut_children_with(n, *this);
  if (!n.super_class) return;
  if (has_constructor(n)) return;
  const Inherited* base = inherited_constructor(n);
  if (base && !base->constructor->params.empty() && !object_expr) {
    if (Opt<Constructor> k = forwarding_constructor(*base->constructor, base->type_args)) {
      ++changes_;
      n.body.insert(n.body.begin(), ClassMember(std::move(*k)));
      changed(n);
      return;
    }
  }
  const Expr& sup = **n.super_class;
  if (!every_base_ && !module_class(sup)) return;
  bool named = sup.is<Ident>();
  if (const auto* m = sup.get_if<MemberExpr>()) named = m->prop.is<Ident>();
  if (!named) return;
  ++changes_;
  Box<Expr> callee = std::move(*n.super_class);
  Opt<Box<TsTypeParamInstantiation>> type_args = std::move(n.super_type_params);
  n.super_type_params.reset();
  n.super_class = Box<Expr>(Expr(CallExpr{SourceSpan(), CallTarget(std::move(callee)), List<ExprOrSpread>(), std::move(type_args)}));
  // A walk through a class whose base is a call ends there without a constructor, as the
  // walk from it did unless it found one.
  if (base) changed(n);
}

void write_super_constructor_calls(Module& module, bool every_base) {
  write_super_constructor_calls_in_items(module, {}, every_base);
}

void write_super_constructor_calls_in_items(Module& module, const std::vector<char>& walk, bool every_base,
                                            std::vector<char>* unchanged) {
  auto walked = [&](size_t i) { return i >= walk.size() || walk[i]; };
  SuperConstructorCall::ClassTable classes;
  for (const ModuleItem& item : module.body) {
    const Decl* d = nullptr;
    if (const auto* s = item.get_if<Stmt>()) {
      if (const auto* decl = s->get_if<Decl>()) d = decl;
    } else if (const auto* e = item.as<ModuleDecl>().get_if<ExportDecl>()) {
      d = &e->decl;
    } else if (const auto* dd = item.as<ModuleDecl>().get_if<ExportDefaultDecl>()) {
      if (const auto* c = dd->decl.get_if<ClassExpr>(); c && c->ident) classes[c->ident->sym] = c->class_.get();
    }
    if (const auto* c = d ? d->get_if<ClassDecl>() : nullptr) classes[c->ident.sym] = c->class_.get();
  }
  // Only the module's own classes are bases to call: without one there is nothing to do.
  if (!every_base && classes.empty()) {
    if (unchanged)
      for (size_t i = 0; i < module.body.size() && i < unchanged->size(); ++i) (*unchanged)[i] = walked(i);
    return;
  }
  SuperConstructorCall pass(&classes, every_base);
  for (size_t i = 0; i < module.body.size(); ++i) {
    if (!walked(i)) continue;
    const std::size_t before = pass.changes();
    visit::visit_mut_with(module.body[i], pass);
    if (unchanged && i < unchanged->size() && pass.changes() == before) (*unchanged)[i] = 1;
  }
}

}  // namespace zek::kotlin
