#pragma once
// A component's setup function hands functions and values to the template. Its plain local
// functions become runtime function objects: `function f(...)` is renamed gen_f_fn and followed
// by `const f = ZEKAndroid.getKotlinFunction(gen_f_fn)` (direct recursive calls take the new
// name); the object given to __expose and the object setup returns become runtime maps
// (_zM([["key", value], ...])).
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "visit/visitors.h"

namespace zek::pages {

// "gen_" + f + "_fn"
Atom link_name(std::string_view function_name);

// A function whose parameters a function object can carry: no type parameters, no rest or
// default parameters, no labelled parameter, no union of several non-null types (the first
// untyped parameter ends the examination).
bool is_link_eligible(const ast::Function& fn);

// Links the eligible top-level function declarations of `stmts`; the names of those left
// alone are appended to `not_linked`.
void link_setup_functions(ast::List<ast::Stmt>& stmts, std::vector<Atom>& not_linked);

// Direct calls of one name take another.
class KvueGenFnRewriter : public visit::VisitMut {
 public:
  KvueGenFnRewriter(Atom old_name, Atom new_name) : old_(std::move(old_name)), new_(std::move(new_name)) {}
  void visit_mut_call_expr(ast::CallExpr& n) override;

 private:
  Atom old_;
  Atom new_;
};

// ZEKAndroid.getKotlinFunction(name)
ast::Box<ast::Expr> make_kotlin_function_ref(std::string_view name);

// ["key", value], the key at the value's span.
ast::Box<ast::Expr> make_pair_array(std::string_view key, ast::Box<ast::Expr> value);

// __expose({...}) at the top of the body: its object becomes a map, names left unlinked
// standing for their function objects.
void rewrite_expose_calls(ast::List<ast::Stmt>& stmts, const std::vector<Atom>& not_linked,
                          components::Refusals& refusals);

// A returned object literal becomes a map (or null when it has no entry), a body without a
// final return gets `return null`, and the return type becomes any?.
void wrap_setup_return(ast::Function& fn, components::Refusals& refusals);

}  // namespace zek::pages
