#pragma once
// Forms of the source that ArkTS has no text for, which the printer would write as TypeScript
// has them: destructuring patterns (ArkTS binds one name at a time) and a `var` used outside the
// block holding it (ArkTS writes it `let`, which lives in that block only). Each is refused at
// its place instead. Most modules have neither: the chain's shared walk notes whether the module
// has any, and only then is the finished tree read for them.
#include <vector>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::arkts {

// What the shared walk met: a `var` of the source, a destructuring pattern of the source.
struct FormsToCheck {
  bool source_var = false;
  bool pattern = false;
};

class FormsToCheckNoter : public visit::SkipTypes<visit::VisitMut> {
 public:
  explicit FormsToCheckNoter(FormsToCheck& noted) : noted_(&noted) {}
  visit::Flow enter_var_decl(ast::VarDecl& n) override {
    if (n.kind == ast::VarDeclKind::Var && !n.declare && !n.span.is_dummy()) noted_->source_var = true;
    return visit::Flow::Descend;
  }
  visit::Flow enter_array_pat(ast::ArrayPat& n) override { return pattern(n.span); }
  visit::Flow enter_object_pat(ast::ObjectPat& n) override { return pattern(n.span); }

 private:
  visit::Flow pattern(SourceSpan span) {
    if (!span.is_dummy()) noted_->pattern = true;
    return visit::Flow::Descend;
  }
  FormsToCheck* noted_;
};

// The refusals of the forms above in the finished `module`, of those `noted` says it has: the
// outermost pattern of each destructuring, then the vars in the order they are used.
std::vector<Diagnostic> refuse_forms_without_arkts_text(const ast::Module& module, FormsToCheck noted);

}  // namespace zek::arkts
