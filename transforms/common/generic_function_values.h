#pragma once
// A generic function read as a value takes its type parameters from the function type the
// value is given: Kotlin and Swift infer them from a declared variable or parameter type or a
// declared result (`let g: (v: number) => number = named`, `take(named)`). Where the value is
// given no function type (a variable or property declared without one, or as `any`, a result
// of none, a cast), neither compiler can infer them, and neither lets a program name them: such
// a value is refused at the name. The roads' walks note those places as they meet them.
#include <string_view>

#include <absl/container/flat_hash_set.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"

namespace zek::transforms {

// Whether a declared type gives a value no function type to infer from: none, or a keyword
// type (`any`, `unknown`, `object`), optional or in parentheses.
bool gives_no_function_type(const ast::Opt<ast::Box<ast::TsTypeAnn>>& type);

// Whether a function declaration has type parameters.
bool is_generic_fn_decl(const ast::FnDecl& n);

// The bare names standing where a value is given no function type, each noted as the walk
// enters the node it stands in and taken as the walk meets it.
class UntypedFunctionValues {
 public:
  // Notes `value`, through parentheses, when it is a name.
  void note(const ast::Expr& value);
  // Whether `e` was noted (it is then forgotten).
  bool take(const ast::Expr& e) { return !noted_.empty() && noted_.erase(&e) > 0; }

 private:
  absl::flat_hash_set<const ast::Expr*> noted_;
};

// The refusal of the generic function `name` read as a value at `span`, on `target`'s road.
Diagnostic generic_function_value_refused(std::string_view name, std::string_view target, SourceSpan span);

}  // namespace zek::transforms
