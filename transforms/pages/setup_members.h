#pragma once
// The generated class's members for what a component's setup function hands to the template:
// the values returned in its final object (read through `$setupState`) and those given to
// __expose (read through `$exposed`, refs unwrapped). The setup body is scanned once for the
// types of its top-level bindings; a function whose type cannot be written as a function type
// gets a method that forwards the call to the runtime's copy of it instead.
#include <unordered_map>
#include <vector>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"

namespace zek::pages {

using BindingTypes = std::unordered_map<Atom, ast::TsTypeAnn>;
using ForwardingMethods = std::unordered_map<Atom, ast::Function>;

// The types of the body's top-level bindings (a linked function under its declared name); the
// functions without a function type go to `forwarders`. The body is not changed.
BindingTypes scan_setup_bindings(const ast::List<ast::Stmt>& stmts, ForwardingMethods& forwarders);

// The arguments that pass a forwarding method's parameters on: identifiers, defaulted
// identifiers, and the rest parameter spread into arrayOf(...).
ast::List<ast::ExprOrSpread> params_to_call_args(const ast::List<ast::Param>& params);

// The members of one object given to __expose.
ast::List<ast::ClassMember> build_exposed_members(const ast::List<ast::ObjectLitItem>& props, const BindingTypes& types,
                                                  const ForwardingMethods& forwarders, components::Refusals& refusals);

// Whether a setup statement stays: an __expose(...) statement is removed, the members of its
// object appended to `exposed`.
bool take_expose_call(const ast::Stmt& stmt, const BindingTypes& types, const ForwardingMethods& forwarders,
                      ast::List<ast::ClassMember>& exposed, components::Refusals& refusals);

// The exposed members, then the setup-state members; the binding types go into
// `member_types`, and the body loses its __expose statements.
ast::List<ast::ClassMember> build_setup_members(ast::Function& setup, std::unordered_map<Atom, ast::TsTypeAnn>& member_types,
                                                components::Refusals& refusals);

}  // namespace zek::pages
