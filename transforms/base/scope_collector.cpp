// ScopeBindingCollector: the recording rules and the scope tree's operations. The nodes that
// open child scopes are in scope_children.cpp.
#include <algorithm>
#include <vector>

#include "transforms/base/restore.h"
#include "transforms/base/scope_collector.h"

namespace zek::transforms {

namespace {
bool is_arguments(const IdentKey& id) { return id.sym.str() == "arguments"; }
}  // namespace

// Every declaration reaches name_set, but the queue takes a key only when queued_ first accepts
// it. For `var a; var b; var a;` the queue ends as a, b, in that order.
void ScopeBindingCollector::declare_in_scope(const IdentKey& id) {
  if (is_arguments(id)) return;
  scope.name_set.insert(id);
  if (queued_.insert(id).second) scope.rename_queue.push_back(id);
}

// Swapping with an empty temporary releases the table's storage, which clear() need not do. No
// declaration may follow: queued_ would no longer know the queued keys, and a repeat would enter
// rename_queue twice.
void ScopeBindingCollector::end_walk() { decltype(queued_)().swap(queued_); }

void ScopeNode::gather_child_names() {
  // This has to run before can_take_name is asked, or a name used only in a nested scope would be
  // missing from the set tested there. The children keep their own sets.
  for (Box<ScopeNode>& child : child_scopes) {
    child->gather_child_names();
    name_set.insert(child->name_set.begin(), child->name_set.end());
  }
}

// Suppose x took "e" at an outer level and y now asks for "e". If name_set holds x, the answer is
// false, since y would hide x here; if x does not occur in this scope, both may be called "e". An
// entry of `id` itself never counts against it.
bool ScopeNode::can_take_name(const IdentKey& id, const Atom& candidate, const TakenNameIndex& index) const {
  for (const TakenNameIndex* level = &index; level; level = level->outer_index) {
    auto it = level->taken.find(candidate);
    if (it == level->taken.end()) continue;
    // The shorter side is searched: many bindings of one name each take it in a scope of few
    // names, and a scope of many names meets names that few took.
    if (it->second.size() <= name_set.size()) {
      for (const IdentKey& k : it->second) {
        if (k == id) continue;
        if (name_set.contains(k)) return false;
      }
      continue;
    }
    // This gives the same answer as the other branch only while taken and took agree, so entries
    // must go in through TakenNameIndex::add, with one name per identifier and level.
    for (const IdentKey& k : name_set) {
      if (k == id) continue;
      auto name = level->took.find(k);
      if (name != level->took.end() && name->second == candidate) return false;
    }
  }
  return true;
}

void ScopeBindingCollector::declare(const IdentKey& id, bool fn_scoped) {
  // In `{ var x; }` the block does not own x, so x waits in pending_fn_scoped and stays out of the
  // block's names and queue. A `let`, or a `var` directly in a function scope, is recorded at
  // once.
  if (fn_scoped && scope.scope_kind == ScopeNodeKind::BlockScope) pending_fn_scoped.push_back(id);
  else declare_in_scope(id);
}

void ScopeBindingCollector::record_use(const IdentKey& id) {
  if (!is_arguments(id)) scope.name_set.insert(id);
}

void ScopeBindingCollector::declare_here(const Ident& id) { declare_in_scope(to_key(id)); }

// ---- expressions and patterns

void ScopeBindingCollector::enter_expr(const Expr&) {
  declaration_outside_.push_back(in_declaration);
  in_declaration = false;
}

void ScopeBindingCollector::leave_expr(const Expr& n) {
  if (const Ident* id = n.get_if<Ident>()) record_use(to_key(*id));
  in_declaration = declaration_outside_.back();
  declaration_outside_.pop_back();
}

void ScopeBindingCollector::visit_binding_ident(const BindingIdent& n) {
  if (n.type_ann) visit_ts_type_ann(**n.type_ann);
  if (in_declaration) declare(to_key(n.id), fn_scoped_decl);
  else record_use(to_key(n.id));
}

void ScopeBindingCollector::visit_assign_pat_prop(const AssignPatProp& n) {
  // In a declaration, `{a = b}` declares a and records b as a use. In an assignment both are uses.
  const bool declaring = in_declaration;
  if (n.value) visit_expr(**n.value);
  if (declaring) declare(to_key(n.key), fn_scoped_decl);
  else record_use(to_key(n.key));
}

void ScopeBindingCollector::visit_prop_key(const PropKey& n) {
  if (const ComputedPropName* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void ScopeBindingCollector::visit_member_key(const MemberKey& n) {
  if (const ComputedPropName* c = n.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

void ScopeBindingCollector::visit_super_prop_expr(const SuperPropExpr& n) {
  if (const ComputedPropName* c = n.prop.get_if<ComputedPropName>()) visit_expr(*c->expr);
}

// ---- declarations and module items

void ScopeBindingCollector::visit_var_decl(const VarDecl& n) {
  Restore fn_scoped(fn_scoped_decl, n.kind == VarDeclKind::Var);
  const bool entry = in_declaration;
  for (const VarDeclarator& d : n.decls) {
    in_declaration = true;
    visit_pat(d.name);
    if (d.init) {
      in_declaration = false;
      visit_expr(**d.init);
    }
    in_declaration = entry;
  }
}

void ScopeBindingCollector::visit_param(const Param& n) {
  // Both flags return to their entry values when the parameter is done. The decorators are walked
  // before in_declaration is set. A catch parameter counts as block scoped, so declare keeps it in
  // the scope being walked instead of pending_fn_scoped.
  Restore decl(in_declaration, in_declaration);
  Restore fn_scoped(fn_scoped_decl, !in_catch_param);
  visit_decorators(n.decorators);
  in_declaration = true;
  visit_pat(n.pat);
}

void ScopeBindingCollector::visit_class_decl(const ClassDecl& n) {
  declare_here(n.ident);
  visit_class(*n.class_);
}

void ScopeBindingCollector::visit_ts_type_alias_decl(const TsTypeAliasDecl& n) { declare_here(n.id); }

void ScopeBindingCollector::visit_ts_enum_decl(const TsEnumDecl& n) { declare_here(n.id); }

void ScopeBindingCollector::visit_ts_interface_decl(const TsInterfaceDecl& n) {
  if (interfaces_bind) declare_here(n.id);
  if (n.type_params) visit_ts_type_param_decl(**n.type_params);
  for (const TsExprWithTypeArgs& e : n.extends) {
    visit_expr(*e.expr);
    if (e.type_args) visit_ts_type_param_instantiation(**e.type_args);
  }
  for (const TsInterfaceMember& m : n.body.body) visit_ts_interface_member(m);
}

void ScopeBindingCollector::visit_ts_module_decl(const TsModuleDecl& n) {
  if (!n.body) return;
  // For `namespace a.b.c { ... }` the loop descends to the innermost block. Its items are recorded
  // in the current scope, and the names a, b and c are not recorded.
  const TsNamespaceContent* content = &*n.body;
  while (const TsNamespaceDecl* inner = content->get_if<TsNamespaceDecl>()) content = &*inner->body;
  visit_module_items(content->as<TsModuleBlock>().body);
}

void ScopeBindingCollector::visit_import_decl(const ImportDecl& n) {
  for (const ImportSpec& spec : n.specifiers) {
    const Ident& local = spec.visit([](const auto& s) -> const Ident& { return s.local; });
    // Only the local name binds: `import {a as b}` declares b.
    declare(to_key(local), true);
  }
  if (n.asserts) visit_object_lit_items((*n.asserts)->props);
}

void ScopeBindingCollector::visit_named_export(const NamedExport& n) {
  // With a source, the listed names belong to the other module and use nothing here. Without one,
  // `export {a as b}` uses a, and b is not recorded.
  if (n.src) return;
  for (const ExportSpec& spec : n.specifiers)
    if (const ExportNamedSpecifier* named = spec.get_if<ExportNamedSpecifier>())
      if (const Ident* orig = named->orig.get_if<Ident>()) record_use(to_key(*orig));
  if (n.asserts) visit_object_lit_items((*n.asserts)->props);
}

void ScopeBindingCollector::visit_prop(const Prop& n) {
  if (n.is<MethodProp>()) {
    visit_method_prop(n.as<MethodProp>());
    return;
  }
  visit::visit_children_with(n, *this);
  // A shorthand `{a}` reads the binding a, but its Ident sits directly in the Prop and not in an
  // Expr, so leave_expr does not record it.
  if (const Ident* id = n.get_if<Ident>()) record_use(to_key(*id));
}

// ---- types

void ScopeBindingCollector::visit_ts_type_ref(const TsTypeRef& n) {
  if (n.type_params) visit_ts_type_param_instantiation(**n.type_params);
  if (const Ident* id = n.type_name.get_if<Ident>()) record_use(to_key(*id));
}

void ScopeBindingCollector::visit_ts_type_query(const TsTypeQuery& n) {
  if (n.type_args) visit_ts_type_param_instantiation(**n.type_args);
}

void ScopeBindingCollector::visit_ts_import_type(const TsImportType& n) {
  if (n.type_args) visit_ts_type_param_instantiation(**n.type_args);
}

void ScopeBindingCollector::visit_ts_fn_param(const TsFnTypeParam& n) {
  if (const BindingIdent* b = n.get_if<BindingIdent>()) {
    // A parameter name in a function type binds nothing, although in_declaration may still be set
    // by the enclosing pattern. `let f: (x: T) => void` declares f and uses T, while x is left
    // out.
    if (b->type_ann) visit_ts_type_ann(**b->type_ann);
    return;
  }
  visit::visit_children_with(n, *this);
}

}  // namespace zek::transforms
