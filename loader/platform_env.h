#pragma once
// The process-wide compile environments. Every task works in one: the source-file map that
// places the files it loads is shared by all tasks that select the same environment, so that
// every position handed out names one file. Eight environments exist, each built on first use
// and never freed: a plain one that reads files as they are, a default one with an empty define
// table, and one per target platform and app-x flag whose file loader runs the
// conditional-compilation preprocessor with the platform's define table. A call works in a copy
// of its environment with a hygiene store of its own (for_call), dropped when the call ends:
// the marks and contexts a call makes mean nothing to another.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

#include "common/source_files.h"
#include "loader/preprocess.h"

namespace zek {
class HygieneGlobals;
}  // namespace zek

namespace zek::loader {

// What is left of the open file `fd`, read to its end: the text, or the system's error number.
std::expected<std::string, int> read_to_end(int fd);

// "kivVersion" -> "5.0", then every platform define name -> "false".
DefineTable platform_define_names();

enum class EnvKind : uint8_t {
  Plain,
  Default,
  Android,
  Ios,
  Harmony,
  AndroidX,
  IosX,
  HarmonyX,
};
inline constexpr int kEnvKindCount = 8;
const char* env_kind_name(EnvKind kind);

// The environment a call gets: plain when `plain` is set, else the platform's (its app-x variant
// when `app_x` is set); a platform text other than "APP-ANDROID", "APP-IOS" and "APP-HARMONY"
// (exact bytes) gives the default environment.
EnvKind select_env_kind(bool plain, bool app_x, std::string_view platform);

// The define table of an environment; none for the plain one.
std::optional<DefineTable> define_table_for(EnvKind kind);

// Loaders of the environments' source-file maps. Paths lose everything from their first '?'.
class PlainFileLoader final : public FileLoader {
 public:
  bool file_exists(const std::string& path) const override;
  std::optional<std::string> abs_path(const std::string& path) const override;
  std::expected<std::string, std::string> read_file(const std::string& path) const override;
};

class PreprocessingFileLoader final : public FileLoader {
 public:
  explicit PreprocessingFileLoader(DefineTable defines) : defines_(std::move(defines)) {}
  bool file_exists(const std::string& path) const override;
  std::optional<std::string> abs_path(const std::string& path) const override;
  // Reads the file, then runs the preprocessor over it with a copy of the define table.
  std::expected<std::string, std::string> read_file(const std::string& path) const override;
  const DefineTable& defines() const { return defines_; }

 private:
  DefineTable defines_;
};

// A source text a task works on, with the map that registered it (kept alive by the task).
struct SourceInput {
  std::shared_ptr<SourceFileMap> map;
  SourceFileRef file;
};

// The source-file map of an environment. The map only grows; positions are 32-bit, so when a
// file no longer fits behind those already registered, the environment starts a fresh map
// (with a new loader of the same kind) instead of letting positions wrap. Tasks that hold the
// previous map keep it alive.
class EnvSourceMaps {
 public:
  using LoaderFactory = std::function<std::unique_ptr<FileLoader>()>;
  // `first_start` places the first map's first file; later maps start at 1. For tests.
  explicit EnvSourceMaps(LoaderFactory make_loader, uint32_t first_start = 1);

  std::shared_ptr<SourceFileMap> current() const;
  // How many fresh maps were started.
  uint64_t generation() const;
  // Registers `text` under `name`; fails only for a text that fits into no map.
  std::expected<SourceInput, std::string> add(SourceName name, std::string text);
  // Reads the file through the current map's loader and registers it under its real path.
  std::expected<SourceInput, std::string> load(const std::string& path);

 private:
  LoaderFactory make_loader_;
  mutable std::mutex mu_;
  std::shared_ptr<SourceFileMap> map_;
  uint64_t generation_ = 0;
};

struct PlatformEnv {
  EnvKind kind = EnvKind::Plain;
  std::shared_ptr<EnvSourceMaps> sources;
  // Installed by whoever parses, transforms or prints in this environment.
  std::shared_ptr<HygieneGlobals> hygiene;

  // The environment of one call: the same kind and source-file map, a fresh hygiene store.
  PlatformEnv for_call() const;
};

// A source registered for one call, taken out of its map again when the call is done with it
// (however it ends): a parse or a single-file compile reads its text and looks up its
// positions only while it runs, so the text is not kept for the life of the process.
class CallSource {
 public:
  explicit CallSource(SourceInput input) : input_(std::move(input)) {}
  CallSource(const CallSource&) = delete;
  CallSource& operator=(const CallSource&) = delete;
  ~CallSource() {
    if (input_.map) input_.map->remove_source_file(input_.file);
  }
  const SourceInput& input() const { return input_; }

 private:
  SourceInput input_;
};

// Registers `text` as it is (no preprocessing, no disk access): under `path` as a real path,
// or anonymously when no path is given.
std::expected<SourceInput, std::string> register_source(PlatformEnv& env, std::optional<std::string> path,
                                                        std::string text);
// The input of a compile task: `content` registered under `path` when given, else the file at
// `path` read through the environment's loader (which preprocesses where the environment does).
// A failure carries the loader's message.
std::expected<SourceInput, std::string> load_source(PlatformEnv& env, const std::string& path,
                                                    const std::optional<std::string>& content);

// The shared environment of `kind`, built on first use (thread-safe; never freed).
std::shared_ptr<PlatformEnv> platform_env(EnvKind kind);
std::shared_ptr<PlatformEnv> select_platform_env(bool plain, bool app_x, std::string_view platform);

}  // namespace zek::loader
