// bundleArkTS of bench/bundle_arkts.js's graph (250 modules and an entry, written to a fresh
// directory), in process, with the loading pool at 1, 4 and 15 threads. BM_BundleArkTS times
// whole bundles; BM_BundleArkTSOnce makes one bundle after a warm-up, for callgrind: the
// inclusive counts of the loading (Bundler::load_transformed), the merge (module_for_merging,
// merge_deps), the finalization (Bundler::finalize), the ArkTS passes (run_arkts_passes) and
// the print (emit_arkts_module) are the timeline of a bundle.
// Argument: the pool's threads.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/bundle/bundle_tasks.h"
#include "loader/platform_env.h"
#include "records/options.h"

namespace {

using namespace zek;
namespace fs = std::filesystem;

// main.zek names only the top eight modules. The rest are reached through the import each module
// makes of the one just below it, so the whole graph is loaded.
constexpr int kModules = 250;

// Puts `sep` between parts but not before the first or after the last; an empty list gives an
// empty string.
std::string join(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? sep : "") + parts[i];
  return out;
}

// Module i as bench/bundle_arkts.js writes it: it imports from modules below it by name, by
// namespace and by default.
std::string module_source(int i) {
  std::vector<std::string> lines;
  std::vector<int> named;
  // Indexes below zero are dropped, so m0 has no named imports, m1 to m6 have one and later
  // modules have two. Module 10 imports by name from 9 and 3, by namespace from 7 and by default
  // from 5. Every edge points to a lower index, which keeps the graph free of cycles.
  for (int j : {i - 1, i - 7})
    if (j >= 0) named.push_back(j);
  for (int j : named) lines.push_back("import { f" + std::to_string(j) + ", C" + std::to_string(j) + " } from './m" +
                                      std::to_string(j) + "'");
  if (i >= 3) lines.push_back("import * as ns" + std::to_string(i - 3) + " from './m" + std::to_string(i - 3) + "'");
  if (i >= 5) lines.push_back("import d" + std::to_string(i - 5) + " from './m" + std::to_string(i - 5) + "'");
  const std::string n = std::to_string(i);
  // `local`, `label` and the helper functions have the same names in every module, so modules
  // merged into one scope collide on them unless they are renamed.
  lines.push_back("const local = " + n);
  lines.push_back("const label: string = 'module " + n + "'");
  std::vector<std::string> called;
  // Each call passes n - 1 and the generated function recurses only while n > 0, so the calls end:
  // f10(3) calls f9(2) and f3(2).
  for (int j : named) called.push_back("f" + std::to_string(j) + "(n - 1)");
  // A module without named imports still needs an operand after `sum +`, so m0 gets the literal 0.
  const std::string calls = called.empty() ? "0" : join(called, " + ");
  // Carries the value through the namespace import: value10 is `local * 2 + ns7.value7`, and m0 to
  // m2 have no such term.
  const std::string ns = i >= 3 ? " + ns" + std::to_string(i - 3) + ".value" + std::to_string(i - 3) : "";
  lines.push_back("export const value" + n + ": number = local * 2" + ns);
  lines.push_back("export function f" + n + "(n: number): number {");
  lines.push_back("  let sum = 0");
  lines.push_back("  for (let k = 0; k < n; k++) {");
  lines.push_back("    sum += k * local");
  lines.push_back("  }");
  lines.push_back("  return n > 0 ? sum + " + calls + " : sum");
  lines.push_back("}");
  lines.push_back("export class C" + n + " {");
  lines.push_back("  count: number = " + n);
  lines.push_back("  items: Array<number> = []");
  lines.push_back("  add(x: number): void {");
  lines.push_back("    this.items.push(x)");
  lines.push_back("    this.count += x");
  lines.push_back("  }");
  lines.push_back("  describe(): string {");
  lines.push_back("    return label + ': ' + this.count + ' over ' + this.items.length");
  lines.push_back("  }");
  lines.push_back("}");
  for (int k = 0; k < 6; ++k) {
    const std::string ks = std::to_string(k);
    lines.push_back("function helper" + ks + "(values: Array<number>, scale: number): Array<number> {");
    lines.push_back("  const out: Array<number> = []");
    lines.push_back("  for (const v of values) {");
    // The divisor runs from 2 in helper0 to 7 in helper5, so it is never zero. The default export
    // calls just helper0 and helper5; nothing in the module calls the four between them.
    lines.push_back("    if (v % " + std::to_string(k + 2) + " == 0) {");
    lines.push_back("      out.push(v * scale + " + ks + ")");
    lines.push_back("    } else {");
    lines.push_back("      out.push(v - local + " + ks + ")");
    lines.push_back("    }");
    lines.push_back("  }");
    lines.push_back("  return out");
    lines.push_back("}");
  }
  std::vector<std::string> uses;
  // Uses the imported classes and the default import, so these imports are referenced as well as
  // declared.
  for (int j : named) uses.push_back("new C" + std::to_string(j) + "().describe()");
  if (i >= 5) uses.push_back("d" + std::to_string(i - 5) + "()");
  lines.push_back("export default function d" + n + "(): string {");
  lines.push_back("  const c = new C" + n + "()");
  lines.push_back("  c.add(helper0([1, 2, 3], 2).length + helper5([4], 3).length)");
  std::string ret = "  return c.describe()";
  for (const std::string& u : uses) ret += " + " + u;
  lines.push_back(ret);
  lines.push_back("}");
  return join(lines, "\n") + "\n";
}

