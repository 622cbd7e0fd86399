#pragma once
// Types that the template compiler or the user leaves out, filled in from the component's member
// types:
//   - a v-model update handler ["onUpdate:x", ($event) => { ... }] (or an object entry
//     'onUpdate:x': ...) types $event with the member the handler writes;
//   - this.$watch('a.b', handler, { deep: true }) watches a source function, with the handler's
//     untyped parameters typed by the member and the options asserted to WatchOptions.
#include <optional>
#include <unordered_map>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"

namespace zek::pages {

using MemberTypes = std::unordered_map<Atom, ast::TsTypeAnn>;

// The member an update handler's body writes first (an assignment target, or the first
// argument of trySetRefValue): `x` of both `x` and `this.x`.
std::optional<Atom> written_member(const ast::BlockStmt& body);

// Types the update handlers found anywhere in `fn`.
void type_update_handlers(ast::Function& fn, const MemberTypes& member_types);

// Rewrites the this.$watch calls with a string path anywhere in `member`. A call whose handler
// cannot be typed stays as written: its source and handler are never dropped.
void type_watch_calls(ast::ClassMember& member, const MemberTypes& member_types, components::Refusals& refusals);

}  // namespace zek::pages
