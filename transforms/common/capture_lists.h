#pragma once
// A closure's capture list is written in the dialect as a string statement in its body
// ("[weak self]";, "[unowned this]";). Only the Swift printer gives these statements a
// meaning; for every other target they are removed from the bodies of function
// declarations, function expressions and block-bodied arrows, so they do not reach the output
// as stray string statements. Statements in nested blocks of a body are not markers.
#include <string_view>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class CaptureListRewriter : public visit::VisitMut {
 public:
  explicit CaptureListRewriter(ast::TargetLanguage target) : keep_(target == ast::TargetLanguage::Swift) {}
  void leave_fn_decl(ast::FnDecl& n) override;
  void leave_fn_expr(ast::FnExpr& n) override;
  void leave_arrow_expr(ast::ArrowExpr& n) override;

  // Removes every capture-list marker statement of `stmts`, keeping the others in order.
  static void retain_items(ast::List<ast::Stmt>& stmts);

 private:
  void clean(ast::Function& f) const;
  bool keep_;
};

// True when `text` starts with "[weak " or "[unowned " (case-sensitive, one blank).
bool is_capture_list_prefix(std::string_view text);

void remove_capture_lists(ast::List<ast::ModuleItem>& items, ast::TargetLanguage target);

}  // namespace zek::transforms
