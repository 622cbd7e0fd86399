#pragma once
// Imports of bundle files that finalization gave new names: a bundle that imports another by
// its old path gets the relative path to the new file instead. Only top-level imports are
// rewritten; re-exports and imports inside namespaces keep their text.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ast/nodes.h"
#include "common/source_files.h"
#include "loader/module_interfaces.h"

namespace zek::bundler {

// The relative path from the directory `from` to the file `to`, components joined by "/".
// Where `from` still climbs out with ".." beyond what the two share, the result climbs once
// per remaining component of `from` as well, so it never comes out empty for two different
// places.
std::string relative_path(std::string_view from, std::string_view to);

// The new name of a library bundle's file: stem, "-", hash, then the extension.
std::string hashed_file_name(std::string_view path, std::string_view hash);

// From the real path of a renamed bundle's entry module to the text of its new path. Paths are
// compared by their components.
class RenamedFileTable {
 public:
  void insert(std::string_view old_path, std::string new_path);
  const std::string* find(std::string_view path) const;
  bool empty() const { return table_.empty(); }

 private:
  static std::vector<std::string> key_of(std::string_view path);
  std::map<std::vector<std::string>, std::string> table_;
};

// Rewrites the top-level imports of `module` (a bundle whose entry module is `base`) that
// resolve to a renamed file. An import that does not resolve, or resolves to a name that is no
// file path, stays as it is.
void fold_renamed_imports(ast::Module& module, const SourceName& base, const RenamedFileTable& renamed,
                          const loader::ModuleResolver& resolver);

}  // namespace zek::bundler
