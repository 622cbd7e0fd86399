#pragma once
// The object types that an artifact's declaration file declares, kept from one compile to the
// next. Every Kotlin compile with artifacts reads their declaration files; a file whose text is
// what it was at the last compile in the same environment is not parsed and walked again.
//
//   if (auto types = declaration_file_object_types(env, path)) for (auto& [name, members] : *types) ...
#include <memory>
#include <string>

#include "loader/platform_env.h"
#include "transforms/common/module_name_tables.h"

namespace zek::driver {

using DeclaredObjectTypes = decltype(transforms::ModuleNameTables::object_types);

// The object-type aliases and type literals the file at `path` declares, read through `env`'s
// loader (preprocessed where the environment preprocesses). Null when the file cannot be read,
// does not parse or reports an error; its diagnostics go nowhere. A kept result is used only
// while the file's text is the same and the environment still places sources in the map the
// file was read into (so the positions its nodes carry never stand for another file's text).
std::shared_ptr<const DeclaredObjectTypes> declaration_file_object_types(loader::PlatformEnv& env,
                                                                         const std::string& path);

}  // namespace zek::driver
