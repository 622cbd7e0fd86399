#pragma once
// Uses of the source that ArkTS has no text for, refused where they stay once the module's dead
// code is gone (a kvue file's render function that nothing of the file reads goes, with the
// `this` it reads):
//  - `this` in a function that stays one (not an arrow: an arrow would read the `this` around
//    it), of a declaration or an expression: ArkTS reads `this` in a class's own members only;
//  - a function expression that no arrow function can stand for (ArkTS has no function
//    expressions): a generator, one that reads `new.target`, or `arguments` while it declares
//    parameters (one of none takes them as a rest parameter), one that declares a `this`
//    parameter (where it reads `this`, that is refused as above), or one that reads its own
//    name where it is no constant's value that the name could read instead;
//  - a generator, of a declaration or a method (ArkTS has none);
//  - a write of a member of a module's namespace (`ns.a = 1`, `ns.a++`, `delete ns.a`,
//    `[ns.a] = xs`): in the source it throws, the namespace being read-only, and so is the
//    member to TypeScript's checker. The name must be bound by the namespace import alone.
// The chain's walk only notes whether the module may hold any (ArkTsUnwritableUsesNoted); the
// walk of its own, after dead-code elimination and only then, refuses them.
#include <cstdint>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "transforms/arkts/functions.h"
#include "visit/visitors.h"

namespace zek::arkts {

// Made of hooks, so that it shares the chain's walk: sets `held` (never clears it) where the
// module may hold a use above. It looks at few kinds of node, so it says so more often than
// the module holds one (the walk after dead-code elimination decides): at a `this` inside a
// function declaration, at a function expression that the rows before it leave one, at a
// generator, and for a member write at a namespace import of the module (read from its items,
// before the walk).
class ArkTsUnwritableUsesNoted : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ArkTsUnwritableUsesNoted(bool& held) : held_(&held) {}

  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::ThisExpr>();
  void enter_expr(ast::Expr&) override {
    if (declared_functions_ > 0) *held_ = true;
  }
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::FnExpr>();
  void leave_expr(ast::Expr&) override { *held_ = true; }
  visit::Flow enter_fn_decl(ast::FnDecl&) override {
    ++declared_functions_;
    return visit::Flow::Descend;
  }
  void leave_fn_decl(ast::FnDecl&) override { --declared_functions_; }
  visit::Flow enter_function(ast::Function& n) override {
    if (n.is_generator) *held_ = true;
    return visit::Flow::Descend;
  }
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;

 private:
  bool* held_;
  int declared_functions_ = 0;
};

class ArkTsUnwritableUses : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Each refusal in the order met.
  std::vector<Diagnostic> refused;

  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::ThisExpr, ast::AssignExpr, ast::UpdateExpr, ast::UnaryExpr, ast::FnExpr,
                      ast::MetaPropExpr, ast::Ident>();
  void enter_expr(ast::Expr& n) override;
  visit::Flow enter_pat(ast::Pat& n) override;
  visit::Flow enter_prop(ast::Prop& n) override;
  // What `this` is read in: a function of a declaration or an expression (its own `this`), or
  // a class's members, a constructor, a static block, an object literal's method or accessor
  // (a `this` ArkTS reads, or one refused elsewhere). Arrows read the one around them.
  visit::Flow enter_fn_decl(ast::FnDecl& n) override;
  visit::Flow enter_fn_expr(ast::FnExpr& n) override;
  visit::Flow enter_function(ast::Function& n) override;
  void leave_function(ast::Function& n) override;
  visit::Flow enter_class(ast::Class&) override { return own_this(false); }
  void leave_class(ast::Class&) override { owners_.pop_back(); }
  // These have a call of their own too (`arguments`, `new.target`).
  visit::Flow enter_constructor(ast::Constructor&) override { return own_call(); }
  void leave_constructor(ast::Constructor&) override { leave_call(); }
  visit::Flow enter_static_block(ast::StaticBlock&) override { return own_call(); }
  void leave_static_block(ast::StaticBlock&) override { leave_call(); }
  // A class's property values read the class's `this`, not the one of a function around the
  // class (a computed key reads that one): the value has a call of its own.
  visit::Flow enter_class_prop(ast::ClassProp& n) override { return own_value(!n.key.is<ast::ComputedPropName>()); }
  void leave_class_prop(ast::ClassProp&) override { leave_value(); }
  visit::Flow enter_private_prop(ast::PrivateProp&) override { return own_value(true); }
  void leave_private_prop(ast::PrivateProp&) override { leave_value(); }
  visit::Flow enter_getter_prop(ast::GetterProp&) override { return own_call(); }
  void leave_getter_prop(ast::GetterProp&) override { leave_call(); }
  visit::Flow enter_setter_prop(ast::SetterProp&) override { return own_call(); }
  void leave_setter_prop(ast::SetterProp&) override { leave_call(); }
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
  visit::Flow own_call() {
    calls_.enter();
    return own_this(false);
  }
  void leave_call() {
    calls_.leave();
    owners_.pop_back();
  }
  visit::Flow own_value(bool own) {
    if (own) calls_.enter();
    values_.push_back(own);
    return visit::Flow::Descend;
  }
  void leave_value() {
    if (values_.back()) calls_.leave();
    values_.pop_back();
  }
  std::vector<bool> values_;  // per class property around the walk: whether it has a call of its own
  void note_member_write(const ast::MemberExpr* m);
  // What the functions around the walk use of their own call, and of each whether it is the
  // function of an expression, innermost last.
  CallContextUses calls_;
  struct OwnCall {
    bool expression;
    Atom name;  // an expression's name, which only it reads (the empty atom for none)
  };
  std::vector<OwnCall> functions_;
  // A function expression was entered last, and its function is still to come; its name.
  bool expression_next_ = false;
  Atom expression_name_;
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
