#pragma once
// Module graphs written to disk and bundled with the bundle tasks' loader and resolver.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bundler/bundler.h"
#include "driver/bundle/cached_resolver.h"
#include "loader/platform_env.h"
#include "loader/zek_loader.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {

namespace fs = std::filesystem;

// A module graph written into a fresh directory.
struct Graph {
  fs::path dir;
  explicit Graph(const std::map<std::string, std::string>& files) {
    // Tests may run in parallel processes: the process id keeps their directories apart.
    dir = fs::temp_directory_path() / ("zek-bundler-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    fs::remove_all(dir);
    for (const auto& [name, text] : files) {
      fs::create_directories((dir / name).parent_path());
      std::ofstream(dir / name) << text;
    }
  }
  ~Graph() { fs::remove_all(dir); }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

struct Run {
  std::string text;  // the bundle printed, or the error chain rendered
  std::vector<std::string> deps;
  std::vector<std::string> inject_apis;
};

// Wraps the bundle tasks' loader (the identity when left empty).
using LoaderWrap = std::function<std::unique_ptr<loader::ModuleLoader>(std::unique_ptr<loader::ModuleLoader>)>;

// Bundles the graph's main.zek with `config` (its target, threads and CommonJS switch also set
// the loader's), its modules loaded through `wrap`'s loader.
inline Run bundle_graph_with(const Graph& g, BundlerConfig config, const LoaderWrap& wrap = {}) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  HygieneMark unresolved;
  {
    HygieneGlobals::Scope scope(*env->hygiene);
    unresolved = HygieneMark::fresh();
  }
  loader::LoaderOptions o;
  o.root = g.dir.string();
  o.filename = (g.dir / "main.zek").string();
  o.output_file = "main.zek";
  o.out_dir = "/out";
  o.target = config.target;
  o.mode = "production";
  o.unresolved_mark = unresolved;
  o.commonjs = config.require;
  std::unique_ptr<loader::ModuleLoader> modules = std::make_unique<loader::ZekLoader>(std::move(o), env);
  if (wrap) modules = wrap(std::move(modules));
  Bundler b(*env->hygiene, env->sources->current(), std::move(modules), driver::make_bundle_resolver({}), config,
            std::make_unique<ImportMetaHook>(), unresolved);
  auto r = b.bundle("main.zek", SourceName::real((g.dir / "main.zek").string()));
  if (!r) {
    std::string text = r.error().render();
    for (size_t at; (at = text.find(g.dir.string())) != std::string::npos;) text.replace(at, g.dir.string().size(), "@");
    return {text, {}, {}};
  }
  Run run{pass_test::print_module(r->front().module), {}, r->front().inject_apis};
  for (const auto& d : r->front().deps) run.deps.push_back(fs::path(d).filename().string());
  return run;
}

inline Run bundle_graph(const Graph& g, int threads = 0, ast::TargetLanguage target = ast::TargetLanguage::Kotlin,
                        bool require = false) {
  BundlerConfig config;
  config.target = target;
  config.threads = threads;
  config.require = require;
  return bundle_graph_with(g, std::move(config));
}

}  // namespace zek::bundler
