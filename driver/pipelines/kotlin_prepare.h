#pragma once
// What the Kotlin pipeline does to a module before the chain, in one walk: constructor
// parameter properties become class properties assigned in the constructor (Kotlin's secondary
// constructors take no `val` parameters), nullable unions in its types become optional types,
// and the name tables the chain reads are collected on top of the import files' object types.
// The result is that of transforms::lower_param_props, transforms::rewrite_null_unions and
// transforms::collect_module_names in turn: a declaration is recorded once the walk has left
// it, with its own types and members already rewritten.
#include "ast/nodes.h"
#include "transforms/common/module_name_tables.h"

namespace zek::driver {

// Parameter properties are lowered only when `lower_param_props` is set.
transforms::ModuleNameTables prepare_kotlin_names(ast::Module& module,
                                                  decltype(transforms::ModuleNameTables::object_types) object_types,
                                                  bool lower_param_props);

}  // namespace zek::driver
