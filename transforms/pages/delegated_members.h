#pragma once
// Members of a generated component class whose value lives in a runtime object of the instance
// (`$setupState`, `$exposed`): a typed property whose getter and setter go through the entry
// named after the member, `this[target]["name"]`. The plain style reads and writes the entry;
// the reference style unwraps it with `unref` and writes it with `setRefValue`.
#include <string_view>
#include <utility>

#include "ast/nodes.h"

namespace zek::pages {

struct DelegatedAccessors {
  ast::ClassMethod getter;
  ast::ClassMethod setter;
};

DelegatedAccessors make_delegated_accessors(std::string_view target, const Atom& name, ast::TsTypeAnn type, bool via_ref,
                                            SourceSpan span);
ast::ClassMember make_delegated_member(std::string_view target, const Atom& name, const ast::TsTypeAnn& type,
                                       bool via_ref, SourceSpan key_span);

}  // namespace zek::pages
