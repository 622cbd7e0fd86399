#include "transforms/common/for_in_of.h"

#include "transforms/toolkit/build.h"

namespace zek::transforms {

using namespace zek::ast;

namespace {

// A declaration of one plain name becomes a pattern of that name (the keyword goes with the
// declaration); any other head stays.
void convert_head(ForHead& left) {
  auto* decl = left.get_if<Box<VarDecl>>();
  if (!decl || (*decl)->decls.size() != 1) return;
  auto* id = (*decl)->decls[0].name.get_if<BindingIdent>();
  if (!id) return;
  BindingIdent binding = std::move(*id);
  left = ForHead(Box<Pat>(Pat(std::move(binding))));
}

}  // namespace

Box<Expr> make_call_with_expr_arg(std::string_view name, Box<Expr> arg) {
  return tk::call({.span = SourceSpan(),
                   .callee = tk::ident_expr({.span = SourceSpan(), .name = Atom(name)}),
                   .args = tk::args(std::move(arg))});
}

void ForInOfLowering::rewrite_for_in(ForInStmt& s) {
  convert_head(s.left);
  s.right = make_call_with_expr_arg(kKeyIterator, std::move(s.right));
}

void ForInOfLowering::leave_stmt(Stmt& s) {
  if (auto* in = s.get_if<ForInStmt>()) {
    rewrite_for_in(*in);
    return;
  }
  auto* of = s.get_if<ForOfStmt>();
  if (!of || of->is_await) return;
  Box<Expr> right = make_call_with_expr_arg(kValueIterator, std::move(of->right));
  convert_head(of->left);
  Stmt in(ForInStmt{of->span, std::move(of->left), std::move(right), std::move(of->body)});
  s = std::move(in);
}

void lower_for_in_of(List<ModuleItem>& items) {
  ForInOfLowering pass;
  for (auto& item : items) visit::visit_mut_with(item, pass);
}

}  // namespace zek::transforms
