#pragma once
// A closure a function keeps beyond the call must be declared escaping in Swift. Every
// parameter whose declared type is a plain function type (or a reference to one of the
// module's function-type aliases), not optional, gets the annotation Escaping<T> in place of
// its type T, which the Swift printer writes as "@escaping T". That covers the parameters of
// functions, methods, constructors, accessors and arrows, and those of function types written
// anywhere (annotations, return types, aliases, interface members), so a function type inside
// another's parameter is marked too. A parameter decorated `escaping`, a rest, destructured or
// defaulted parameter, a constructor's parameter property and an optional one stay as written.
#include "ast/nodes.h"
#include "transforms/common/type_queries.h"
#include "visit/visitors.h"

namespace zek::swift {

class SwiftEscapingClosures : public visit::VisitMut {
 public:
  // The state the chain gives the pass: the module's function-type aliases.
  explicit SwiftEscapingClosures(transforms::FnAliasTable fn_type_aliases) : fn_type_aliases_(std::move(fn_type_aliases)) {}

  void visit_mut_param(ast::Param& n) override;
  void visit_mut_ts_fn_param(ast::TsFnTypeParam& n) override;
  // Marks every plain parameter, then walks the arrow.
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;

  // Wraps the parameter's annotation in Escaping<...> when it is a plain function type.
  void mark_escaping(ast::BindingIdent& param) const;

 private:
  transforms::FnAliasTable fn_type_aliases_;
};

// Runs the pass over the module's items.
void mark_escaping_closures(ast::Module& module, transforms::FnAliasTable fn_type_aliases);

}  // namespace zek::swift
