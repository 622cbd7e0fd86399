#pragma once
// The members of the classes a native component gets besides its own: the typed constructor
// parameters, the element class's getDefaultStyle, and the element methods that repeat each
// exposed component method and forward the call to the component instance (on Android through
// getComponent(), directly or on the UI queue; on iOS through targetComponent). Also the test
// by which other passes know a native component class when they meet one.
#include <optional>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"

namespace zek::components {

// Style property name to value text, in the order the component source gives them.
using DefaultStyles = tsl::ordered_map<std::string, std::string>;

// name: type_name, or name: type_name<unknown> with `with_unknown`; `nullable` makes the type
// the union of that and null.
ast::Param make_typed_param(std::string_view name, std::string_view type_name, bool nullable, bool with_unknown);

// override getDefaultStyle(): Map<string, any?> { return new Map([["width", "100px"], ...]); }
ast::ClassMember make_default_style_method(const DefaultStyles& styles);

// The body of an element method: one statement that forwards to the component's method.
// `direct` and `component_base` are read by the Android form only.
using ElementBodyBuilder = ast::List<ast::Stmt> (*)(bool direct, std::string_view component_base,
                                                    const ast::Ident& method, const ast::List<ast::Param>& params);

// Android: `return (getComponent() as NComponent).m(args)` when `direct`, else
// `KivSDKEngine.getQueueManager().runOnUIQueue(() => { (getComponent() as? NComponent)?.m(args) })`.
ast::List<ast::Stmt> make_kotlin_element_method_body(bool direct, std::string_view component_base,
                                                     const ast::Ident& method, const ast::List<ast::Param>& params);
// iOS: `return this.targetComponent.m(args)`.
ast::List<ast::Stmt> make_swift_element_method_body(bool direct, std::string_view component_base,
                                                    const ast::Ident& method, const ast::List<ast::Param>& params);

// The element method for a body-less copy of a component method: its signature and flags with
// the forwarding body; nothing for a method whose key is not a name.
std::optional<ast::ClassMember> make_element_method(std::string_view component_name, bool element_body_flag,
                                                    ast::ClassMethod method, ElementBodyBuilder body_builder);

// The arguments that pass a method's parameters on: a name, or the name of a parameter with a
// default, as itself; a rest parameter's name spread into the call; destructuring patterns
// give no argument.
ast::List<ast::ExprOrSpread> forward_call_args(const ast::List<ast::Param>& params);

// A class named ...Component (at least the 9 letters) extending ZEKComponent or ZEKContainer
// with type arguments: the shape of a generated native component class.
bool is_native_component_class(const Atom& class_name, const ast::Expr* super_class,
                               const ast::TsTypeParamInstantiation* super_type_args);

}  // namespace zek::components
