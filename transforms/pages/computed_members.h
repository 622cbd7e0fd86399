#pragma once
// A kvue component's computed values: each entry of the "computed" option whose getter declares
// its return type becomes a class property of that type delegated to `$data`, and the entry
// ["name", computed<T>(getter)] of the runtime map the component's data method returns. A
// getter without a declared type gives nothing.
#include <optional>
#include <unordered_map>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_parts.h"

namespace zek::pages {

// The getter's declared type and the runtime value computed<T>(...).
struct ComputedGetter {
  ast::TsTypeAnn type_ann;
  ast::Box<ast::Expr> value;
};

// computed<T>(value), an object literal going as `value as WritableComputedOptions`.
ast::Box<ast::Expr> make_computed_call(const ast::Expr& value, ast::TsType type);
// A function or arrow with a return type, or an object whose first usable `get` entry is one.
std::optional<ComputedGetter> computed_getter(const ast::Expr& value, components::Refusals& refusals);
// One computed entry; `member_types` gets its type.
std::optional<OptionMemberEntry> build_computed_member(const Atom& name, const ast::Expr& value,
                                                       std::unordered_map<Atom, ast::TsTypeAnn>& member_types,
                                                       SourceSpan key_span, components::Refusals& refusals);
// The entries of the "computed" object, in order (a name given twice keeps its last entry).
LinkedMap<OptionMemberEntry> collect_computed(const ast::ObjectLit& computed,
                                              std::unordered_map<Atom, ast::TsTypeAnn>& member_types,
                                              components::Refusals& refusals);

}  // namespace zek::pages
