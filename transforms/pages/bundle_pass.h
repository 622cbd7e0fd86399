#pragma once
// The bundle-time completion of kvue component classes (Kotlin app and module bundles): once the
// bundle is one module, the application's global mixins, `defineMixin`/`defineProps`/
// `defineEmits` declarations and global properties are known, so each class the kvue file pass
// left with its options in `defineComponentOptions` gets its constructor and option members;
// `SlotsType` imports go, and the global properties become an extension class of VueComponent.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tsl/ordered_map.h>

#include "ast/nodes.h"
#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "transforms/components/refusals.h"
#include "transforms/pages/option_merge.h"
#include "transforms/pages/option_parts.h"
#include "transforms/pages/slot_data_table.h"

namespace zek::pages {

// Expressions of `defineProps`/`defineEmits` declarations, by the declared name.
using MacroArgs = std::unordered_map<Atom, ast::Box<ast::Expr>>;

struct KvueBundleContext {
  SlotDataTable slot_data_table;
  std::optional<ComponentOptionParts> global_options;
  NamedMixins named_mixins;
  MacroArgs props_idents;
  MacroArgs emits_idents;
};

struct PluginInstallState {
  std::vector<ComponentOptionParts> global_mixins;
  std::optional<ComponentOptionParts> global_options;
  NamedMixins named_mixins;
  MacroArgs props_idents;
  MacroArgs emits_idents;
  // Re-assigning a name moves it to the end.
  tsl::ordered_map<Atom, ast::Box<ast::Expr>> global_properties;
};

// Removes the defineMixin/defineProps/defineEmits declarators of the module (at any depth) into
// the state's tables.
void take_define_macros(PluginInstallState& state, ast::List<ast::ModuleItem>& items, components::Refusals& refusals);
// Types installed plug-ins as VuePlugin, takes `app.mixin(...)` calls out of function bodies and
// records the global property assignments.
void rewrite_plugin_installs(PluginInstallState& state, ast::List<ast::ModuleItem>& items, components::Refusals& refusals);
// Both of the above, then the global mixins folded into `global_options`.
void collect_global_options(PluginInstallState& state, ast::Module& module, components::Refusals& refusals);

// A class extending BaseApp, BasePage or VueComponent with its options in
// `defineComponentOptions` gets its constructor and option members.
void rewrite_component_class(const KvueBundleContext& context, ast::ClassDecl& decl, components::Refusals& refusals);

// The whole pass; the first refusal of the option readers is the error.
std::expected<void, Diagnostic> kvue_bundle_pass(KvueBundleContext& context, ast::Module& module);

}  // namespace zek::pages
