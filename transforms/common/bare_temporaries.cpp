/*
 * Recognises variables declared with neither type nor value, finds the plain assignments that give
 * them one, and reports those left over. The matchers return pointers into the tree, or null when
 * the shape does not fit, so a result lives only as long as its node. The checking walk notes a
 * for-in or for-of head's declaration before visiting the loop's children, which lets
 * visit_var_decl leave it out.
 */
#include "transforms/common/bare_temporaries.h"

#include <algorithm>

#include <fmt/format.h>

#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

const Ident* bare_name(const VarDeclarator& d) {
  const auto* id = d.name.get_if<BindingIdent>();
  return id && !id->type_ann && !d.init ? &id->id : nullptr;
}

}  // namespace

void UntypedDeclarations::visit_for_of_stmt(const ForOfStmt& n) {
  // A head without a declaration, as in `for (x of xs)`, resets this to null.
  loop_head_ = loop_head_declaration(n.left);
  visit::visit_children_with(n, *this);
}

void UntypedDeclarations::visit_for_in_stmt(const ForInStmt& n) {
  loop_head_ = loop_head_declaration(n.left);
  visit::visit_children_with(n, *this);
}

void UntypedDeclarations::visit_var_decl(const VarDecl& n) {
  // The match is by address, so declarations in the loop's body are still checked.
  if (&n != loop_head_) refuse_untyped_variables(n, target_, errors);
  // Initializers can hold functions with declarations of their own, so the walk goes on below.
  visit::visit_children_with(n, *this);
}

const VarDecl* loop_head_declaration(const ForHead& head) {
  const auto* decl = head.get_if<Box<VarDecl>>();
  return decl ? &**decl : nullptr;
}

void refuse_untyped_variables(const VarDecl& decl, std::string_view target, std::vector<Diagnostic>& errors) {
  if (decl.declare || decl.span.is_dummy()) return;
  // Each declarator is judged alone: `var a, b = 1` reports a and not b.
  for (const auto& d : decl.decls) {
    const auto* id = d.name.get_if<BindingIdent>();
    if (id && !id->type_ann && !d.init)
      errors.push_back(Diagnostic::error(fmt::format("the variable `{}`, declared with neither a type nor a "
                                                     "value, cannot be written as {}; give it a type",
                                                     id->id.sym.str(), target))
                           .with_span(d.span));
  }
}

std::vector<Diagnostic> refuse_untyped_declarations(const Module& module, std::string_view target) {
  UntypedDeclarations walk(target);
  visit::visit_with(module, walk);
  return std::move(walk.errors);
}

const VarDecl* bare_declaration(const Stmt& s) {
  const auto* decl = s.get_if<Decl>();
  const auto* var = decl ? decl->get_if<Box<VarDecl>>() : nullptr;
  // The empty list is turned away because all_of holds for an empty range.
  if (!var || (*var)->declare || (*var)->kind == VarDeclKind::Const || (*var)->decls.empty()) return nullptr;
  const bool bare = std::ranges::all_of((*var)->decls, [](const VarDeclarator& d) { return bare_name(d) != nullptr; });
  return bare ? &**var : nullptr;
}

const Ident* bare_declared_name(const Stmt& s) {
  const VarDecl* var = bare_declaration(s);
  // `var t, u` is bare too, but gives null here because no single name stands for it.
  return var && var->decls.size() == 1 ? bare_name(var->decls.front()) : nullptr;
}

Box<Expr>* assigned_value(Expr& e, const Ident& name) {
  auto* a = e.get_if<AssignExpr>();
  // A compound assignment such as `t += 1` reads the old value, so it cannot supply the first one.
  if (!a || a->op != AssignOperator::Assign) return nullptr;
  const Ident* target = nullptr;
  // The left side may be stored as an expression or as a binding pattern, and both forms are
  // accepted.
  if (auto* x = a->left.get_if<Box<Expr>>()) target = (*x)->get_if<Ident>();
  else if (auto* p = a->left.get_if<Box<Pat>>(); p && (*p)->is<BindingIdent>()) target = &(*p)->as<BindingIdent>().id;
  // Equal text is not enough: a different syntax context means another binding of the same name.
  if (!target || target->sym != name.sym || target->span.ctxt != name.span.ctxt) return nullptr;
  // Points at the box inside the assignment, so the caller can move the value out or replace it in
  // place.
  return &a->right;
}

Box<Expr>* assigned_value(Stmt& s, const Ident& name) {
  auto* es = s.get_if<ExprStmt>();
  return es ? assigned_value(*es->expr, name) : nullptr;
}

}  // namespace zek::transforms
