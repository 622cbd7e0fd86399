#pragma once
// References to the members of the module's own classes and interfaces that Kotlin reads
// otherwise than the source does:
// - an optional call of a member that the module declares only as a method (`o.m?.(x)`) calls
//   it (`o.m(x)`): `?.invoke` applies to a value of function type, not to a method, and an
//   optional method of an interface has a default body that does nothing;
// - `this["k"]` inside a class that declares the member "k" reads the member (`this.k`, a
//   name Kotlin writes in backticks when it is no identifier): a class has no index operator.
// The same walk refuses destructuring patterns, which no pass of this road lowers and which
// Kotlin cannot read: each is reported where it stands, instead of printing invalid Kotlin.
#include <cstdint>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::kotlin {

// The member names of the classes and interfaces a module declares at its top level.
struct ModuleMemberNames {
  explicit ModuleMemberNames(const ast::Module& module);
  absl::flat_hash_set<Atom> methods;     // names declared as methods
  absl::flat_hash_set<Atom> properties;  // names declared as properties or accessors
};

// The rewrite of one expression, on the way out of it; `enclosing` is the innermost class
// around it, if any (its members are looked up only for a this["k"] read).
void rewrite_member_ref(ast::Expr& e, const ModuleMemberNames& module, const ast::Class* enclosing);
Diagnostic destructuring_refused(const ast::ArrayPat& n);
Diagnostic destructuring_refused(const ast::ObjectPat& n);

// The pass written over the walk `Base` (SkipTypes<VisitMut> or a visitor derived from it that
// declares no kinds for leave_expr), so that a later walk can take its steps on the way; the
// arguments after the module are Base's.
template <typename Base>
class MemberRefsOver : public Base {
 public:
  static_assert(!requires { Base::kLeaveExprKinds; }, "the base's leave_expr kinds would be hidden");
  static constexpr std::uint64_t kLeaveExprKinds = visit::kinds_of<ast::Expr, ast::OptChainExpr, ast::MemberExpr>();

  // Reads the member names of the classes and interfaces the module declares at its top level.
  template <typename... A>
  explicit MemberRefsOver(const ast::Module& module, A&&... base_args)
      : Base(std::forward<A>(base_args)...), names_(module) {}
  void visit_mut_class(ast::Class& n) override {
    classes_.push_back(&n);
    Base::visit_mut_class(n);
    classes_.pop_back();
  }
  void leave_expr(ast::Expr& e) override {
    Base::leave_expr(e);
    rewrite_member_ref(e, names_, classes_.empty() ? nullptr : classes_.back());
  }
  // A pattern refused is not walked into: the outermost one of a nest is reported once.
  void visit_mut_array_pat(ast::ArrayPat& n) override { errors.push_back(destructuring_refused(n)); }
  void visit_mut_object_pat(ast::ObjectPat& n) override { errors.push_back(destructuring_refused(n)); }

  std::vector<Diagnostic> errors;

 private:
  ModuleMemberNames names_;
  // The classes being walked, innermost last.
  std::vector<const ast::Class*> classes_;
};

class MemberRefRewriter final : public MemberRefsOver<visit::SkipTypes<visit::VisitMut>> {
 public:
  using MemberRefsOver::MemberRefsOver;
};

// Runs the pass over a whole module; returns the destructuring patterns it refuses.
std::vector<Diagnostic> rewrite_member_refs(ast::Module& module);

}  // namespace zek::kotlin
