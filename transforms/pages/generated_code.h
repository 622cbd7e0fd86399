#pragma once
// Small pieces of generated page-component code that other passes put into generated code too:
// the split and Suppress decorators, the prefixed class name, and the get/set accessors stored
// in a property's getter and setter slots. Every node has the empty span, names the empty
// hygiene context, string literals no raw text and calls no type arguments.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"

namespace zek::pages {

// @split("file")
ast::Decorator make_split_decorator(std::string_view file_name);
// @Suppress("A", "B", ...)
ast::Decorator make_suppress_decorator(const std::vector<std::string>& names);
// The generated class name: prefix + name.
std::string format_name_pair(std::string_view name, const std::optional<std::string>& prefix);
// get() { return expr; }
ast::ClassMethod make_getter_method(ast::Expr expr, bool is_static);
// A typed property's getter states the property's type as its result: Kotlin wants the two
// equal, and an untyped getter body would otherwise be typed from what it returns (any?). A
// getter that states a result, or a property without a type, is left as it is.
void give_getter_property_type(ast::ClassProp& p);
// override set(value) { expr; }
ast::ClassMethod make_setter_method(ast::Expr expr);
// target = value, with `value` at the span's positions (not its context) and the assignment at
// the span.
ast::Expr make_assign_from_value(ast::Expr target, SourceSpan span);

}  // namespace zek::pages
