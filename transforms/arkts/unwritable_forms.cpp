#include "transforms/arkts/unwritable_forms.h"

#include <string_view>
#include <utility>

#include "transforms/common/block_vars.h"

namespace zek::arkts {

using namespace zek::ast;

namespace {

// Every destructuring pattern the source wrote, outside type-level syntax: in declarations,
// parameters, loop heads, catch clauses and assignments alike.
class Destructurings final : public visit::SkipTypes<visit::Visit> {
 public:
  std::vector<Diagnostic> errors;

  void visit_array_pat(const ArrayPat& n) override {
    if (n.span.is_dummy()) return visit::visit_children_with(n, *this);
    refuse("an array destructuring pattern cannot be written as ArkTS; bind its elements one by one", n.span);
  }
  void visit_object_pat(const ObjectPat& n) override {
    if (n.span.is_dummy()) return visit::visit_children_with(n, *this);
    refuse("an object destructuring pattern cannot be written as ArkTS; bind its members one by one", n.span);
  }

 private:
  void refuse(std::string_view message, SourceSpan span) {
    errors.push_back(Diagnostic::error(std::string(message)).with_span(span));
  }
};

}  // namespace

std::vector<Diagnostic> refuse_forms_without_arkts_text(const Module& module, FormsToCheck noted) {
  std::vector<Diagnostic> errors;
  if (noted.pattern) {
    Destructurings walk;
    visit::visit_with(module, walk);
    errors = std::move(walk.errors);
  }
  if (noted.source_var)
    for (auto& e : transforms::refuse_vars_read_outside_their_block(module, "ArkTS")) errors.push_back(std::move(e));
  return errors;
}

}  // namespace zek::arkts
