/*
 * Maps a platform text to an environment kind, the kind to an optional define table, and the table
 * to a factory for file loaders. With a table, even an empty one, files pass through the
 * preprocessor; without one they are read and checked for UTF-8 here. Loading reads through the
 * current map's loader and then registers the text under a lock, which may put a fresh map in
 * place of a full one. A registered source therefore carries its own map, and its positions must
 * be looked up there, not in whatever map is current later.
 */
#include "loader/platform_env.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

#include <fmt/format.h>

#include "common/hygiene.h"
#include "records/options.h"

namespace zek::loader {

namespace {

// Names that start as "false" in a platform's table, so that a condition on another platform finds
// a defined value. The array size is explicit and must follow the list: a larger size would leave
// empty names that end up as keys in the table.
constexpr std::array<std::string_view, 28> kPlatformNames{
    "KIV_APP_X", "APP", "APP_KVUE", "APP_RVUE", "APP_PLUS", "APP_PLUS_RVUE", "APP_VUE",
    "APP_ANDROID", "APP_IOS", "APP_HARMONY", "H5", "MP", "MP_360", "MP_ALIPAY", "MP_BAIDU",
    "MP_QQ", "MP_LARK", "MP_TOUTIAO", "MP_WEIXIN", "MP_KUAISHOU", "MP_JD", "QUICKAPP_NATIVE",
    "QUICKAPP_WEBVIEW", "QUICKAPP_WEBVIEW_HUAWEI", "QUICKAPP_WEBVIEW_UNION", "VUE2", "VUE3",
    "WEB"};

std::string_view strip_query_suffix(std::string_view path) {
  size_t q = path.find('?');
  return q == std::string_view::npos ? path : path.substr(0, q);
}

std::expected<std::string, std::string> read_file_text(std::string_view raw_path) {
  // The suffix goes before the NUL check and the open, so "a.ts?x=1" opens "a.ts", and the
  // messages below name the stripped path too.
  std::string path(strip_query_suffix(raw_path));
  // A path holding a NUL byte names no file; the system would open the part before it.
  if (path.find('\0') != std::string::npos)
    return std::unexpected(fmt::format("failed to read {}: the path holds a NUL byte", path));
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(fmt::format("failed to read {}: {}", path, std::strerror(errno)));
  // The error number travels inside the result, so the close that follows cannot overwrite it
  // before the message is built.
  auto text = read_to_end(fd);
  ::close(fd);
  if (!text) return std::unexpected(fmt::format("failed to read {}: {}", path, std::strerror(text.error())));
  // Every later stage takes source text for UTF-8; bytes that are not would only be caught
  // when the output is written, as a failure of the compiler instead of the file.
  if (records::utf8_valid_prefix(*text) != text->size())
    return std::unexpected(fmt::format("failed to read {}: stream did not contain valid UTF-8", path));
  return std::move(*text);
}

// Makes the path absolute against the working directory and then folds "." and ".." by text alone,
// without resolving symbolic links: with working directory "/w", "a/../b.ts?q" gives "/w/b.ts".
std::optional<std::string> make_absolute(std::string_view raw_path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(std::filesystem::path(std::string(strip_query_suffix(raw_path))), ec);
  if (ec) return std::nullopt;
  return p.lexically_normal().string();
}

// A lookup that fails with a system error counts as "does not exist", because the error code
// overload of exists returns false instead of throwing.
bool path_exists(std::string_view raw_path) {
  if (strip_query_suffix(raw_path).find('\0') != std::string_view::npos) return false;
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::string(strip_query_suffix(raw_path))), ec);
}

}  // namespace

// Reads from the descriptor's current offset and leaves closing it to the caller. A read may
// return fewer bytes than asked for, so only a count of zero ends the loop; an interrupted read is
// retried, and on another error the text gathered so far is dropped.
std::expected<std::string, int> read_to_end(int fd) {
  std::string text;
  char buf[65536];
  while (true) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(errno);
    }
    if (n == 0) return text;
    text.append(buf, static_cast<size_t>(n));
  }
}

DefineTable platform_define_names() {
  DefineTable table;
  table.insert_or_assign("kivVersion", "5.0");
  for (auto name : kPlatformNames) table.insert_or_assign(std::string(name), "false");
  return table;
}

