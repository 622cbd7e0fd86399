#pragma once
// Module resolution in the manner of the node module system, for files on disk: relative and
// absolute specifiers are probed as files (trying extensions) and then as directories (through
// "package.json" and index files); bare specifiers are searched in the "node_modules"
// directories from the importing file's directory up to the root. A specifier without "/" is
// a library name ("lib:" + the specifier) and a configured external name stays as it is: both
// come back as custom names, which the loader turns into empty modules.
//
// The resolver keeps no state besides its externals and no cache (the bundler caches in front
// of it), so any number of threads may call it at once. Paths are compared and cleaned as
// texts; symbolic links are followed by the status queries but never resolved in the names
// handed back.
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/atom.h"
#include "common/error_chain.h"
#include "common/source_files.h"
#include "loader/module_interfaces.h"

namespace zek::loader {

// The extensions tried after a file name and after "index.", in this order.
inline constexpr std::string_view kCandidateExtensions[] = {"zek", "kvue", "vue", "ts", "tsx", "json"};

class NodeResolver final : public ModuleResolver {
 public:
  explicit NodeResolver(std::vector<Atom> externals = {}) : externals_(std::move(externals)) {}

  std::expected<SourceName, ErrorChain> resolve(const SourceName& base, std::string_view specifier) const override;

 private:
  std::vector<Atom> externals_;
};

// The probes, exposed for tests. Paths are texts with "/" separators.

// The file a path names: the path itself when it has an extension, else with ".js" or as it
// is; then the path with each candidate extension appended; then the TypeScript sources of a
// ".js", ".jsx", ".mjs" or ".cjs" name. Fails with "file not found: " + the path.
std::expected<std::string, std::string> probe_file(const std::string& path);

// The entry file of a directory: through the "module" or "main" member of its "package.json"
// when `read_package` is set, else (or when that entry leads to nothing) its index file.
// Nothing when neither exists. Fails when the "package.json" cannot be read, and when its
// entry points outside the directory.
std::expected<std::optional<std::string>, ErrorChain> probe_directory(const std::string& dir, bool read_package);

// Path normalisation on the text alone: "." segments and empty segments dropped, ".." folded
// into the name before it; ".." kept at the start of a relative path and dropped at the root.
std::string clean_path(std::string_view path);

// The path joined to the current directory when relative, cleaned.
std::expected<std::string, std::string> make_absolute(const std::string& path);

}  // namespace zek::loader
