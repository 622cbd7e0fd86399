/*
 * Builds and hands out one shared environment per platform kind, holding a file loader, a space of
 * source positions and two comment stores. A call's flags are first mapped to a kind; the
 * environment for that kind is built on the first request and the same object is returned
 * afterwards. Whether a kind has a define table decides which loader it gets. Both loaders go
 * through the same path helpers, which ignore a query suffix. Position ranges are reserved under a
 * mutex, and a full space starts over with a new map and generation number.
 */
#include "binding/records/platform_env.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "common/comments.h"

namespace zek::binding {

namespace {

// The size must match the list: a larger one would leave empty names at the end, and these would
// become defines too.
constexpr std::array<std::string_view, 28> kPlatformNames{
    "KIV_APP_X", "APP", "APP_KVUE", "APP_RVUE", "APP_PLUS", "APP_PLUS_RVUE", "APP_VUE",
    "APP_ANDROID", "APP_IOS", "APP_HARMONY", "H5", "MP", "MP_360", "MP_ALIPAY", "MP_BAIDU",
    "MP_QQ", "MP_LARK", "MP_TOUTIAO", "MP_WEIXIN", "MP_KUAISHOU", "MP_JD", "QUICKAPP_NATIVE",
    "QUICKAPP_WEBVIEW", "QUICKAPP_WEBVIEW_HUAWEI", "QUICKAPP_WEBVIEW_UNION", "VUE2", "VUE3",
    "WEB"};

// The result is a view into `path` and lives no longer than its text. Everything from the first
// '?' is cut: "a.vue?type=style" gives "a.vue".
std::string_view strip_query_suffix(std::string_view path) {
  size_t q = path.find('?');
  return q == std::string_view::npos ? path : path.substr(0, q);
}

std::expected<std::string, std::string> read_file_text(std::string_view raw_path) {
  std::string path(strip_query_suffix(raw_path));
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("failed to read {}: no such file or not readable", path));
  std::ostringstream buf;
  // An empty file sets the fail bit on `buf`, not on `in`, so it yields an empty text rather than
  // an error.
  buf << in.rdbuf();
  if (in.bad()) return std::unexpected(fmt::format("failed to read {}", path));
  return std::move(buf).str();
}

// The conditional-compilation preprocessor lives in the module-loading layer, which this
// build does not have yet; until it does, preprocessed reads fail cleanly.
std::expected<std::string, std::string> preprocess(std::string_view /*text*/, const DefineTable& /*defines*/) {
  return std::unexpected(std::string("the conditional-compilation preprocessor is not available in this build"));
}

// Works on the path's text, so the file need not exist and symbolic links are not resolved:
// "/a/b/../c.vue?x" gives "/a/c.vue". If the current directory cannot be found, the stripped path
// comes back as it was.
std::string make_absolute(std::string_view raw_path) {
  std::error_code ec;
  auto p = std::filesystem::absolute(std::filesystem::path(std::string(strip_query_suffix(raw_path))), ec);
  return ec ? std::string(strip_query_suffix(raw_path)) : p.lexically_normal().string();
}

// With the error code overload, a path that cannot be examined counts as absent instead of
// throwing.
bool path_exists(std::string_view raw_path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::path(std::string(strip_query_suffix(raw_path))), ec);
}

}  // namespace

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
  return "?";
}

// `plain` overrides the rest. The platform must match exactly, hyphen and capitals included; for
// any other value `app_x` has no effect, so "H5" gives Default either way.
EnvKind select_env_kind(bool plain, bool app_x, std::string_view platform) {
  if (plain) return EnvKind::Plain;
  if (platform == "APP-ANDROID") return app_x ? EnvKind::AndroidX : EnvKind::Android;
  if (platform == "APP-IOS") return app_x ? EnvKind::IosX : EnvKind::Ios;
  if (platform == "APP-HARMONY") return app_x ? EnvKind::HarmonyX : EnvKind::Harmony;
  return EnvKind::Default;
}

