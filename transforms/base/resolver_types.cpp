// The scope resolver's handling of TypeScript syntax. Type names share the scopes of value
// names: a name declared in the type context goes into the scope's type names, and lookup
// searches both tables. Without the TypeScript switch, type positions are skipped, while
// interface, alias, enum and namespace names are still declared.
#include "transforms/base/resolver.h"
#include "transforms/base/restore.h"
#include "transforms/base/scope_frame.h"

namespace zek::transforms {

void Resolver::visit_mut_ts_type_ann(TsTypeAnn& n) {
  if (typescript_) visit_mut_ts_type(*n.type_ann);
}

void Resolver::visit_mut_ts_type(TsType& n) {
  if (!typescript_) return;
  // A keyword type holds no name: its walk would leave out the call of its (kept) method,
  // under the same depth test.
  if (n.is<TsKeywordType>() && walk_state.depth + 1 < walk_state.depth_limit) return;
  // A reference to a plain type name without arguments: its walk (type, entity name, name)
  // would reach only the name, resolved as a reference; under the same depth bound, with room
  // to spare, it is resolved at once.
  if (TsTypeRef* ref = n.get_if<TsTypeRef>(); ref && !ref->type_params && walk_state.depth + 4 < walk_state.depth_limit) {
    if (Ident* id = ref->type_name.get_if<Ident>()) {
      if (id->span.ctxt.is_empty()) id->span.ctxt = reference_context(id->sym);
      return;
    }
  }
  Restore role(ident_role_, IdentRole::Reference);
  Restore type_ctx(in_type_context_, true);
  visit::visit_mut_children_with(n, *this);
}

void Resolver::visit_type_position(TsType& t) { visit_mut_ts_type(t); }

void Resolver::visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation& n) {
  if (!typescript_) return;
  for (Box<TsType>& t : n.params) visit_mut_ts_type(*t);
}

void Resolver::visit_mut_ts_type_param_decl(TsTypeParamDecl& n) {
  if (!typescript_) return;
  Restore type_ctx(in_type_context_, true);
  {
    // All names first: a parameter is visible to the defaults and constraints of the list.
    Restore role(ident_role_, IdentRole::Binding);
    for (TsTypeParam& p : n.params) visit_mut_ident(p.name);
  }
  for (TsTypeParam& p : n.params) {
    if (p.default_) visit_mut_ts_type(**p.default_);
    if (p.constraint) visit_mut_ts_type(**p.constraint);
  }
}

void Resolver::visit_mut_ts_qualified_name(TsQualifiedName& n) {
  TsEntityName* left = &n.left;
  while (Box<TsQualifiedName>* q = left->get_if<Box<TsQualifiedName>>()) left = &(*q)->left;
  Restore role(ident_role_, IdentRole::Reference);
  visit_mut_ident(left->as<Ident>());
}

void Resolver::visit_signature_params(List<TsFnTypeParam>& params, IdentRole role) {
  Restore r(ident_role_, role);
  Restore type_ctx(in_type_context_, true);
  for (TsFnTypeParam& p : params) visit_mut_ts_fn_param(p);
}

void Resolver::visit_mut_ts_fn_type(TsFnType& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  visit_signature_params(n.params, IdentRole::Binding);
  visit_mut_ts_type_ann(*n.type_ann);
}

void Resolver::visit_mut_ts_constructor_type(TsConstructorType& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  visit_signature_params(n.params, IdentRole::Binding);
  visit_mut_ts_type_ann(*n.type_ann);
}

void Resolver::visit_mut_ts_tuple_element(TsTupleElement& n) { visit_mut_ts_type(*n.ty); }

void Resolver::visit_mut_ts_infer_type(TsInferType& n) {
  // Resolved, not declared: the name is looked up outwards like any reference.
  visit_mut_ident(n.type_param.name);
  if (n.type_param.default_) visit_mut_ts_type(**n.type_param.default_);
  if (n.type_param.constraint) visit_mut_ts_type(**n.type_param.constraint);
}

void Resolver::visit_mut_ts_mapped_type(TsMappedType& n) {
  {
    Restore role(ident_role_, IdentRole::Binding);
    Restore type_ctx(in_type_context_, true);
    visit_mut_ident(n.type_param.name);
  }
  if (n.type_param.default_) visit_mut_ts_type(**n.type_param.default_);
  if (n.type_param.constraint) visit_mut_ts_type(**n.type_param.constraint);
  if (n.name_type) visit_mut_ts_type(**n.name_type);
  if (n.type_ann) visit_mut_ts_type(**n.type_ann);
}

