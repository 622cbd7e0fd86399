#pragma once
// The names a piece of code reads as values and the names it binds, for the Swift passes that
// move code to another place and must know what it still refers to there.
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::swift {

// The identifiers read as values: in expressions and as shorthand properties (not member
// names, keys or types).
class ReadNames final : public visit::SkipTypes<visit::Visit> {
 public:
  std::vector<const ast::Ident*> read;
  void visit_expr(const ast::Expr& n) override;
  void visit_prop(const ast::Prop& n) override;
};

// The names code binds: parameters and every declaration, at any depth of its blocks and
// nested functions (more than one place has in scope, which only makes a test stricter).
class BoundNames final : public visit::SkipTypes<visit::Visit> {
 public:
  absl::flat_hash_set<Atom> names;
  void visit_binding_ident(const ast::BindingIdent& n) override;
  void visit_fn_decl(const ast::FnDecl& n) override;
  void visit_class_decl(const ast::ClassDecl& n) override;
};

}  // namespace zek::swift