// The graph's directory, written once for the run and removed at its end.
class Graph {
 public:
  // The process id keeps benchmark processes running at the same time out of each other's
  // directory. Whatever an earlier process with the same id left there is removed before the
  // modules are written.
  Graph() : dir_(fs::temp_directory_path() / ("zek-bench-bundle-graph-" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (int i = 0; i < kModules; ++i) write("m" + std::to_string(i) + ".zek", module_source(i));
    std::vector<std::string> imports, calls;
    for (int k = 0; k < 8; ++k) {
      // Counts down from the last module: k = 0 gives m249 and k = 7 gives m242.
      const std::string j = std::to_string(kModules - 1 - k);
      imports.push_back("import { f" + j + " } from './m" + j + "'");
      calls.push_back("f" + j + "(3)");
    }
    write("main.zek", join(imports, "\n") + "\nexport function main(): number {\n  return " + join(calls, " + ") + "\n}\n");
  }
  // Takes the bundles' output along, since bundle() writes it to `out` under this directory.
  ~Graph() { fs::remove_all(dir_); }
  const fs::path& dir() const { return dir_; }
  size_t bytes() const { return bytes_; }

 private:
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed when the statement ends, before
    // a bundle can read it. Binary mode keeps each newline one byte, so the count below matches
    // the file on disk.
    std::ofstream(dir_ / name, std::ios::binary) << text;
    bytes_ += text.size();
  }
  fs::path dir_;
  // Source bytes of all the modules and the entry, without any output; the throughput is computed
  // from it.
  size_t bytes_ = 0;
};

const Graph& graph() {
  // Built on the first call and destroyed at normal process exit, so all the benchmarks here share
  // one graph.
  static const Graph g;
  return g;
}

// One bundle, with the options bench/bundle_arkts.js sends.
bool bundle(int threads) {
  records::ArkTSOptions options;
  options.input.filename = (graph().dir() / "main.zek").string();
  options.input.root = graph().dir().string();
  options.output.out_dir = (graph().dir() / "out").string();
  options.output.extname = "ets";
  // Every bundle gets an environment of its own, which is gone when the call returns.
  auto env = loader::platform_env(loader::EnvKind::Plain);
  return driver::run_bundle_arkts(options, *env, threads, records::RendererSettings{}).has_value();
}

void BM_BundleArkTS(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state)
    if (!bundle(threads)) {
      state.SkipWithError("the bundle failed");
      return;
    }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * graph().bytes()));
}
// Wall time is used because the loading is spread over pool threads, whose work the CPU time of
// the benchmark's own thread would not show.
BENCHMARK(BM_BundleArkTS)->Arg(1)->Arg(4)->Arg(15)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BundleArkTSOnce(benchmark::State& state) {
  const int threads = static_cast<int>(state.range(0));
  // An error set before the loop makes the library skip the loop body, so a failed warm-up ends
  // the benchmark without a second bundle.
  if (!bundle(threads)) state.SkipWithError("the warm-up bundle failed");
  for (auto _ : state)
    if (!bundle(threads)) state.SkipWithError("the bundle failed");
}
// The fixed count stops the library from repeating the loop to fill its minimum time, so each run
// makes two bundles, the warm-up and the counted one.
BENCHMARK(BM_BundleArkTSOnce)->Arg(1)->Arg(4)->Arg(15)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
