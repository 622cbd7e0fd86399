#pragma once
// Kotlin's Any takes no null (nor undefined, which the road writes as null): where a place
// typed plainly `any` is given one in the text, it is typed `Any?`, and every other such place
// keeps Any. The places read are a function's or accessor's result (its `return`s, an arrow's
// expression body), a variable's and a class property's value, and a parameter's default; a
// value is taken as null or undefined where it is one (a conditional where either branch is).
// A parameter of a function the module declares is read from the calls of its name too, where
// that declaration is all the module binds the name to: one given null or undefined by a call
// in the module is Any?. So is one of an arrow or function expression that a `const` (or a
// `let` never assigned) of no type holds, where that variable is all the module binds the
// name to. A result typed `any` that returns such a parameter is Any? too. (`unknown` is
// written Any? already.)
#include <cstdint>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "transforms/common/null_values.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class NullableAnyTypes : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Reads the calls of `module` by a plain name, before the walk: which of their arguments
  // (up to a spread) are null or undefined.
  void read_calls(const ast::Module& module);
  visit::Flow enter_fn_decl(ast::FnDecl& n) override;
  // A result is read from the returns of its function as the walk enters it: only a function
  // typed so has its statements looked at.
  visit::Flow enter_function(ast::Function& n) override;
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::ArrowExpr>();
  void enter_expr(ast::Expr& n) override;
  visit::Flow enter_getter_prop(ast::GetterProp& n) override;
  visit::Flow enter_var_declarator(ast::VarDeclarator& n) override;
  void leave_var_declarator(ast::VarDeclarator& n) override;
  void leave_class_members(ast::List<ast::ClassMember>& n) override;
  void leave_assign_pat(ast::AssignPat& n) override;

  // For each name called so that one function declaration alone binds (or one variable holding
  // a function), whether each argument position is given null or undefined.
  absl::flat_hash_map<Atom, std::vector<bool>> given_null;
  // The names of variables of no type that hold an arrow or function expression, with how many
  // declarators of a `const` or unassigned `let` bind each (no entry: another binds it too).
  absl::flat_hash_map<Atom, int> held_functions;

 private:
  // The parameters made Any? of each function (its Function or ArrowExpr), read by its result.
  absl::flat_hash_map<const void*, std::vector<transforms::NullableName>> widened_;
  std::span<const transforms::NullableName> widened_of(const void* fn) const {
    if (widened_.empty()) return {};
    auto it = widened_.find(fn);
    return it == widened_.end() ? std::span<const transforms::NullableName>() : it->second;
  }
  template <typename Params>
  void widen_params(const void* fn, Params& params, const std::vector<bool>& given);
};

}  // namespace zek::kotlin
