#pragma once
// ArkTS writes `any` and `unknown` as `Object`, which takes no null and no undefined: where a
// place typed plainly so is given one in the text, its type gains it (`Object | null`,
// `Object | undefined`, or both), and every other such place keeps `Object`. The places read
// are a function's or accessor's result (its `return`s, an arrow's expression body), a
// variable's and a class property's value, and a parameter's default or the arguments of the
// calls of its function; a value is taken as null or undefined where it is one (a conditional
// where either branch is), and a parameter so typed that a result returns as it stands gives
// the result what the parameter is given.
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::arkts {

class NullableAnyTypes : public visit::SkipTypes<visit::VisitMut> {
 public:
  NullableAnyTypes() = default;
  // `untyped` is set (never cleared) where a parameter, a variable or a class's property is
  // typed `any` or `unknown`, or a value is cast to one: the places whose members ArkTS has no
  // text for (untyped_members.h) are looked for only then.
  explicit NullableAnyTypes(bool& untyped) : untyped_(&untyped) {}

  // A result is read from the returns of its function as the walk enters it: only a function
  // typed so has its statements looked at.
  visit::Flow enter_function(ast::Function& n) override;
  // An arrow's result, as the walk enters it; and the calls of a name and `new` of one, whose
  // arguments that give null or undefined are noted.
  static constexpr std::uint64_t kEnterExprKinds =
      visit::kinds_of<ast::Expr, ast::ArrowExpr, ast::CallExpr, ast::NewExpr, ast::TsAsExpr, ast::TsTypeAssertion>();
  void enter_expr(ast::Expr& n) override;
  visit::Flow enter_getter_prop(ast::GetterProp& n) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
  void leave_assign_pat(ast::AssignPat& n) override;
  // What a name calls, noted where its parameters hold such a type: a function declaration, a
  // variable holding a function or an arrow, a class's constructor. Once the walk leaves the
  // module's items, the calls give the parameters (and the results that return them) what
  // their arguments give, where one declaration in the module binds the name.
  visit::Flow enter_fn_decl(ast::FnDecl& n) override;
  visit::Flow enter_class_decl(ast::ClassDecl& n) override;
  visit::Flow enter_module_items(ast::List<ast::ModuleItem>& n) override;
  void leave_module_items(ast::List<ast::ModuleItem>& n) override;

 private:
  // The functions, arrows and constructors are held by boxes of their own, which the rows
  // sharing the walk move but keep.
  struct Callee {
    Atom name;
    ast::Function* function = nullptr;
    ast::ArrowExpr* arrow = nullptr;
    ast::Constructor* constructor = nullptr;
  };
  void note_call(const ast::Expr& callee, const ast::List<ast::ExprOrSpread>& args);
  void give_calls(const ast::List<ast::ModuleItem>& items);
  bool* untyped_ = nullptr;
  int item_lists_ = 0;
  std::vector<Callee> callees_;
  // Per name called, per argument's place: which of null and undefined its calls give there.
  absl::flat_hash_map<Atom, std::vector<std::uint8_t>> given_;
};

}  // namespace zek::arkts
