#pragma once
// The data option (a function returning an object: one member delegated to `$data` per returned
// entry, the rest of its body kept for the generated data method), the provide option (one
// provide("key", value) call per provided entry) and the inject option (one member delegated to
// `$inject` per injected name, with its runtime options).
#include <optional>
#include <unordered_map>
#include <vector>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_parts.h"
#include "transforms/pages/setup_members.h"

namespace zek::pages {

// @by("$data") name: T, the key at the identifier's span.
ast::ClassMember make_data_member(const ast::Ident& key, ast::TsTypeAnn type);
// ["name", value], the name at `span`.
ast::ExprOrSpread make_named_entry(SourceSpan span, const Atom& name, ast::Box<ast::Expr> value);
// An entry whose value is an identifier, typed by the declared type of that identifier.
OptionMemberEntry make_data_ident_entry(const ast::Ident& key, const ast::Ident& value, const BindingTypes& declared);

struct DataOption {
  LinkedMap<OptionMemberEntry> data;
  ast::List<ast::Stmt> stmts;
};
// The data function read into its entries and remaining statements; `member_types` gets the
// types of the entries whose value is not an identifier.
DataOption read_data_function(const ast::Function& fn, const std::vector<Atom>& prop_names,
                              std::unordered_map<Atom, ast::TsTypeAnn>& member_types, components::Refusals& refusals);

// provide("key", value)
ast::Stmt make_provide_call_stmt(const Atom& key, ast::Box<ast::Expr> value);
// The provide statements of an object, a function or arrow returning one; none without object.
std::optional<ast::List<ast::Stmt>> collect_provide_calls(const ast::Expr& value, components::Refusals& refusals);

// @by("$inject") name: T
ast::ClassMember make_inject_member(const Atom& name, ast::TsTypeAnn type);
// The injected names of an inject object or array; empty for any other value.
LinkedMap<OptionMemberEntry> read_inject_option(const ast::Expr& value, components::Refusals& refusals);

}  // namespace zek::pages
