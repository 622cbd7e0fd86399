#include "transforms/swift/fn_args.h"

#include <optional>
#include <utility>

#include "transforms/common/param_shapes.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// Finds, in a function's parameters and body, a reference to `name` (at any depth: a nested
// closure still names the function) and a `this` or `arguments` of the function's own (not
// inside a function, method, accessor or class member of its own; arrows take the ones
// around them).
class OwnMeaningFinder : public visit::SkipTypes<visit::Visit> {
 public:
  explicit OwnMeaningFinder(std::optional<Atom> name) : name_(std::move(name)) {}
  bool found = false;

  void visit_expr(const Expr& n) override {
    if (found) return;
    if (const auto* id = n.get_if<Ident>()) {
      static const Atom arguments("arguments");
      if ((name_ && id->sym == *name_) || (nested_ == 0 && id->sym == arguments)) found = true;
      return;
    }
    if (n.is<ThisExpr>()) {
      if (nested_ == 0) found = true;
      return;
    }
    visit::Visit::visit_expr(n);
  }
  void visit_prop(const Prop& n) override {
    if (const auto* id = n.get_if<Ident>(); id && name_ && id->sym == *name_) found = true;
    if (!found) visit::Visit::visit_prop(n);
  }
  // Code with a `this` and `arguments` of its own.
  void visit_function(const Function& n) override {
    Nested in(nested_);
    visit::Visit::visit_function(n);
  }
  void visit_constructor(const Constructor& n) override {
    Nested in(nested_);
    visit::Visit::visit_constructor(n);
  }
  void visit_class_prop(const ClassProp& n) override {
    Nested in(nested_);
    visit::Visit::visit_class_prop(n);
  }
  void visit_private_prop(const PrivateProp& n) override {
    Nested in(nested_);
    visit::Visit::visit_private_prop(n);
  }
  void visit_static_block(const StaticBlock& n) override {
    Nested in(nested_);
    visit::Visit::visit_static_block(n);
  }
  void visit_getter_prop(const GetterProp& n) override {
    Nested in(nested_);
    visit::Visit::visit_getter_prop(n);
  }
  void visit_setter_prop(const SetterProp& n) override {
    Nested in(nested_);
    visit::Visit::visit_setter_prop(n);
  }

 private:
  struct Nested {
    explicit Nested(int& depth) : depth(depth) { ++depth; }
    ~Nested() { --depth; }
    int& depth;
  };
  std::optional<Atom> name_;
  int nested_ = 0;
};

// The value an argument passes, behind any assignments and parentheses around it.
Expr& innermost_value(Expr& e) {
  Expr* cur = &e;
  for (;;) {
    if (auto* assign = cur->get_if<AssignExpr>())
      cur = &*assign->right;
    else if (auto* paren = cur->get_if<ParenExpr>())
      cur = &*paren->expr;
    else
      return *cur;
  }
}

}  // namespace

bool arrow_keeps_meaning(const FnExpr& fn) {
  OwnMeaningFinder finder(fn.ident ? std::optional<Atom>(fn.ident->sym) : std::nullopt);
  visit::visit_children_with(*fn.function, finder);
  return !finder.found && !finder.walk_too_deep();
}

void SwiftFnArgToArrowRewriter::visit_mut_call_expr(CallExpr& n) {
  for (auto& a : n.args) {
    Expr& value = innermost_value(*a.expr);
    auto* fn = value.get_if<FnExpr>();
    if (!fn || !arrow_keeps_meaning(*fn)) continue;
    value = Expr(transforms::function_to_arrow(std::move(*fn->function)));
  }
  visit::visit_mut_children_with(n, *this);
}

}  // namespace zek::swift
