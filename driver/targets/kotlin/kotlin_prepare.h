#pragma once
// What the Kotlin pipeline does to a module before the chain, in one walk: constructor
// parameter properties become class properties assigned in the constructor (Kotlin's secondary
// constructors take no `val` parameters), nullable unions in its types become optional types,
// and what the chain reads of the module's declarations is collected on top of the import
// files' object types. The module is that of transforms::lower_param_props and
// transforms::rewrite_null_unions in turn, and the record holds what
// transforms::collect_module_names would then give for the class names and object types: a
// declaration is recorded once the walk has left it, with its own types already rewritten.
#include "ast/nodes.h"
#include "transforms/common/module_name_tables.h"

namespace zek::driver {

// What the Kotlin chain reads of a module's declarations: the names of the classes it declares
// (whether the app class is among them) and the members of its object-type aliases, starting
// from the import files' (the object-literal lowering takes them). Names keep their first place.
struct KotlinModuleNames {
  transforms::AtomSet classes;
  decltype(transforms::ModuleNameTables::object_types) object_types;
};

struct ModuleCensus;

// Parameter properties are lowered only when `lower_param_props` is set. With `census`, the
// census of the module's items as the walk leaves them is taken into it, for the pass chain
// to start from (see CensusChain::use_first_census).
KotlinModuleNames prepare_kotlin_names(ast::Module& module,
                                       decltype(transforms::ModuleNameTables::object_types) object_types,
                                       bool lower_param_props, ModuleCensus* census = nullptr);

}  // namespace zek::driver
