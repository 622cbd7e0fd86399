#pragma once
// Forms of the source that ArkTS has no text for, which the printer would write as TypeScript
// has them: destructuring patterns (ArkTS binds one name at a time), a loop over an object's
// keys (`for...in`), a `var` used outside the block holding it (ArkTS writes it `let`, which
// lives in that block only), and `this` in a
// method or accessor of an object literal (ArkTS reads `this` in a class's own members only;
// a kvue component's options object, whose methods read the component's members so, is one). A loop over pairs
// binds its names one by one (for_of_heads.h); every other such form is refused at its place.
// Made of hooks, so that it shares the walk of the rows before it: a loop is lowered as the walk
// enters it and a pattern refused where the walk meets it; whether the module declares a `var`
// is noted on the way, and only then are the names of the module read, once the walk leaves its
// items.
#include <cstdint>
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::arkts {

class ArkTsUnwritableForms : public visit::SkipTypes<visit::VisitMut> {
 public:
  std::vector<Diagnostic> errors;

  // A loop over pairs, lowered before the walk meets its head's pattern; a loop over keys
  // (`for...in`, which ArkTS has not: a loop over `Object.keys` would miss inherited keys).
  static constexpr std::uint64_t kEnterStmtKinds = visit::kinds_of<ast::Stmt, ast::ForOfStmt, ast::ForInStmt>();
  void enter_stmt(ast::Stmt& n) override;
  // A `var` stands in a declaration or a loop's head.
  static constexpr std::uint64_t kLeaveStmtKinds =
      visit::kinds_of<ast::Stmt, ast::Decl, ast::Box<ast::ForStmt>, ast::ForInStmt, ast::ForOfStmt>();
  void leave_stmt(ast::Stmt& n) override;
  // The outermost pattern of each destructuring of the source.
  visit::Flow enter_array_pat(ast::ArrayPat& n) override;
  visit::Flow enter_object_pat(ast::ObjectPat& n) override;
  // Each `this` of the function of an object literal's method or accessor (those of the arrows
  // in it too), found as the walk enters it.
  visit::Flow enter_method_prop(ast::MethodProp& n) override;
  visit::Flow enter_getter_prop(ast::GetterProp& n) override;
  visit::Flow enter_setter_prop(ast::SetterProp& n) override;
  void leave_module_items(ast::List<ast::ModuleItem>& n) override;

 private:
  bool source_var_ = false;
};

// ArkTS has no object type literal (p: { x: number }): a type alias of one becomes a class
// (type_literal_classes.h), and every other one of the source is refused at its place.
class ArkTsTypeLiterals : public visit::VisitMut {
 public:
  std::vector<Diagnostic> errors;

  // The literal an alias is made of becomes the class (on the way out of the alias); its
  // members' types are still read.
  visit::Flow enter_ts_type_alias_decl(ast::TsTypeAliasDecl& n) override;
  visit::Flow enter_ts_type_lit(ast::TsTypeLit& n) override;

 private:
  const ast::TsTypeLit* alias_literal_ = nullptr;
};

// The same rewrites and refusals over the items, as a walk of its own.
std::vector<Diagnostic> refuse_forms_without_arkts_text(ast::List<ast::ModuleItem>& items);

}  // namespace zek::arkts
