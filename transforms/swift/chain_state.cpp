#include "transforms/swift/chain_state.h"

#include <array>
#include <utility>

#include "common/diagnostics.h"

namespace zek::swift {

using namespace zek::ast;

const transforms::IdentMapRenamer& swift_renamer(bool zek_array, bool zek_map) {
  // One renamer per choice of the two flags, its names interned once for the process; each
  // chain's copy shares its table.
  static const std::array<transforms::IdentMapRenamer, 4> renamers = [] {
    auto make = [](bool array, bool map) {
      transforms::RenameMap t;
      t.insert_or_assign("Error", "ZEKError");
      t.insert_or_assign("RegExp", "ZEKRegExp");
      t.insert_or_assign("Symbol", "ZEKSymbol");
      t.insert_or_assign("Set", "ZEKSet");
      t.insert_or_assign("Promise", "ZEKPromise");
      if (array) t.insert_or_assign("Array", "ZEKArray");
      if (map) t.insert_or_assign("Map", "ZEKMap");
      return transforms::IdentMapRenamer(t);
    };
    return std::array<transforms::IdentMapRenamer, 4>{make(false, false), make(true, false), make(false, true),
                                                      make(true, true)};
  }();
  return renamers[(zek_array ? 1 : 0) + (zek_map ? 2 : 0)];
}

const transforms::GenericArgCounts& swift_generic_arity_table() {
  static const transforms::GenericArgCounts table = transforms::default_generic_arg_counts();
  return table;
}

// The index's tables are made members as they are constructed: a table in insertion order
// allocates even while empty, so one made empty and then assigned to allocates twice over. The
// Codable state is made shared here, its table assigned into it: as a member of its own it was
// moved into a shared state again when the row was built, a second table made and dropped.
SwiftPassChain::SwiftPassChain(SwiftTransformOptions o, DeclIndex&& index)
    : object_lit_types(index.object_types),
      exported_names(std::move(index.exported_aliases)),
      codable(std::make_shared<CodableState>()),
      fn_type_aliases(std::move(index.fn_type_aliases)) {
  // The driver always names the callback class; a record without one is a fault of the
  // caller, found before any pass runs.
  if (!o.callback_class_name) internal_error("the Swift pass options have no callback class name");
  codable->object_type_aliases = std::move(index.object_types);
  codable->is_pure_swift = o.is_pure_swift;
  const bool zek_array = o.enable_swift_zek_array || o.is_pure_swift;
  const bool zek_map = o.enable_swift_zek_map || o.is_pure_swift;
  renamer = &swift_renamer(zek_array, zek_map);
  generic_arity_table = &swift_generic_arity_table();

  cloud_provider = o.kiv_ext_api_provider_service.has_value() && !o.kiv_ext_api_provider_name.has_value();
  cloud_provider_service = o.kiv_ext_api_provider_service.value_or(Atom());
  remove_imports = o.remove_imports;
  new_array = !zek_array;
  is_pure_swift = o.is_pure_swift;
  is_plugin = o.is_plugin;
  json_object_class_name = o.json_object_class_name.value_or("");
  js_interop = o.is_plugin && !o.is_pure_swift;
  callback_class_name = std::move(*o.callback_class_name);
  imports = std::move(o.imports);
  overload_defaults = o.param_default_value;
  set_type_arg_eraser = !o.is_pure_swift;
  watch_calls = o.is_plugin;
  custom_elements = o.plugin_id.has_value() && o.is_plugin;
  plugin_id = o.plugin_id.value_or("");
  is_dom2 = o.is_dom2;
  objc_members = !o.is_pure_swift && o.package.has_value() && o.is_plugin;
  package = o.package.value_or("");
  unwrap_exports = o.strip_exports;
  default_member_access = o.is_plugin;
  kvue_app = o.is_app;
  kvue_class_name_prefix = std::move(o.kvue_class_name_prefix);
  narrow_type = o.enable_narrow_type;
  any_hashable = !o.is_pure_swift;
}

}  // namespace zek::swift
