#pragma once
// What the Kotlin and Swift pipelines do to a module before their chains, in one walk:
// constructor parameter properties become class properties assigned in the constructor
// (neither Kotlin's secondary constructors nor Swift take them), nullable unions in its types
// become optional types, and what the chains read of the module's declarations is collected on
// top of the import files' object types. The module is that of transforms::lower_param_props
// and transforms::rewrite_null_unions in turn, and the record holds what
// transforms::collect_module_names would then give for the class names, object types,
// exported aliases and function-type aliases: a declaration is recorded once the walk has left
// it, with its own types already rewritten.
#include "ast/nodes.h"
#include "transforms/common/module_name_tables.h"

namespace zek::driver {

// What the chains read of a module's declarations: the names of the classes it declares
// (whether the app class is among them), the members of its object-type aliases, starting from
// the import files' (the object-literal lowering takes them), the aliases its named exports
// export under and its function-type aliases. Names keep their first place.
struct ModuleNames {
  transforms::AtomSet classes;
  decltype(transforms::ModuleNameTables::object_types) object_types;
  transforms::AtomSet exported_aliases;
  decltype(transforms::ModuleNameTables::fn_type_aliases) fn_type_aliases;
};

struct ModuleCensus;

// Parameter properties are lowered only when `lower_param_props` is set. With `census`, the
// census of the module's items as the walk leaves them is taken into it, for the pass chain
// to start from (see CensusChain::use_first_census); with `class_reads`, one that notes the reads
// of classes too (see ClassReadsNoted), for a chain that counts them.
ModuleNames prepare_module_names(ast::Module& module, decltype(transforms::ModuleNameTables::object_types) object_types,
                                 bool lower_param_props, ModuleCensus* census = nullptr, bool class_reads = false);

}  // namespace zek::driver
