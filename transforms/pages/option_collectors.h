#pragma once
// The option readers of the bundle pass for the options that map names to plain values: the
// registered child components, the declared events and the methods.
#include <unordered_map>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_parts.h"

namespace zek::pages {

// Identifiers of the file bound to emits declarations.
using EmitsIdentMap = std::unordered_map<Atom, const ast::Expr*>;

// ["name", ident]: the pair and name without span, the identifier with its own.
ast::ExprOrSpread make_component_entry(const Atom& name, const ast::Ident& ident);
// The "components" object: shorthands and entries whose value is an identifier and whose key
// has text; other entries are skipped.
LinkedMap<ast::ExprOrSpread> collect_components(const ast::List<ast::ObjectLitItem>& props);

// Reads one emits declaration (an array of names, an object of validators, or an identifier
// bound in `idents`) into `out`; names declared only by name map to null.
void collect_emits(LinkedMap<ast::Box<ast::Expr>>& out, const ast::Expr& value, const EmitsIdentMap& idents,
                   components::Refusals& refusals);
// The "emits" value: a declaration, or a mergeModels call over several.
LinkedMap<ast::Box<ast::Expr>> read_emits_option(const ast::Expr& value, const EmitsIdentMap& idents,
                                                 components::Refusals& refusals);

// A method member (parameters named "_" take their position: "_0", "_1", ...).
ast::ClassMember make_method_member(ast::PropKey key, ast::Function fn);
// The method, and for a function that can be linked, the method under its generated name
// followed by the property that links the written name to it.
MethodMembers make_method_members(const ast::PropKey& key, ast::Function fn);
// The "methods" object: methods and function or arrow entries keyed by a name (or a string
// holding one); another key, or an entry that is no function, is refused.
LinkedMap<MethodMembers> collect_methods(const ast::List<ast::ObjectLitItem>& props, components::Refusals& refusals);

}  // namespace zek::pages
