/*
 * Walks a module in source order, recording the `const` bindings it meets and replacing later uses
 * of them by copies of the recorded values. Each function gets a PropagationScope chained to the
 * enclosing one, so lookups run outwards; blocks open none. A use met before its declaration finds
 * nothing and stays. When noting is on, functions in the module's scope are set aside with a count
 * of the constants known so far, and walk_noted later replays that state from ModuleConstants.
 */
#include "transforms/optimization/constant_propagation.h"

#include "transforms/optimization/effects.h"

namespace zek::opt {

using namespace zek::ast;

void ModuleConstants::add(const IdentKey& k, const Expr& value) {
  // Taken before the push, size() is the index the value is about to get, so each list in `at_`
  // ascends.
  at_[k].push_back(size());
  values_.push_back(value);
}

const Expr* ModuleConstants::find(const IdentKey& k, uint32_t known) const {
  auto it = at_.find(k);
  if (it == at_.end()) return nullptr;
  // The newest index below `known` wins: with `k` added at 2 and 5, `known` 4 gives values_[2], 6
  // gives values_[5], and 2 gives null.
  for (auto i = it->second.rbegin(); i != it->second.rend(); ++i)
    if (*i < known) return &values_[*i];
  return nullptr;
}

const Expr* PropagationScope::find(const IdentKey& k) const {
  for (const PropagationScope* s = this; s; s = s->parent) {
    if (s->module)
      if (const Expr* v = s->module->find(k, s->known)) return v;
    if (s->vars.empty()) continue;
    auto it = s->vars.find(k);
    if (it != s->vars.end()) return &it->second;
  }
  return nullptr;
}

void ConstantPropagator::visit_mut_module_items(List<ModuleItem>& items) {
  visit::prime_walk(*this);
  for (ModuleItem& it : items) {
    if (Stmt* s = it.get_if<Stmt>()) visit_mut_stmt(*s);
    else visit_mut_module_decl(it.as<ModuleDecl>());
  }
}

void ConstantPropagator::visit_mut_module_decl(ModuleDecl& d) {
  switch (d.kind()) {
    case ModuleDecl::Kind::Import:
      if (d.as<ImportDecl>().asserts) visit_mut_object_lit(**d.as<ImportDecl>().asserts);
      return;
    case ModuleDecl::Kind::ExportDecl: visit_mut_decl(d.as<ExportDecl>().decl); return;
    case ModuleDecl::Kind::ExportNamed: {
      NamedExport& n = d.as<NamedExport>();
      for (ExportSpec& s : n.specifiers)
        if (ExportNamedSpecifier* ns = s.get_if<ExportNamedSpecifier>()) visit_mut_export_named_specifier(*ns);
      if (n.asserts) visit_mut_object_lit(**n.asserts);
      return;
    }
    case ModuleDecl::Kind::ExportDefaultDecl: {
      DefaultExportDecl& dd = d.as<ExportDefaultDecl>().decl;
      if (ClassExpr* c = dd.get_if<ClassExpr>()) visit_mut_class(*c->class_);
      else if (FnExpr* f = dd.get_if<FnExpr>()) visit_mut_function(*f->function);
      return;
    }
    case ModuleDecl::Kind::ExportDefaultExpr: visit_mut_expr(*d.as<ExportDefaultExpr>().expr); return;
    case ModuleDecl::Kind::TsExportAssignment: visit_mut_expr(*d.as<TsExportAssignment>().expr); return;
    case ModuleDecl::Kind::ExportAll:
      if (d.as<ExportAll>().asserts) visit_mut_object_lit(**d.as<ExportAll>().asserts);
      return;
    default: return;
  }
}

void ConstantPropagator::enter_expr(Expr& e) {
  if (const Ident* id = e.get_if<Ident>())
    if (const Expr* v = scope_->find(to_key(*id))) e = Expr(*v);
}

void ConstantPropagator::visit_mut_function(Function& f) {
  // Functions nested in a noted one are not noted themselves; walk_noted reaches them through it.
  if (noting_ && scope_ == &root_) {
    noted_.push_back({&f, constants_.size()});
    return;
  }
  PropagationScope child;
  child.parent = scope_;
  PropagationScope* saved = scope_;
  scope_ = &child;
  visit::visit_mut_children_with(f, *this);
  scope_ = saved;
}

void ConstantPropagator::visit_mut_prop(Prop& p) {
  visit::visit_mut_children_with(p, *this);
  if (Ident* id = p.get_if<Ident>()) {
    if (const Expr* v = scope_->find(to_key(*id))) {
      // `id` points into `p`, so the name is moved out before `p` is overwritten: `{ a }` becomes
      // `{ a: 1 }`.
      Ident key = std::move(*id);
      p = Prop(KeyValueProp{PropKey(std::move(key)), Box<Expr>(Expr(*v))});
    }
  }
}

void ConstantPropagator::visit_mut_var_decl(VarDecl& d) {
  // All initialisers are walked before any name here is bound, so in `const a = 1, b = a` the
  // second still reads `a`.
  for (VarDeclarator& v : d.decls) {
    visit_mut_pat(v.name);
    if (v.init) visit_mut_expr(**v.init);
  }
  if (d.kind != VarDeclKind::Const) return;
  for (VarDeclarator& v : d.decls) {
    const BindingIdent* name = v.name.get_if<BindingIdent>();
    if (!name || !v.init) continue;
    const Expr& init = **v.init;
    if (const Lit* l = init.get_if<Lit>(); l && (l->is<Bool>() || l->is<Null>() || l->is<Number>())) {
      bind_constant(to_key(*name), Expr(init));
      continue;
    }
    if (const Ident* alias = init.get_if<Ident>()) {
      if (name->id.span.is_generated() || d.span.is_generated() || alias->span.is_generated()) {
        // Catches an alias of a name bound earlier in this same declaration, which the walk above
        // could not yet replace: a generated `b = a` after `a = 1` is bound to 1.
        auto it = scope_->vars.find(to_key(*alias));
        Expr value = it != scope_->vars.end() ? Expr(it->second) : Expr(*alias);
        bind_constant(to_key(*name), std::move(value));
      }
    }
  }
}

void ConstantPropagator::bind_constant(const IdentKey& k, Expr value) {
  // The log keeps every value while `vars` keeps the last, so it must copy `value` before the move
  // below.
  if (noting_ && scope_ == &root_) constants_.add(k, value);
  scope_->vars.insert_or_assign(k, std::move(value));
}

// Call only once the noting walk has ended: add() may reallocate the values read here.
void ConstantPropagator::walk_noted(const NotedFunction& f) const {
  ConstantPropagator walk;
  walk.root_.module = &constants_;
  walk.root_.known = f.known;
  visit::prime_walk(walk);
  walk.visit_mut_function(*f.function);
}

void ConstantPropagator::visit_mut_export_named_specifier(ExportNamedSpecifier& s) {
  Ident* orig = s.orig.get_if<Ident>();
  if (!orig) return;
  // Only an alias is followed, since a specifier cannot hold a literal. With `a` standing for `b`,
  // `export { a }` becomes `export { b as a }`, keeping the exported name.
  if (const Expr* v = scope_->find(to_key(*orig)); v && v->is<Ident>()) {
    Ident old = *orig;
    if (!s.exported) s.exported = IdentOrStr(std::move(old));
    s.orig = IdentOrStr(v->as<Ident>());
    orig = &s.orig.as<Ident>();
  }
  if (s.exported) {
    const Ident* ex = s.exported->get_if<Ident>();
    if (ex && ex->sym == orig->sym && ex->span.ctxt == orig->span.ctxt) s.exported.reset();
  }
}

}  // namespace zek::opt
