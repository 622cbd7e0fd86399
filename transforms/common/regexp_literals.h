#pragma once
// Kotlin and Swift have no regular-expression literal: /pattern/flags becomes
// new ZEKRegExp("pattern", "flags"). The pattern's string is written with its backslashes
// doubled and its double quotes escaped, so it reads back as the pattern's own text; the
// printers escape what their language would otherwise interpolate (a Kotlin "$").
#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

inline constexpr std::string_view kRegExpClass = "ZEKRegExp";

class RegExpLiteralLowering : public visit::VisitMut {
 public:
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::Lit>();
  void leave_expr(ast::Expr& e) override;
};

void lower_regexp_literals(ast::List<ast::ModuleItem>& items);

}  // namespace zek::transforms
