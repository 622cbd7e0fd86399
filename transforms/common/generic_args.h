#pragma once
// Generic types written without their type arguments (Map, Set, Array, Function) get them
// filled in, as types and as the right operand of instanceof: `unknown` on Kotlin, `any` on
// Swift. On Kotlin, getAndroidView() calls also get the Android view class as their type
// argument, which the runtime function needs to return a typed view.
#include <memory>
#include <string_view>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using GenericArgCounts = tsl::ordered_map<Atom, int32_t, std::hash<Atom>>;

// The table both pipelines give the pass.
GenericArgCounts default_generic_arg_counts();

class AndroidViewRewriter : public visit::VisitMut {
 public:
  // The Swift target switches the argument keyword to `any` and turns the getAndroidView step
  // off; every other target gets the Kotlin behaviour.
  AndroidViewRewriter(GenericArgCounts counts, ast::TargetLanguage target)
      : counts_(std::make_shared<const GenericArgCounts>(std::move(counts))),
        swift_(target == ast::TargetLanguage::Swift) {}
  // Reads `counts`, a table that outlives the pass (a process-wide one), without a copy.
  AndroidViewRewriter(const GenericArgCounts* counts, ast::TargetLanguage target)
      : counts_(std::shared_ptr<const GenericArgCounts>(), counts), swift_(target == ast::TargetLanguage::Swift) {}
  visit::Flow enter_ts_type_ref(ast::TsTypeRef& n) override;
  // instanceof operands and getAndroidView calls, once their children are done (a hook, so
  // long operator chains are still walked without nesting).
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::BinExpr, ast::CallExpr>();
  void leave_expr(ast::Expr& n) override;

 private:
  // `count` keyword types of the argument keyword.
  ast::List<ast::Box<ast::TsType>> keyword_args(int32_t count) const;

  std::shared_ptr<const GenericArgCounts> counts_;
  bool swift_;
};

void complete_generic_args(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