const char* env_kind_name(EnvKind kind) {
  switch (kind) {
    case EnvKind::Plain: return "plain";
    case EnvKind::Default: return "default";
    case EnvKind::Android: return "android";
    case EnvKind::Ios: return "ios";
    case EnvKind::Harmony: return "harmony";
    case EnvKind::AndroidX: return "android-x";
    case EnvKind::IosX: return "ios-x";
    case EnvKind::HarmonyX: return "harmony-x";
  }
  // Reached only by a value outside the enumeration; a new kind needs its own case above.
  return "?";
}

// The app-x flag counts only for the three known platforms: with it set, "APP-IOS" gives IosX,
// while "app-ios" gives Default. The plain flag is tested first and overrides both other
// arguments.
EnvKind select_env_kind(bool plain, bool app_x, std::string_view platform) {
  if (plain) return EnvKind::Plain;
  if (platform == "APP-ANDROID") return app_x ? EnvKind::AndroidX : EnvKind::Android;
  if (platform == "APP-IOS") return app_x ? EnvKind::IosX : EnvKind::Ios;
  if (platform == "APP-HARMONY") return app_x ? EnvKind::HarmonyX : EnvKind::Harmony;
  return EnvKind::Default;
}

// No table and an empty table mean different things to build_env: the first selects the plain
// loader, the second still runs the preprocessor. Platform tables start with every name "false"
// and then switch a few on, so the overrides must come after platform_define_names.
std::optional<DefineTable> define_table_for(EnvKind kind) {
  auto set_true = [](DefineTable& t, std::initializer_list<const char*> names) {
    for (const char* n : names) t.insert_or_assign(n, "true");
  };
  DefineTable t;
  switch (kind) {
    case EnvKind::Plain: return std::nullopt;
    case EnvKind::Default: return t;
    case EnvKind::Android:
    case EnvKind::AndroidX:
      t = platform_define_names();
      if (kind == EnvKind::AndroidX) set_true(t, {"APP", "APP_ANDROID", "KIV_APP_X", "VUE3"});
      else set_true(t, {"APP", "APP_ANDROID", "VUE3"});
      return t;
    case EnvKind::Ios:
    case EnvKind::IosX:
      t = platform_define_names();
      if (kind == EnvKind::IosX) set_true(t, {"APP", "APP_IOS", "KIV_APP_X", "VUE3"});
      else set_true(t, {"APP", "APP_IOS", "VUE3"});
      return t;
    case EnvKind::Harmony:
    case EnvKind::HarmonyX:
      t = platform_define_names();
      if (kind == EnvKind::HarmonyX) set_true(t, {"APP", "APP_HARMONY", "VUE3", "KIV_APP_X", "_X_"});
      else set_true(t, {"APP", "APP_HARMONY", "VUE3", "_X_"});
      // This name and "_X_" are not among kPlatformNames, so only the two Harmony tables define
      // them.
      t.insert_or_assign("_NODE_JS_", "false");
      return t;
  }
  return std::nullopt;
}

bool PlainFileLoader::file_exists(const std::string& path) const { return path_exists(path); }
std::optional<std::string> PlainFileLoader::abs_path(const std::string& path) const {
  return make_absolute(path);
}
std::expected<std::string, std::string> PlainFileLoader::read_file(const std::string& path) const {
  return read_file_text(path);
}

bool PreprocessingFileLoader::file_exists(const std::string& path) const { return path_exists(path); }
std::optional<std::string> PreprocessingFileLoader::abs_path(const std::string& path) const {
  return make_absolute(path);
}
std::expected<std::string, std::string> PreprocessingFileLoader::read_file(const std::string& path) const {
  // The preprocessor reads the file itself, line by line.
  std::string file(strip_query_suffix(path));
  auto text = preprocess(file, defines_);
  if (!text) return std::unexpected(fmt::format("failed to read {}: {}", file, error_text(text.error())));
  return std::move(*text);
}

// The factory member is declared before the map, and members are initialised in that order, so it
// is ready when the map's initialiser calls it. Swapping the declarations would call an
// unconstructed function.
EnvSourceMaps::EnvSourceMaps(LoaderFactory make_loader, uint32_t first_start)
    : make_loader_(std::move(make_loader)),
      map_(std::make_shared<SourceFileMap>(make_loader_(), first_start)) {}

// Hands out a shared pointer taken under the lock, so the caller's map stays alive even if add
// replaces it a moment later.
std::shared_ptr<SourceFileMap> EnvSourceMaps::current() const {
  std::lock_guard lock(mu_);
  return map_;
}

