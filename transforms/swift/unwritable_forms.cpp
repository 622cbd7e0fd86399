#include "transforms/swift/unwritable_forms.h"

#include <string_view>

#include <fmt/format.h>

#include "visit/visitors.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

class UnwritableForms final : public visit::Visit {
 public:
  std::vector<Diagnostic> errors;

  void visit_function(const Function& n) override {
    if (n.is_generator) refuse("a generator function", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_yield_expr(const YieldExpr& n) override {
    refuse("`yield`", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_for_of_stmt(const ForOfStmt& n) override {
    if (n.is_await) refuse("`for await`", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_unary_expr(const UnaryExpr& n) override {
    if (n.op == UnaryOperator::Delete) refuse("`delete`", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_array_lit(const ArrayLit& n) override {
    for (const auto& e : n.elems) {
      if (e) continue;
      refuse("an array literal with a hole", n.span);
      break;
    }
    visit::visit_children_with(n, *this);
  }

 private:
  void refuse(std::string_view what, SourceSpan span) {
    errors.push_back(Diagnostic::error(fmt::format("{} cannot be written as Swift", what)).with_span(span));
  }
};

}  // namespace

std::vector<Diagnostic> refuse_forms_without_swift_text(const Module& module) {
  UnwritableForms walk;
  visit::visit_with(module, walk);
  return std::move(walk.errors);
}

}  // namespace zek::swift
