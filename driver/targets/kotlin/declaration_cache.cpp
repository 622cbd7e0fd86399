#include "driver/targets/kotlin/declaration_cache.h"

#include <mutex>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "driver/road/input_file.h"
#include "loader/parse_source.h"

namespace zek::driver {

namespace {

struct Kept {
  std::weak_ptr<const SourceFileMap> map;  // the map the file was read into
  std::string text;
  std::shared_ptr<const DeclaredObjectTypes> types;
};

// Declaration files are few (one per artifact package), so the kept results are dropped all
// at once past this many, or past this many bytes of the texts they were read from, which only a
// long-lived process reading many packages reaches. A file larger than a quarter of the bytes is
// read afresh at every compile rather than kept.
constexpr size_t kMaxKept = 256;
constexpr size_t kMaxKeptBytes = size_t{1} << 20;

struct KeptFiles {
  std::mutex mu;
  absl::flat_hash_map<std::string, std::vector<Kept>> by_path;
  size_t count = 0;
  size_t bytes = 0;  // of the kept texts
};

KeptFiles& kept_files() {
  // Deliberately leaked, like the environments: workers may read it while the process exits.
  static auto* files = new KeptFiles();
  return *files;
}

std::shared_ptr<const DeclaredObjectTypes> parse_declarations(loader::PlatformEnv& env, const std::string& path,
                                                              std::string text,
                                                              std::weak_ptr<const SourceFileMap>& map) {
  HygieneGlobals local_hygiene;
  HygieneGlobals& hygiene = env.hygiene ? *env.hygiene : local_hygiene;
  // The file's own diagnostics go nowhere: the compile does not depend on it.
  DiagnosticHandler quiet(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(quiet);
  auto registered = loader::register_source(env, path, std::move(text));
  if (!registered) return nullptr;
  map = registered->map;
  loader::CallSource held(std::move(*registered));
  loader::SyntaxSwitches sw;
  sw.no_early_errors = true;
  sw.allow_complex_union_type = true;
  sw.allow_ts_lit_type = true;
  auto module = loader::parse_source_file(hygiene, held.input().file, quiet, nullptr, sw);
  if (!module || quiet.has_errors()) return nullptr;
  transforms::ModuleNameSetBuilder builder;
  visit::visit_with(*module, builder);
  return std::make_shared<const DeclaredObjectTypes>(std::move(builder.tables.object_types));
}

}  // namespace

std::shared_ptr<const DeclaredObjectTypes> declaration_file_object_types(loader::PlatformEnv& env,
                                                                         const std::string& path) {
  // The path is an option's text: a FIFO there would hold the worker thread for good, a
  // device would never end. What cannot be read as a source is passed over like a missing file.
  if (!road::refuse_input_file(path).empty()) return nullptr;
  auto text = env.sources->current()->loader()->read_file(path);
  if (!text) return nullptr;
  KeptFiles& files = kept_files();
  const std::shared_ptr<SourceFileMap> current = env.sources->current();
  {
    std::lock_guard lock(files.mu);
    if (auto it = files.by_path.find(path); it != files.by_path.end())
      for (const Kept& k : it->second)
        if (k.map.lock() == current && k.text == *text) return k.types;
  }
  Kept fresh;
  fresh.text = *text;
  fresh.types = parse_declarations(env, path, std::move(*text), fresh.map);
  std::shared_ptr<const DeclaredObjectTypes> types = fresh.types;
  if (!fresh.map.expired() && fresh.text.size() <= kMaxKeptBytes / 4) {
    std::lock_guard lock(files.mu);
    if (files.count >= kMaxKept || files.bytes + fresh.text.size() > kMaxKeptBytes) {
      files.by_path.clear();
      files.count = 0;
      files.bytes = 0;
    }
    auto& kept = files.by_path[path];
    // Results for maps that are gone, or for this file's older text in the same map, go.
    const auto stale = [&](const Kept& k) {
      auto map = k.map.lock();
      return !map || map == fresh.map.lock();
    };
    for (const Kept& k : kept)
      if (stale(k)) {
        --files.count;
        files.bytes -= k.text.size();
      }
    std::erase_if(kept, stale);
    files.bytes += fresh.text.size();
    kept.push_back(std::move(fresh));
    ++files.count;
  }
  return types;
}

}  // namespace zek::driver
