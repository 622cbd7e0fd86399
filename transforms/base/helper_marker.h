#pragma once
// Gives the identifiers of one copied helper statement their contexts: names a helper
// function declares (parameters, variables) take that function's own fresh context, so they
// never meet user names; every other name takes the helper context, so helper references,
// helper declarations and calls between helpers bind to each other.
#include <absl/container/flat_hash_map.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

using namespace zek::ast;

class HelperMarker : public visit::SkipTypes<visit::VisitMut> {
 public:
  HelperMarker(HygieneContext base, HygieneContext declaration) : base_(base), declaration_(declaration) {}

  void visit_mut_ident(Ident& n) override;
  void visit_mut_fn_decl(FnDecl& n) override;
  void visit_mut_fn_expr(FnExpr& n) override;
  void visit_mut_var_declarator(VarDeclarator& n) override;
  void visit_mut_param(Param& n) override;
  // A member's name is no helper: only a computed key is walked.
  void visit_mut_member_key(MemberKey& n) override;
  void visit_mut_super_prop_expr(SuperPropExpr& n) override;
  void visit_mut_prop_key(PropKey& n) override;

 private:
  template <typename F>
  void in_function(F&& walk);

  absl::flat_hash_map<Atom, HygieneContext> declared_;
  HygieneContext base_;
  HygieneContext declaration_;
};

}  // namespace zek::transforms
