#pragma once
// Declarations without a type or a value (`var t`, which a lowering writes before the statement
// that assigns its temporary), and the assignments that give them their first value: Kotlin and
// Swift take no such declaration, so the roads declare the name with that value instead.
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::transforms {

// `var t, u` (no const, nothing ambient) whose every name has neither a type nor a value.
const ast::VarDecl* bare_declaration(const ast::Stmt& s);
// `var t` alone without a type or a value: its name.
const ast::Ident* bare_declared_name(const ast::Stmt& s);
// `t = e`, for the name `t` (the same binding): the assigned value.
ast::Box<ast::Expr>* assigned_value(ast::Expr& e, const ast::Ident& name);
// The same as a statement of its own.
ast::Box<ast::Expr>* assigned_value(ast::Stmt& s, const ast::Ident& name);

// The variables of the source left with neither a type nor a value once the road has given the
// bare ones the values assigned right after them, each refused at its place: `target` (Kotlin,
// Swift) declares a variable with a type or a value. A loop head's variable takes the elements,
// and the temporaries passes declare (at no place) are given their values by those passes.
std::vector<Diagnostic> refuse_untyped_declarations(const ast::Module& module, std::string_view target);
// The walk of that check, for a part of a module.
class UntypedDeclarations final : public visit::Visit {
 public:
  explicit UntypedDeclarations(std::string_view target) : target_(target) {}
  std::vector<Diagnostic> errors;

  void visit_for_of_stmt(const ast::ForOfStmt& n) override;
  void visit_for_in_stmt(const ast::ForInStmt& n) override;
  void visit_var_decl(const ast::VarDecl& n) override;

 private:
  std::string_view target_;
  const ast::VarDecl* loop_head_ = nullptr;
};
// The same for the variables of one declaration, added to `errors`; a walk that reads them on
// its way leaves out the declaration of a loop head (loop_head_declaration).
void refuse_untyped_variables(const ast::VarDecl& decl, std::string_view target, std::vector<Diagnostic>& errors);
// The declaration a for-in or for-of loop's head makes, if it makes one.
const ast::VarDecl* loop_head_declaration(const ast::ForHead& head);

}  // namespace zek::transforms
