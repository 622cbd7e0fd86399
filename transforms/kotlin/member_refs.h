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
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "visit/visitors.h"

namespace zek::kotlin {

class MemberRefRewriter : public visit::SkipTypes<visit::VisitMut> {
 public:
  // Reads the member names of the classes and interfaces the module declares at its top level.
  explicit MemberRefRewriter(const ast::Module& module);
  void visit_mut_class(ast::Class& n) override;
  void leave_expr(ast::Expr& e) override;
  void visit_mut_array_pat(ast::ArrayPat& n) override;
  void visit_mut_object_pat(ast::ObjectPat& n) override;

  std::vector<Diagnostic> errors;

 private:
  absl::flat_hash_set<Atom> methods_;     // names declared as methods
  absl::flat_hash_set<Atom> properties_;  // names declared as properties or accessors
  // The member names of the classes being walked, innermost last.
  std::vector<absl::flat_hash_set<Atom>> classes_;
};

// Runs the pass over a whole module; returns the destructuring patterns it refuses.
std::vector<Diagnostic> rewrite_member_refs(ast::Module& module);

}  // namespace zek::kotlin
