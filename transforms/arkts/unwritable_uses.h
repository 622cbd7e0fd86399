#pragma once
// Uses of the source that ArkTS has no text for, refused where they stay once the module's dead
// code is gone (a kvue file's render function that nothing of the file reads goes, with the
// `this` it reads):
//  - `this` in a function that stays one (not an arrow: an arrow would read the `this` around
//    it), of a declaration or an expression: ArkTS reads `this` in a class's own members only;
//  - a write of a member of a module's namespace (`ns.a = 1`, `ns.a++`, `delete ns.a`,
//    `[ns.a] = xs`): in the source it throws, the namespace being read-only, and so is the
//    member to TypeScript's checker. The name must be bound by the namespace import alone.
// Made of hooks, so that it shares the chain's walk, where it notes only whether the module
// holds any; the walk of its own, after dead-code elimination and only then, refuses them.
#include <cstdint>
#include <memory>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::arkts {

class ArkTsUnwritableUses : public visit::SkipTypes<visit::VisitMut> {
 public:
  ArkTsUnwritableUses() = default;
  // A walk that only notes in `held` whether the module holds any such use (set, never cleared).
  explicit ArkTsUnwritableUses(std::shared_ptr<bool> held) : held_(std::move(held)) {}

  // Each refusal in the order met (in a walk that only notes, none).
  std::vector<Diagnostic> refused;

  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::ThisExpr, ast::AssignExpr, ast::UpdateExpr, ast::UnaryExpr>();
  void enter_expr(ast::Expr& n) override;
  visit::Flow enter_pat(ast::Pat& n) override;
  // What `this` is read in: a function of a declaration or an expression (its own `this`), or
  // a class's members, a constructor, a static block, an object literal's method or accessor
  // (a `this` ArkTS reads, or one refused elsewhere). Arrows read the one around them.
  visit::Flow enter_fn_decl(ast::FnDecl& n) override;
  visit::Flow enter_fn_expr(ast::FnExpr& n) override;
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function&) override { owners_.pop_back(); }
  visit::Flow enter_class(ast::Class&) override { return own_this(false); }
  void leave_class(ast::Class&) override { owners_.pop_back(); }
  visit::Flow enter_constructor(ast::Constructor&) override { return own_this(false); }
  void leave_constructor(ast::Constructor&) override { owners_.pop_back(); }
  visit::Flow enter_static_block(ast::StaticBlock&) override { return own_this(false); }
  void leave_static_block(ast::StaticBlock&) override { owners_.pop_back(); }
  visit::Flow enter_getter_prop(ast::GetterProp&) override { return own_this(false); }
  void leave_getter_prop(ast::GetterProp&) override { owners_.pop_back(); }
  visit::Flow enter_setter_prop(ast::SetterProp&) override { return own_this(false); }
  void leave_setter_prop(ast::SetterProp&) override { owners_.pop_back(); }
  // The names the module's namespace imports bind; the writes of a namespace's member are
  // refused once the walk leaves the module's items, where what else binds the name is known.
  visit::Flow enter_import_decl(ast::ImportDecl& n) override;
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_module_items(ast::List<ast::ModuleItem>& n) override;

 private:
  visit::Flow own_this(bool function) {
    owners_.push_back(function);
    return visit::Flow::Descend;
  }
  void note_member_write(const ast::MemberExpr* m);
  std::shared_ptr<bool> held_;
  // Per node with a `this` of its own around the walk, innermost last: whether it is a function
  // of a declaration or an expression.
  std::vector<bool> owners_;
  // The function of a declaration or expression entered last, until the function is entered.
  bool function_next_ = false;
  int item_lists_ = 0;
  std::vector<Atom> namespace_imports_;
  struct MemberWrite {
    Atom object;
    Atom member;  // empty for a computed member
    SourceSpan at;
  };
  std::vector<MemberWrite> member_writes_;
};

// The refusals of the uses above over the items, as a walk of its own.
std::vector<Diagnostic> refuse_uses_without_arkts_text(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
