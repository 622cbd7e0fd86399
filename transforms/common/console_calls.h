#pragma once
// Source positions in console output. ConsoleCallRewriter turns the internal form
// __f__(method, location, args...) into console.method(args..., " " + location);
// ConsoleLogRewriter appends " at file:line" to every console call (and consoleDebugError
// call) that carries no position yet, and on ArkTS routes it through kiv.__log__. Only calls
// are rewritten; types are not entered.
#include <cstdint>
#include <string>

#include "ast/nodes.h"
#include "common/source_files.h"
#include "visit/visitors.h"

namespace zek::transforms {

class ConsoleCallRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit ConsoleCallRewriter(ast::TargetLanguage target) : target_(target) {}
  // A call is rewritten on the way out of it.
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void leave_expr(ast::Expr& e) override;

 private:
  ast::TargetLanguage target_;
};

class ConsoleLogRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // `file_name` is the module's path as the loader knows it; `file` gives the lines.
  ConsoleLogRewriter(std::string file_name, SourceFileRef file, ast::TargetLanguage target)
      : file_name_(std::move(file_name)), file_(std::move(file)), target_(target) {}
  // A call is rewritten on the way into it; nothing inside a call that carries a position
  // already is.
  static constexpr std::uint64_t kEnterExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::CallExpr>();
  void enter_expr(ast::Expr& e) override;
  void leave_expr(ast::Expr& e) override;

 private:
  // Rewrites the call; false when the call already carries a position (nothing inside it is
  // rewritten then).
  bool rewrite(ast::CallExpr& n);

  std::string file_name_;
  SourceFileRef file_;
  ast::TargetLanguage target_;
  // The call carrying a position that the walk is inside, if any.
  const ast::Expr* untouched_ = nullptr;
};

// The walk the loader runs: every item, in order.
void rewrite_console_calls(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);
void rewrite_console_logs(ast::List<ast::ModuleItem>& items, std::string file_name, SourceFileRef file,
                          ast::TargetLanguage target);

}  // namespace zek::transforms
