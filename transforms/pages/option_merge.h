#pragma once
// Merging the walked option records of a component: its mixins (nested ones first), then its own
// options, over the application's global mixins; and dropping the hook registrations its kind
// does not have (an App has no page hooks, a component no page or App hooks).
#include <optional>
#include <unordered_map>

#include "transforms/components/refusals.h"
#include "transforms/pages/option_parts.h"

namespace zek::pages {

// The records of mixins declared by name (defineMixin), by the name.
using NamedMixins = std::unordered_map<Atom, ComponentOptionParts>;

// `item` merged into `acc`: the mixins `item` lists first, then its own entries; a name given by
// both takes `item`'s value. `kind` absent merges mixins, where no hook is dropped.
ComponentOptionParts merge_component_options(std::optional<ComponentKind> kind, ComponentOptionParts acc,
                                             ComponentOptionParts item, const NamedMixins& named_mixins,
                                             components::Refusals& refusals);

// A component's own record over the global one (when there is one, or the component lists
// mixins). An App merged over global options keeps its own setup state when
// `keep_setup_members` holds.
ComponentOptionParts merge_with_global_options(ComponentKind kind, ComponentOptionParts own, const NamedMixins& named_mixins,
                                               const ComponentOptionParts* global, bool keep_setup_members,
                                               components::Refusals& refusals);

}  // namespace zek::pages