uint64_t EnvSourceMaps::generation() const {
  std::lock_guard lock(mu_);
  return generation_;
}

std::expected<SourceInput, std::string> EnvSourceMaps::add(SourceName name, std::string text) {
  // A leading byte order mark takes up no positions: a 13-byte text that starts with one counts as
  // 10.
  size_t length = text.size() - (text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
  auto fits = [&](const SourceFileMap& map) {
    // The sum is made in 64 bits, since in 32 bits it could wrap and make an oversized text seem
    // to fit.
    return uint64_t{map.next_start_pos().value} + length < SourceFileMap::kReservedPosStart;
  };
  // Registrations of the binding are serialised here, so the check and the registration see
  // the same map state.
  std::lock_guard lock(mu_);
  if (!fits(*map_)) {
    auto fresh = std::make_shared<SourceFileMap>(make_loader_());
    // The fresh map is tried before it is installed, so a text too large for any map leaves the
    // current map and the generation as they were.
    if (!fits(*fresh)) {
      return std::unexpected(std::string("source file of ") + std::to_string(length) +
                             " bytes is too large: " +
                             std::string(source_file_error_text(SourceFileError::PositionSpaceExhausted)));
    }
    map_ = std::move(fresh);
    ++generation_;
  }
  auto file = map_->new_source_file(std::move(name), std::move(text));
  if (!file) return std::unexpected(std::string(source_file_error_text(file.error())));
  return SourceInput{map_, std::move(*file)};
}

std::expected<SourceInput, std::string> EnvSourceMaps::load(const std::string& path) {
  // Reads without holding the lock, so slow files do not block other registrations. The temporary
  // pointer keeps the map and its loader alive for the whole read, although add may register the
  // text in a newer map. The name keeps any '?' suffix that the loader strips.
  auto text = current()->loader()->read_file(path);
  if (!text) return std::unexpected(text.error());
  return add(SourceName::real(path), std::move(*text));
}

std::expected<SourceInput, std::string> register_source(PlatformEnv& env, std::optional<std::string> path,
                                                        std::string text) {
  return env.sources->add(path ? SourceName::real(std::move(*path)) : SourceName::anon(), std::move(text));
}

std::expected<SourceInput, std::string> load_source(PlatformEnv& env, const std::string& path,
                                                    const std::optional<std::string>& content) {
  // Content that is present but empty still counts as given, so the disk is not touched.
  if (content) return register_source(env, path, *content);
  return env.sources->load(path);
}

namespace {

std::shared_ptr<PlatformEnv> build_env(EnvKind kind) {
  auto env = std::make_shared<PlatformEnv>();
  env->kind = kind;
  auto defines = define_table_for(kind);
  EnvSourceMaps::LoaderFactory make_loader;
  if (defines) {
    // The table lives in the factory and each loader gets a copy, so a map started later
    // preprocesses with the same defines as the first.
    make_loader = [table = std::move(*defines)]() -> std::unique_ptr<FileLoader> {
      return std::make_unique<PreprocessingFileLoader>(table);
    };
  } else {
    make_loader = []() -> std::unique_ptr<FileLoader> { return std::make_unique<PlainFileLoader>(); };
  }
  env->sources = std::make_unique<EnvSourceMaps>(std::move(make_loader));
  env->hygiene = std::make_shared<HygieneGlobals>();
  return env;
}

}  // namespace

PlatformEnv PlatformEnv::for_call() const {
  PlatformEnv call;
  call.kind = kind;
  call.sources = sources;
  call.hygiene = std::make_shared<HygieneGlobals>();
  return call;
}

std::shared_ptr<PlatformEnv> platform_env(EnvKind kind) {
  // Deliberately leaked: worker threads may still hold environments while the process exits.
  static std::array<std::once_flag, kEnvKindCount> once;
  static auto* cells = new std::array<std::shared_ptr<PlatformEnv>, kEnvKindCount>();
  auto index = static_cast<size_t>(kind);
  // Each kind has its own flag, so building one does not hold up another. If the build throws, the
  // flag stays unset and the next call tries again. The read after it is ordered behind the
  // finished build.
  std::call_once(once[index], [&] { (*cells)[index] = build_env(kind); });
  return (*cells)[index];
}

std::shared_ptr<PlatformEnv> select_platform_env(bool plain, bool app_x, std::string_view platform) {
  return platform_env(select_env_kind(plain, app_x, platform));
}

}  // namespace zek::loader
