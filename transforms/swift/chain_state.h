#pragma once
// What the Swift road hands its passes. Before the chain runs, the road's preparation
// (driver::build_swift_prepare_chain) rewrites the module and indexes its declarations; then one
// SwiftPassChain is made from the road's options and that index: the gate of every pass the
// options turn on or off and the state each pass is given (names, tables, flags). It changes
// nothing in the tree; the driver's rows build the passes from it and run them in order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ast/nodes.h"
#include "transforms/common/generic_args.h"
#include "transforms/common/ident_map.h"
#include "transforms/common/module_name_tables.h"
#include "transforms/common/pass_options.h"
#include "transforms/common/type_queries.h"
#include "transforms/swift/codable.h"

namespace zek::swift {

// The options of the Swift road, as the compile entry and the bundle printer give them: the
// options every road reads, and the Swift road's own.
struct SwiftTransformOptions : transforms::PassOptions {
  std::optional<std::string> package;
  std::optional<std::string> callback_class_name;  // always set by the driver
  std::optional<std::string> json_object_class_name;
  bool is_pure_swift = false;
  bool enable_swift_zek_array = false;
  bool enable_swift_zek_map = false;
};

// The module's declarations by name, as the road's preparation fills them: its exported
// aliases, function-type aliases and object-type aliases (tables in insertion order). Its
// classes and interfaces stay empty, since no Swift pass reads them; a pass that comes to need
// them has the preparation fill them first (tests build the index through that preparation,
// so they see what the road gives).
using DeclIndex = transforms::ModuleNameTables;

// The renamer of the built-in classes to their Swift runtime names (its `rename_table`):
// Error, RegExp, Symbol, Set and Promise always; Array with `zek_array`, Map with `zek_map`.
const transforms::IdentMapRenamer& swift_renamer(bool zek_array, bool zek_map);
// How many type arguments the generic built-ins take when written bare (for
// AndroidViewRewriter): Function 1, Array 1, Set 1, Map 2. One table for the process.
const transforms::GenericArgCounts& swift_generic_arity_table();

// What the options decide of the chain's state: one member (or a few) per pass of the road
// that is gated or given anything but what the module's index brings; every pass not named
// here or below always runs and is given nothing. Calls whose switches are equal share the
// rows made for them (see driver::build_swift_pass_chain).
struct SwiftChainSwitches {
  // cloud_provider_step: the extension-API provider service is named and no provider is.
  bool cloud_provider = false;
  Atom cloud_provider_service;
  bool remove_imports = false;  // import_removal_step
  // SwiftNewArrayRewriter: neither pure Swift nor the runtime's own arrays.
  bool new_array = false;
  // AndroidViewRewriter: the arity table (and the Swift target).
  const transforms::GenericArgCounts* generic_arity_table = nullptr;
  // OperatorsLowering: isPureSwift, isPlugin, true.
  bool is_pure_swift = false;
  bool is_plugin = false;
  std::string json_object_class_name;  // JsPromiseTransform (with the flag false)
  bool js_interop = false;             // js_interop_step
  std::string callback_class_name;     // the JS-interop bundle's callback class
  std::vector<std::string> imports;    // import_declaration_step
  bool overload_defaults = false;      // OverloadCallRewriter: paramDefaultValue
  bool set_type_arg_eraser = false;    // SwiftSetTypeArgEraser: not pure Swift
  bool watch_calls = false;            // WatchCallRewriter: isPlugin
  // SwiftCustomElementRegistrar: a plug-in with an id.
  bool custom_elements = false;
  std::string plugin_id;
  bool is_dom2 = false;
  // SwiftObjcMembers: a plug-in with a package, not pure Swift.
  bool objc_members = false;
  std::string package;
  bool unwrap_exports = false;         // export_unwrapping_step
  bool default_member_access = false;  // SwiftDefaultMemberAccess: isPlugin
  bool kvue_app = false;               // kvue_app_step: isApp
  std::optional<std::string> kvue_class_name_prefix;
  bool narrow_type = false;                              // TypeofCheckRewriter, SwiftIfTypeGuardBuilder
  const transforms::IdentMapRenamer* renamer = nullptr;  // IdentMapRenamer
  bool any_hashable = false;                             // SwiftAnyHashableRewriter: not pure Swift
  bool operator==(const SwiftChainSwitches&) const = default;
};

// The chain's state: the switches, and what the module's index brings.
struct SwiftPassChain : SwiftChainSwitches {
  // Consumes both: the tables move or are copied into the pass states (the index is taken as
  // it stands, not moved into a table of its own first).
  SwiftPassChain(SwiftTransformOptions options, DeclIndex&& index);

  ObjectTypeAliases object_lit_types;  // ObjectLitLowering
  transforms::AtomSet exported_names;  // SwiftObjcMembers
  // SwiftCodableDataClass: its two walks share the state, made here once.
  std::shared_ptr<CodableState> codable;
  transforms::FnAliasTable fn_type_aliases;  // SwiftEscapingClosures
};

}  // namespace zek::swift