// No table and an empty table differ: build_env gives Plain, which has none, the plain loader,
// while Default's empty table still selects the preprocessing one.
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
      // The full list of "false" entries goes in first, as set_true then overwrites some of them:
      // for AndroidX, "APP" ends as "true" and "H5" stays "false".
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
      t.insert_or_assign("_NODE_JS_", "false");
      return t;
  }
  return std::nullopt;
}

bool PlainFileLoader::exists(std::string_view path) const { return path_exists(path); }
std::string PlainFileLoader::absolute(std::string_view path) const { return make_absolute(path); }
std::expected<std::string, std::string> PlainFileLoader::read(std::string_view path) const {
  return read_file_text(path);
}

bool PreprocessingFileLoader::exists(std::string_view path) const { return path_exists(path); }
std::string PreprocessingFileLoader::absolute(std::string_view path) const { return make_absolute(path); }
std::expected<std::string, std::string> PreprocessingFileLoader::read(std::string_view path) const {
  auto text = read_file_text(path);
  if (!text) return text;
  DefineTable copy = defines_;
  return preprocess(*text, copy);
}

SourceSpace::SourceSpace(MapFactory factory, uint64_t limit)
    : factory_(std::move(factory)), limit_(limit) {
  // The parameter has been moved from by now, so the member is called. Without a factory, no map
  // is made here.
  if (factory_) map_ = factory_();
}

std::expected<SourceSpace::Lease, std::string> SourceSpace::reserve(uint64_t length) {
  // The file's positions are [start, start + length]; the last one must stay within the limit.
  if (length >= limit_) {
    return std::unexpected(fmt::format("source file of {} bytes is too large to be registered", length));
  }
  std::lock_guard lock(mu_);
  // A range that does not fit starts a new generation at position 1. With a limit of 100 and
  // `next_` at 90, length 10 takes 90 to 100 and leaves `next_` at 101; length 11 would end at
  // 101, so it gets 1 to 12 in a new map.
  if (next_ + length > limit_) {
    ++generation_;
    map_ = factory_ ? factory_() : nullptr;
    next_ = 1;
  }
  Lease lease{map_, static_cast<uint32_t>(next_), generation_};
  next_ += length + 1;
  return lease;
}

SourceSpace::Lease SourceSpace::current() const {
  std::lock_guard lock(mu_);
  // After a range that ends exactly at the limit, `next_` is one past it, so the reported position
  // is held to the limit.
  return Lease{map_, static_cast<uint32_t>(next_ > limit_ ? limit_ : next_), generation_};
}

namespace {

std::shared_ptr<PlatformEnv> build_env(EnvKind kind) {
  auto env = std::make_shared<PlatformEnv>();
  env->kind = kind;
  auto defines = define_table_for(kind);
  if (defines) env->loader = std::make_shared<PreprocessingFileLoader>(std::move(*defines));
  else env->loader = std::make_shared<PlainFileLoader>();
  env->sources = std::make_unique<SourceSpace>();
  env->leading_comments = std::make_shared<CommentStore>();
  env->trailing_comments = std::make_shared<CommentStore>();
  return env;
}

}  // namespace

std::shared_ptr<PlatformEnv> platform_env(EnvKind kind) {
  // Deliberately leaked: worker threads may still hold environments while the process exits.
  static std::array<std::once_flag, kEnvKindCount> once;
  static auto* cells = new std::array<std::shared_ptr<PlatformEnv>, kEnvKindCount>();
  auto index = static_cast<size_t>(kind);
  // Threads asking for the same kind wait for a single build, and the finished cell can then be
  // read without a lock. If the build throws, the flag stays unset and the next request tries
  // again.
  std::call_once(once[index], [&] { (*cells)[index] = build_env(kind); });
  return (*cells)[index];
}

std::shared_ptr<PlatformEnv> select_platform_env(bool plain, bool app_x, std::string_view platform) {
  return platform_env(select_env_kind(plain, app_x, platform));
}

}  // namespace zek::binding
