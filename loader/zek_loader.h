#pragma once
// The module loader of the bundle tasks: turns the name of a module into its parsed and
// transformed tree. A custom name ("lib:" names, external modules) gives an empty module; the
// entry may come from the task's text instead of the disk; a file under a "static" directory
// becomes a module whose default export is its resource path; a ".json" file becomes an
// assignment of its value to module.exports; every other file is read through the
// environment's preprocessing file loader, parsed, and put through the post-parse passes.
//
// Each load reports into a diagnostic buffer of its own; an error reported there fails the
// load with the rendered text (or, for the "json" error format, the first record alone), also
// when a module was produced. Loads run on several threads at once: the loader is only read.
#include <expected>
#include <memory>
#include <mutex>
#include <vector>

#include "loader/loader_options.h"
#include "loader/module_interfaces.h"
#include "loader/platform_env.h"

namespace zek::loader {

class ZekLoader final : public ModuleLoader {
 public:
  ZekLoader(LoaderOptions options, std::shared_ptr<PlatformEnv> env);
  // The files the loads registered leave the environment's map with the loader: the bundle's
  // printing, which looks up their positions, is done by then.
  ~ZekLoader() override;
  ZekLoader(const ZekLoader&) = delete;
  ZekLoader& operator=(const ZekLoader&) = delete;

  std::expected<LoadedModule, ErrorChain> load(const SourceName& name) const override;

  const LoaderOptions& options() const { return options_; }
  PlatformEnv& env() const { return *env_; }

 private:
  // Registers a text, remembering it for removal.
  std::expected<SourceInput, std::string> add_source(SourceName name, std::string text) const;
  std::expected<SourceInput, std::string> load_source_file(const std::string& path) const;
  void keep(const SourceInput& input) const;

  LoaderOptions options_;
  std::shared_ptr<PlatformEnv> env_;
  mutable std::mutex registered_mu_;
  mutable std::vector<SourceInput> registered_;
};

// The text of the module a static asset becomes: the default export of its resource path,
// the path written as a string literal (so no character of a file name can end the literal).
std::string static_asset_source(std::string_view asset_rel);

}  // namespace zek::loader
