#pragma once
// Functions and class methods that return object literals but declare no return type get one,
// so the Kotlin side sees a typed result instead of inferring a map: the type an `as` cast
// names (`return {...} as Point` gives Point), or the configured JSON-object class for a plain
// literal, as Promise<T> for an async function when the promise switch is on. Only the
// function's own top-level return statements count, read from the last to the first; the
// first that qualifies decides. Declared functions and class methods (getters and setters
// too) are rewritten before their children are walked; function expressions and private
// methods are not rewritten.
#include <string>

#include "ast/nodes.h"
#include "visit/visitors.h"

namespace zek::transforms {

class JsPromiseTransform : public visit::VisitMut {
 public:
  JsPromiseTransform(std::string type_name, bool promise) : type_name_(std::move(type_name)), promise_(promise) {}
  visit::Flow enter_fn_decl(ast::FnDecl& n) override;
  visit::Flow enter_class_method(ast::ClassMethod& n) override;

  // The rewrite of one function. A plain object literal with no configured type name (empty)
  // leaves the function as it is: an empty type would print as no type at all.
  static void rewrite_function(ast::Function& f, std::string_view type_name, bool promise);

 private:
  std::string type_name_;
  bool promise_;
};

void derive_promise_return_types(ast::List<ast::ModuleItem>& items, std::string type_name, bool promise);

}  // namespace zek::transforms
