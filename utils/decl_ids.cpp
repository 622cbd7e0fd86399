/*
 * Gathers the identifiers that declarations bind, in two ways. A recursive visitor walks a whole
 * statement, nested bodies included, and the hoisting functions turn its list into a `var` without
 * initialisers. A loop with its own stack reads just the patterns of one variable declaration. The
 * identifier lists hold copies, while item_decl returns a pointer into the item.
 */
#include "utils/decl_ids.h"

#include <variant>

namespace zek::utils {

using namespace zek::ast;

// Only a plain binding adds a name here. For the other kinds the child walk reaches the nested
// patterns, and each of those comes back to this method.
void DeclIdCollector::visit_pat(const Pat& p) {
  visit::visit_children_with(p, *this);
  if (const auto* b = p.get_if<BindingIdent>()) ids.push_back(b->id);
}

void DeclIdCollector::visit_assign_pat_prop(const AssignPatProp& p) {
  // `{ key = default }`: the default is evaluated before the key is bound.
  if (p.value) visit_expr(**p.value);
  // A shorthand key is an identifier and not a pattern, so visit_pat would miss it.
  ids.push_back(p.key);
}

void DeclIdCollector::visit_var_decl(const VarDecl& d) {
  if (d.declare) return;
  visit::visit_children_with(d, *this);
}

void DeclIdCollector::visit_fn_decl(const FnDecl& d) {
  ids.push_back(d.ident);
  visit::visit_children_with(*d.function, *this);
}

// The left side is left out because its patterns would reach visit_pat and count as bindings: `[a]
// = b` writes to `a` but declares nothing.
void DeclIdCollector::visit_assign_expr(const AssignExpr& e) { visit_expr(*e.right); }

const Decl* item_decl(const ModuleItem& item) {
  if (const auto* s = item.get_if<Stmt>()) return s->get_if<Decl>();
  const auto* md = item.get_if<ModuleDecl>();
  const auto* ed = md ? md->get_if<ExportDecl>() : nullptr;
  return ed ? &ed->decl : nullptr;
}

std::vector<Ident> var_binding_idents(const VarDecl& decl) {
  std::vector<Ident> out;
  // What is still to read, the next on top: a pattern, or the key of a shorthand property
  // (which binds itself). A pattern's parts are pushed last part first.
  std::vector<std::variant<const Pat*, const Ident*>> todo;
  auto bind = [&](const Ident& id) {
    out.push_back(id);
    // Cleared on the copy only; the declaration keeps its own mark.
    out.back().optional = false;
  };
  // Reversed so that the first declarator is on top. For `var a, [b, c] = x` the loop takes `a`,
  // then the array, which pushes `c` and then `b`, so the result is a, b, c.
  for (auto d = decl.decls.rbegin(); d != decl.decls.rend(); ++d) todo.emplace_back(&d->name);
  while (!todo.empty()) {
    auto next = todo.back();
    todo.pop_back();
    if (const auto* key = std::get_if<const Ident*>(&next)) {
      bind(**key);
      continue;
    }
    const Pat* p = std::get<const Pat*>(next);
    if (const auto* b = p->get_if<BindingIdent>()) {
      bind(b->id);
    } else if (const auto* a = p->get_if<ArrayPat>()) {
      for (auto e = a->elems.rbegin(); e != a->elems.rend(); ++e)
        if (*e) todo.emplace_back(&**e);
    } else if (const auto* r = p->get_if<RestPat>()) {
      todo.emplace_back(r->arg.get());
    } else if (const auto* as = p->get_if<AssignPat>()) {
      // The default is not read: a name declared inside it, such as an arrow's parameter, is no
      // binding of this declaration.
      todo.emplace_back(as->left.get());
    } else if (const auto* o = p->get_if<ObjectPat>()) {
      for (auto prop = o->props.rbegin(); prop != o->props.rend(); ++prop) {
        if (const auto* kv = prop->get_if<KeyValuePatProp>()) todo.emplace_back(kv->value.get());
        else if (const auto* sh = prop->get_if<AssignPatProp>()) todo.emplace_back(&sh->key);
        else todo.emplace_back(prop->as<RestPat>().arg.get());
      }
    }
  }
  return out;
}

std::vector<Ident> decl_value_idents(const Decl& decl) {
  if (const auto* c = decl.get_if<ClassDecl>()) return {c->ident};
  if (const auto* f = decl.get_if<FnDecl>()) return {f->ident};
  if (const auto* e = decl.get_if<Box<TsEnumDecl>>()) return {(*e)->id};
  if (const auto* v = decl.get_if<Box<VarDecl>>()) return var_binding_idents(**v);
  return {};
}

List<Ident> collect_decls(const Stmt& s) {
  DeclIdCollector c;
  c.visit_stmt(s);
  // A member is not moved by a plain return, so without std::move the list would be copied.
  return std::move(c.ids);
}

List<Ident> collect_decls(const Box<Stmt>& s) { return collect_decls(*s); }

std::optional<VarDecl> hoist_declared_ids(const Stmt& s) {
  List<Ident> ids = collect_decls(s);
  if (ids.empty()) return std::nullopt;
  // Duplicates stay: a name bound twice gets two declarators, which `var` allows.
  VarDecl decl{SourceSpan(), VarDeclKind::Var, false, {}};
  decl.decls.reserve(ids.size());
  for (Ident& id : ids) {
    SourceSpan span = id.span;
    decl.decls.push_back(VarDeclarator{span, Pat(BindingIdent{std::move(id), std::nullopt}), std::nullopt, false, false});
  }
  return decl;
}

std::optional<VarDecl> hoist_declared_ids(const Box<Stmt>& s) { return hoist_declared_ids(*s); }

}  // namespace zek::utils
