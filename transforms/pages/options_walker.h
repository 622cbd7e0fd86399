#pragma once
// One options object of a kvue component (the component's own, a mixin's, a global mixin's)
// sorted key by key into the record the class builder assembles: props, emits, data, computed,
// methods, watch objects, provide and inject, components, setup state and hook registrations.
// The object is only read; everything in the record is a fresh copy.
#include "ast/nodes.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_collectors.h"
#include "transforms/pages/option_parts.h"
#include "transforms/pages/prop_declarations.h"

namespace zek::pages {

// `setup_flag` set: a "setup" entry is no setup function (mixins, macros, plug-ins). A name
// given as "emits" or "props" is looked up in the matching map.
ComponentOptionParts walk_component_options(ComponentKind kind, const ast::ObjectLit& options, bool setup_flag,
                                            const EmitsIdentMap& emits_idents, const PropsIdentMap& props_idents,
                                            components::Refusals& refusals);

}  // namespace zek::pages
