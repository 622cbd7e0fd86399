// Where a graph's modules load: a small graph on the calling thread alone (no thread of the pool
// is woken for it), a large one on the pool, and either way the same bundle as on a pool of one.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <thread>

#include "tests/bundler/graph.h"

namespace zek::bundler {
namespace {

// The bundle tasks' loader, noting the thread of every load.
class ThreadNotingLoader final : public loader::ModuleLoader {
 public:
  ThreadNotingLoader(std::unique_ptr<loader::ModuleLoader> inner, std::set<std::thread::id>& threads)
      : inner_(std::move(inner)), threads_(threads) {}
  std::expected<loader::LoadedModule, ErrorChain> load(const SourceName& name) const override {
    {
      std::lock_guard lock(mu_);
      threads_.insert(std::this_thread::get_id());
    }
    return inner_->load(name);
  }

 private:
  std::unique_ptr<loader::ModuleLoader> inner_;
  std::set<std::thread::id>& threads_;
  mutable std::mutex mu_;
};

// Bundles the graph's main.zek on the default pool: the printed bundle and the threads its
// loads ran on.
std::pair<std::string, std::set<std::thread::id>> bundle_noting_threads(const Graph& g) {
  std::set<std::thread::id> threads;
  Run run = bundle_graph_with(g, BundlerConfig{}, [&](std::unique_ptr<loader::ModuleLoader> inner) {
    return std::make_unique<ThreadNotingLoader>(std::move(inner), threads);
  });
  return {run.text, threads};
}

// An entry importing `n` modules, each a function of its own.
std::map<std::string, std::string> fan(size_t n) {
  std::map<std::string, std::string> files;
  std::string main;
  std::string sum = "0";
  for (size_t i = 0; i < n; ++i) {
    files["m" + std::to_string(i) + ".zek"] = "export function f" + std::to_string(i) + "(): number { return " +
                                              std::to_string(i) + " }\n";
    main += "import { f" + std::to_string(i) + " } from './m" + std::to_string(i) + "'\n";
    sum += " + f" + std::to_string(i) + "()";
  }
  files["main.zek"] = main + "export function run(): number { return " + sum + " }\n";
  return files;
}

TEST(LoadThreads, ASmallGraphLoadsOnTheCallingThreadAlone) {
  for (size_t n : {size_t{1}, size_t{3}, Bundler::kWidePending - 1}) {
    Graph g(fan(n));
    auto [text, threads] = bundle_noting_threads(g);
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()}) << n;
    EXPECT_EQ(text, bundle_graph(g, 1).text) << n;
  }
}

TEST(LoadThreads, ALargeGraphBundlesAsOnAPoolOfOne) {
  for (size_t n : {Bundler::kWidePending, 3 * Bundler::kSerialModules}) {
    Graph g(fan(n));
    EXPECT_EQ(bundle_noting_threads(g).first, bundle_graph(g, 1).text) << n;
  }
}

}  // namespace
}  // namespace zek::bundler
