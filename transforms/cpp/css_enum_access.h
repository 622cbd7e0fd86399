#pragma once
// A member access on one of the runtime's CSS enum types (KivCSSFlexDirectionType.Row,
// KivCSSUnitType.PX), or on an enum the module declares at its top level, becomes the call
// ZEKCPP.propertyAccess(<type>, "::", "<member>"), which the C++ printer writes as the scoped
// name KivCSSUnitType::PX. Only a plain name after a dot on the type's identifier itself
// matches (whatever that identifier's binding).
#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::cpp {

class CssEnumAccessRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::MemberExpr>();
  // `enums`: the names of the module's own enums.
  explicit CssEnumAccessRewriter(absl::flat_hash_set<Atom> enums = {}) : enums_(std::move(enums)) {}
  void leave_expr(ast::Expr& e) override;

 private:
  absl::flat_hash_set<Atom> enums_;
};

void rewrite_css_enum_access(ast::List<ast::ModuleItem>& items);

}  // namespace zek::cpp