// ---- signatures. Parameters of signatures with a scope of their own are declared there;
// those of setter and index signatures, which have none, are resolved in place so that they
// add nothing to the enclosing scope.

void Resolver::visit_mut_ts_call_signature_decl(TsCallSignatureDecl& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  visit_signature_params(n.params, IdentRole::Binding);
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
}

void Resolver::visit_mut_ts_construct_signature_decl(TsConstructSignatureDecl& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  visit_signature_params(n.params, IdentRole::Binding);
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
}

void Resolver::visit_mut_ts_method_signature(TsMethodSignature& n) {
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  if (n.computed) visit_mut_expr(*n.key);
  visit_signature_params(n.params, IdentRole::Binding);
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
}

void Resolver::visit_mut_ts_property_signature(TsPropertySignature& n) {
  if (n.computed) {
    Restore role(ident_role_, IdentRole::Reference);
    visit_mut_expr(*n.key);
  }
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  if (n.init) visit_mut_expr(**n.init);
  visit_signature_params(n.params, IdentRole::Binding);
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
}

void Resolver::visit_mut_ts_getter_signature(TsGetterSignature& n) {
  if (n.computed) {
    Restore role(ident_role_, IdentRole::Reference);
    visit_mut_expr(*n.key);
  }
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
}

void Resolver::visit_mut_ts_setter_signature(TsSetterSignature& n) {
  Restore role(ident_role_, IdentRole::Reference);
  if (n.computed) visit_mut_expr(*n.key);
  Restore type_ctx(in_type_context_, true);
  visit_mut_ts_fn_param(n.param);
}

void Resolver::visit_mut_ts_index_signature(TsIndexSignature& n) {
  if (!typescript_) return;
  visit_signature_params(n.params, IdentRole::Reference);
  if (n.type_ann) visit_mut_ts_type_ann(**n.type_ann);
}

void Resolver::visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs& n) {
  if (!typescript_) return;
  Restore role(ident_role_, IdentRole::Reference);
  Restore type_ctx(in_type_context_, true);
  visit_mut_expr(*n.expr);
  if (n.type_args) visit_mut_ts_type_param_instantiation(**n.type_args);
}

// ---- declarations

void Resolver::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  {
    Restore type_ctx(in_type_context_, true);
    declare(n.id, DeclarationKind::Lexical);
  }
  if (!typescript_) return;
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  for (TsExprWithTypeArgs& e : n.extends) visit_mut_ts_expr_with_type_args(e);
  for (TsInterfaceMember& m : n.body.body) visit_mut_ts_interface_member(m);
}

void Resolver::visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) {
  {
    Restore type_ctx(in_type_context_, true);
    declare(n.id, DeclarationKind::Lexical);
  }
  if (!typescript_) return;
  ScopeFrame frame(*this, ResolverScopeKind::Function);
  Restore type_ctx(in_type_context_, true);
  if (n.type_params) visit_mut_ts_type_param_decl(**n.type_params);
  visit_mut_ts_type(*n.type_ann);
}

void Resolver::visit_mut_ts_enum_decl(TsEnumDecl& n) {
  Restore type_ctx(in_type_context_, false);
  declare(n.id, DeclarationKind::Lexical);
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  // Member names are visible to the initialisers but keep the empty context themselves.
  for (TsEnumMember& m : n.members)
    if (Ident* id = m.id.get_if<Ident>()) record_value(id->sym, DeclarationKind::Lexical);
  for (TsEnumMember& m : n.members)
    if (m.init) visit_mut_expr(**m.init);
}

void Resolver::visit_mut_ts_module_decl(TsModuleDecl& n) {
  Restore type_ctx(in_type_context_, false);
  if (Ident* id = n.id.get_if<Ident>()) declare(*id, DeclarationKind::Lexical);
  if (!n.body) return;
  ScopeFrame frame(*this, ResolverScopeKind::Block);
  TsNamespaceContent* content = &*n.body;
  while (TsNamespaceDecl* inner = content->get_if<TsNamespaceDecl>()) {
    declare(inner->id, DeclarationKind::Lexical);
    content = &*inner->body;
  }
  visit_mut_module_items(content->as<TsModuleBlock>().body);
}

void Resolver::visit_mut_ts_import_equals_decl(TsImportEqualsDecl& n) {
  declare(n.id, DeclarationKind::Lexical);
  if (TsEntityName* e = n.module_ref.get_if<TsEntityName>()) visit_mut_ts_entity_name(*e);
}

void Resolver::visit_mut_ts_namespace_export_decl(TsNamespaceExportDecl& n) {
  if (typescript_) visit_mut_ident(n.id);
}

}  // namespace zek::transforms
