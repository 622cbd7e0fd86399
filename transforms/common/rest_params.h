#pragma once
// A rest parameter ...args: T[] becomes a variadic parameter of the target: its annotation is
// reduced to the element type (T[], Array<T> and ZEKArray<T> give T, in destructuring rest
// elements too), the parameter is renamed spreadArgs, and the body opens with
// `let args = new Array(*spreadArgs)` (Kotlin's spread operator written into the name; the
// bare name on Swift). Kotlin warns when an override renames a parameter, so there the
// function also gets @Suppress("PARAMETER_NAME_CHANGED_ON_OVERRIDE"). A rest parameter named
// do_not_transform_spread keeps its name and gets no copy and no Suppress.
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

inline constexpr std::string_view kNoSpreadTransform = "do_not_transform_spread";
inline constexpr std::string_view kRenamedParamWarning = "PARAMETER_NAME_CHANGED_ON_OVERRIDE";

class OverrideParamSuppressor : public visit::VisitMut {
 public:
  // The Swift target, or the Kotlin behaviour for every other.
  explicit OverrideParamSuppressor(ast::TargetLanguage target) : target_(target) {}
  void leave_function(ast::Function& n) override;
  void leave_arrow_expr(ast::ArrowExpr& n) override;
  visit::Flow enter_rest_pat(ast::RestPat& n) override;

 private:
  ast::TargetLanguage target_;
};

// Renames the rest parameter `arg` and opens `body` with the copy of the old name.
void lower_rest_param(ast::TargetLanguage target, ast::Pat& arg, ast::List<ast::Stmt>& body);

void lower_rest_params(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
