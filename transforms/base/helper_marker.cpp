// HelperMarker (see helper_marker.h).
#include "transforms/base/helper_marker.h"

#include <utility>

namespace zek::transforms {

// Resolves against what the walk has recorded so far, so a declaration must enter `declared_`
// before its uses are visited; a name not found there takes `base_`.
void HelperMarker::visit_mut_ident(Ident& n) {
  auto it = declared_.find(n.sym);
  n.span.ctxt = it == declared_.end() ? base_ : it->second;
}

template <typename F>
void HelperMarker::in_function(F&& walk) {
  HygieneContext saved_ctxt = std::exchange(declaration_, HygieneContext::empty().apply_mark(HygieneMark::fresh()));
  // Copied, not cleared: a nested function still resolves the enclosing one's names, and putting
  // the copy back drops those it recorded itself.
  absl::flat_hash_map<Atom, HygieneContext> saved_names = declared_;
  walk();
  declared_ = std::move(saved_names);
  declaration_ = saved_ctxt;
}

namespace {
void walk_function(HelperMarker& m, Function& f) {
  m.visit_mut_params(f.params);
  m.visit_mut_decorators(f.decorators);
  if (f.body) m.visit_mut_stmts(f.body->stmts);
}
}  // namespace

void HelperMarker::visit_mut_fn_decl(FnDecl& n) {
  in_function([&] {
    // The function's own name is looked up, not declared, so it takes `base_` unless an enclosing
    // function recorded the same name.
    visit_mut_ident(n.ident);
    walk_function(*this, *n.function);
  });
}

void HelperMarker::visit_mut_fn_expr(FnExpr& n) {
  in_function([&] {
    if (n.ident) visit_mut_ident(*n.ident);
    walk_function(*this, *n.function);
  });
}

void HelperMarker::visit_mut_param(Param& n) {
  // Recorded before the pattern is visited, since that visit takes the parameter's own context
  // from the map.
  if (const BindingIdent* b = n.pat.get_if<BindingIdent>()) declared_.insert_or_assign(b->id.sym, declaration_);
  visit_mut_decorators(n.decorators);
  visit_mut_pat(n.pat);
}

void HelperMarker::visit_mut_var_declarator(VarDeclarator& n) {
  if (BindingIdent* b = n.name.get_if<BindingIdent>()) {
    std::string_view name = b->id.sym.str();
    // The counter of the private-key helper is shared by its statements: it is a helper
    // name, not a local.
    if (name == "id") {
      b->id.span.ctxt = base_;
      declared_.insert_or_assign(b->id.sym, base_);
      return;
    }
    // `target` is recorded with the current function's context; `__x` is not, and so falls back to
    // `base_` unless already recorded.
    if (!name.starts_with("__")) declared_.insert_or_assign(b->id.sym, declaration_);
  }
  visit_mut_pat(n.name);
  if (n.init) visit_mut_expr(**n.init);
}

void HelperMarker::visit_mut_member_key(MemberKey& n) {
  // In `o[key]` the name `key` is marked; in `o.key` it keeps the context it had.
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void HelperMarker::visit_mut_super_prop_expr(SuperPropExpr& n) {
  if (ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

void HelperMarker::visit_mut_prop_key(PropKey& n) {
  if (ComputedPropName* c = n.get_if<ComputedPropName>()) visit_mut_expr(*c->expr);
}

}  // namespace zek::transforms
