/*
 * Adapts error types and catch blocks with two visitors. SwiftErrorRewriter walks the program and
 * picks the places; for each parameter it starts an NSErrorRenamer on that annotation alone, so
 * the renaming cannot spread to expressions or to a variable's own type. Catch blocks need no
 * renamer: they get a new first statement.
 */
#include "transforms/swift/errors.h"

#include <utility>

namespace zek::swift {

using namespace zek::ast;

namespace {

void rename_ns_error(BindingIdent& binding) {
  if (!binding.type_ann) return;
  NSErrorRenamer renamer;
  visit::visit_mut_with(*(*binding.type_ann)->type_ann, renamer);
}

}  // namespace

void NSErrorRenamer::visit_mut_ident(Ident& n) {
  static const Atom ns_error("NSError"), error("Error");
  // Whole symbols are compared, so a longer name such as NSErrorDomain is untouched.
  if (n.sym == ns_error) n.sym = error;
}

void SwiftErrorRewriter::visit_mut_param(Param& n) {
  visit::visit_mut_children_with(n, *this);
  if (auto* binding = n.pat.get_if<BindingIdent>()) rename_ns_error(*binding);
}

void SwiftErrorRewriter::visit_mut_arrow_expr(ArrowExpr& n) {
  visit::visit_mut_children_with(n, *this);
  for (auto& p : n.params)
    if (auto* binding = p.get_if<BindingIdent>()) rename_ns_error(*binding);
}

void SwiftErrorRewriter::visit_mut_ts_fn_param(TsFnTypeParam& n) {
  visit::visit_mut_children_with(n, *this);
  if (auto* binding = n.get_if<BindingIdent>()) rename_ns_error(*binding);
}

void SwiftErrorRewriter::visit_mut_try_stmt(TryStmt& n) {
  // A catch without a parameter has no name to bind, and an empty body has no statement that could
  // read the wrapped value; both are left alone.
  if (n.handler && n.handler->param && !n.handler->body.stmts.empty()) {
    if (const auto* param = n.handler->param->get_if<BindingIdent>()) {
      static const Atom zek_error("ZEKError");
      // Both copies of the parameter keep its span and context: later passes see the new
      // binding and its argument under the parameter's own name.
      List<ExprOrSpread> args;
      args.push_back(ExprOrSpread{std::nullopt, Box<Expr>(Ident(param->id))});
      Box<Expr> wrapped(CallExpr{SourceSpan(), CallTarget(Box<Expr>(Ident{SourceSpan(), zek_error, false})),
                                 std::move(args), std::nullopt});
      List<VarDeclarator> decls;
      decls.push_back(
          VarDeclarator{SourceSpan(), Pat(BindingIdent{param->id, param->type_ann}), std::move(wrapped), false, false});
      Stmt decl(Decl(Box<VarDecl>(VarDecl{SourceSpan(), VarDeclKind::Let, false, std::move(decls)})));
      auto& stmts = n.handler->body.stmts;
      // The binding goes in front so that every statement of the body sees the wrapped value.
      stmts.insert(stmts.begin(), std::move(decl));
    }
  }
  // This walk reaches try statements nested in the block, the handler or the finalizer, which get
  // their own bindings.
  visit::visit_mut_children_with(n, *this);
}

}  // namespace zek::swift
