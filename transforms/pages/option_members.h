#pragma once
// The members a component class gets from its options object, once mixins and global options are
// merged in: the instance members of inject, props, data, setup state, computed values and
// methods, a `data` method returning the runtime data map, and the static option members
// inheritAttrs, inject, emits, props, propsNeedCastKeys and components; and the constructor
// statements (provide calls, hook registrations, watchers).
#include <unordered_map>

#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_collectors.h"
#include "transforms/pages/option_merge.h"
#include "transforms/pages/prop_declarations.h"

namespace zek::pages {

struct ComponentOptionMembers {
  ast::List<ast::ClassMember> members;
  ast::List<ast::Stmt> init_stmts;
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
};

// What the options of one component class are read with.
struct OptionMembersRequest {
  const ComponentOptionParts* global_options = nullptr;
  const NamedMixins* named_mixins = nullptr;
  const EmitsIdentMap* emits_idents = nullptr;
  const PropsIdentMap* props_idents = nullptr;
  ComponentKind kind = ComponentKind::Component;
  bool has_setup = false;
};

ComponentOptionMembers build_component_option_members(const OptionMembersRequest& request, const ast::ObjectLit& options,
                                                      components::Refusals& refusals);

// Each method, after its link member when it has one.
ast::List<ast::ClassMember> methods_map_to_members(LinkedMap<MethodMembers> methods);

}  // namespace zek::pages
