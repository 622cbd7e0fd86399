#pragma once
// The process-wide compile environments. Every task works in one: the files it loads, the
// comments the lexer collects and (once the hygiene layer exists) the hygiene store are shared
// by all tasks that select the same environment. Eight environments exist, each built on first
// use and never freed: a plain one that reads files as they are, a default one with an empty
// define table, and one per target platform and app-x flag whose file loader runs the
// conditional-compilation preprocessor with the platform's define table.
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <tsl/ordered_map.h>

namespace zek {
class SourceFileMap;  // the registry of loaded files, from the common layer
class CommentStore;
}  // namespace zek

namespace zek::binding {

using DefineTable = tsl::ordered_map<std::string, std::string>;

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

// What the source-file map asks of a loader. Paths lose everything from their first '?'.
class FileLoader {
 public:
  virtual ~FileLoader() = default;
  virtual bool exists(std::string_view path) const = 0;
  virtual std::string absolute(std::string_view path) const = 0;
  virtual std::expected<std::string, std::string> read(std::string_view path) const = 0;
};

class PlainFileLoader final : public FileLoader {
 public:
  bool exists(std::string_view path) const override;
  std::string absolute(std::string_view path) const override;
  std::expected<std::string, std::string> read(std::string_view path) const override;
};

class PreprocessingFileLoader final : public FileLoader {
 public:
  explicit PreprocessingFileLoader(DefineTable defines) : defines_(std::move(defines)) {}
  bool exists(std::string_view path) const override;
  std::string absolute(std::string_view path) const override;
  // Reads the file, then runs the preprocessor over it with a copy of the define table.
  std::expected<std::string, std::string> read(std::string_view path) const override;
  const DefineTable& defines() const { return defines_; }

 private:
  DefineTable defines_;
};

// The 32-bit position space of an environment's source files. Files are registered one after
// another (a file of n bytes takes n + 1 positions; position 0 means "none"). When a file
// would not fit behind those already registered, a fresh map is started instead of letting
// positions wrap; tasks that hold the previous map keep it alive.
class SourceSpace {
 public:
  using MapFactory = std::function<std::shared_ptr<SourceFileMap>()>;
  struct Lease {
    std::shared_ptr<SourceFileMap> map;  // null until a map factory is wired in
    uint32_t start = 0;                  // first position of the file
    uint64_t generation = 0;             // how many fresh maps were started before this one
  };

  explicit SourceSpace(MapFactory factory = nullptr, uint64_t limit = UINT32_MAX);
  // Reserves positions for a file of `length` bytes; fails only for a file that does not fit
  // even into an empty map.
  std::expected<Lease, std::string> reserve(uint64_t length);
  Lease current() const;

 private:
  mutable std::mutex mu_;
  MapFactory factory_;
  uint64_t limit_;
  std::shared_ptr<SourceFileMap> map_;
  uint64_t next_ = 1;
  uint64_t generation_ = 0;
};

struct PlatformEnv {
  EnvKind kind = EnvKind::Plain;
  std::shared_ptr<const FileLoader> loader;
  std::unique_ptr<SourceSpace> sources;
  std::shared_ptr<CommentStore> leading_comments;
  std::shared_ptr<CommentStore> trailing_comments;
};

// The shared environment of `kind`, built on first use (thread-safe; never freed).
std::shared_ptr<PlatformEnv> platform_env(EnvKind kind);
std::shared_ptr<PlatformEnv> select_platform_env(bool plain, bool app_x, std::string_view platform);

}  // namespace zek::binding
