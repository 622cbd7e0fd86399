#include "transforms/swift/finally_exits.h"

#include <cstdint>
#include <string>

#include <absl/container/flat_hash_set.h>

#include "ast/span.h"
#include "transforms/swift/markers.h"
#include "visit/visitors.h"

namespace zek::swift {

using namespace zek::ast;

namespace {

// A try marker that lets the error out: the plain one, not try? or try!.
bool is_throwing_try(const CallExpr& c) {
  if (!is_zekios_call(c, "try")) return false;
  if (c.args.size() < 2) return true;
  const auto* l = c.args[1].expr->get_if<Lit>();
  const auto* s = l ? l->get_if<Str>() : nullptr;
  return !s || (s->value.str() != "?" && s->value.str() != "!");
}

// A try marker around awaitPromise(...), which is what an await becomes.
bool is_await(const CallExpr& c) {
  const auto* wait = c.args.empty() ? nullptr : c.args[0].expr->get_if<CallExpr>();
  const auto* callee = wait ? wait->callee.get_if<Box<Expr>>() : nullptr;
  const auto* id = callee ? (*callee)->get_if<Ident>() : nullptr;
  return id && id->sym.str() == "awaitPromise";
}

// The ways out of one finalizer; the bodies of its nested functions, closures and classes are
// their own, and a finalizer nested in it is looked at on its own.
class FinalizerExits final : public visit::Visit {
 public:
  FinalizerExits(std::vector<Diagnostic>& errors, SourceSpan finalizer) : errors_(errors), finalizer_(finalizer) {}

  void visit_return_stmt(const ReturnStmt& n) override { refuse("return from", n.span); }
  void visit_throw_stmt(const ThrowStmt& n) override {
    if (!caught_) refuse("throw in", n.span);
    visit::visit_children_with(n, *this);
  }
  void visit_call_expr(const CallExpr& n) override {
    // An await is lowered to a plain try only where its rejection has somewhere to go: a
    // try statement or a throwing function around the finalizer's own statement.
    if (!caught_ && is_throwing_try(n))
      refuse(is_await(n) ? "await, inside another try statement or a throwing function, in" : "call what throws (a `try`) in",
             n.span.lo.value != 0 || n.args.empty() ? n.span : span_of(n.args[0]));
    visit::visit_children_with(n, *this);
  }
  // A break or continue leaves the finalizer unless what it ends (a loop, a switch, a label)
  // is inside it.
  void visit_break_stmt(const BreakStmt& n) override {
    if (n.label ? !labels_.contains(n.label->sym) : loops_ == 0 && switches_ == 0) refuse("break out of", n.span);
  }
  void visit_continue_stmt(const ContinueStmt& n) override {
    if (n.label ? !labels_.contains(n.label->sym) : loops_ == 0) refuse("continue out of", n.span);
  }
  void visit_labeled_stmt(const LabeledStmt& n) override {
    const bool added = labels_.insert(n.label.sym).second;
    visit::visit_children_with(n, *this);
    if (added) labels_.erase(n.label.sym);
  }
  void visit_switch_stmt(const SwitchStmt& n) override { inside(switches_, n); }
  void visit_for_stmt(const ForStmt& n) override { inside(loops_, n); }
  void visit_for_in_stmt(const ForInStmt& n) override { inside(loops_, n); }
  void visit_for_of_stmt(const ForOfStmt& n) override { inside(loops_, n); }
  void visit_while_stmt(const WhileStmt& n) override { inside(loops_, n); }
  void visit_do_while_stmt(const DoWhileStmt& n) override { inside(loops_, n); }
  void visit_function(const Function&) override {}
  void visit_arrow_expr(const ArrowExpr&) override {}
  void visit_class(const Class&) override {}
  void visit_getter_prop(const GetterProp&) override {}
  void visit_setter_prop(const SetterProp&) override {}
  // An error thrown in a block whose catch is inside the finalizer stays in it; a return
  // still leaves it.
  void visit_try_stmt(const TryStmt& n) override {
    {
      const bool outer = caught_;
      caught_ = caught_ || n.handler.has_value();
      visit::visit_with(n.block, *this);
      caught_ = outer;
    }
    if (n.handler) visit::visit_with(*n.handler, *this);
  }

 private:
  void refuse(std::string_view what, SourceSpan at) {
    if (at.lo.value == 0) at = finalizer_;
    errors_.push_back(Diagnostic::error("cannot " + std::string(what) +
                                        " a finally block on Swift: it runs as a `defer` body, which can neither "
                                        "leave it, throw nor call what throws")
                          .with_span(at));
  }

  template <typename N>
  void inside(uint32_t& depth, const N& n) {
    ++depth;
    visit::visit_children_with(n, *this);
    --depth;
  }

  std::vector<Diagnostic>& errors_;
  SourceSpan finalizer_;
  bool caught_ = false;
  uint32_t loops_ = 0;
  uint32_t switches_ = 0;
  absl::flat_hash_set<Atom> labels_;
};

class FinallyWalk final : public visit::Visit {
 public:
  std::vector<Diagnostic> errors;
  void visit_try_stmt(const TryStmt& n) override {
    visit::visit_children_with(n, *this);
    if (!n.finalizer) return;
    FinalizerExits exits(errors, n.finalizer->span);
    visit::visit_children_with(*n.finalizer, exits);
  }
};

}  // namespace

std::vector<Diagnostic> refuse_finally_exits(const Module& module) { return refuse_finally_exits_in_items(module, {}); }

std::vector<Diagnostic> refuse_finally_exits_in_items(const Module& module, const std::vector<char>& walk) {
  FinallyWalk finally;
  for (size_t i = 0; i < module.body.size(); ++i)
    if (i >= walk.size() || walk[i]) visit::visit_with(module.body[i], finally);
  return std::move(finally.errors);
}

}  // namespace zek::swift
