#include "driver/bundle/bundle_tasks.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "ast/node_pool.h"
#include "common/kept_memory.h"
#include "loader/platform_env.h"

namespace zek::driver {
namespace {

namespace fs = std::filesystem;

// A graph with what can depend on the order in which loads finish: names in several modules
// that clash, a namespace read whole, a default export, JSON data, an asset, a cycle and a
// module imported from two places.
const std::map<std::string, std::string> kGraph = {
    {"main.zek",
     "import { add, value as v } from './math'\nimport greet from './greet'\nimport * as util from './util'\n"
     "import data from './data.json'\nimport logo from './static/logo.png'\nimport { ping } from './cycle'\n"
     "const value = 1\nconst shared = 'main'\n"
     "export function run(): number {\n  console.log(greet('x'), util, data.n, logo, ping(2), shared)\n"
     "  return add(v, value)\n}\n"},
    {"math.zek",
     "import { helper } from './util'\nconst shared = 'math'\nexport const value = 2\n"
     "export function add(a: number, b: number): number { return helper(a) + b + shared.length }\n"},
    {"greet.zek",
     "import { helper } from './util'\nconst shared = 'greet'\n"
     "export default function greet(name: string): string { return shared + name + helper(1) }\n"},
    {"util.zek", "const shared = 'util'\nexport function helper(n: number): number { return n + shared.length }\n"},
    {"cycle.zek",
     "import { pong } from './cycle2'\nexport function ping(n: number): number { return n > 0 ? pong(n - 1) : 0 }\n"},
    {"cycle2.zek", "import { ping } from './cycle'\nexport function pong(n: number): number { return ping(n) }\n"},
    {"data.json", "{\"n\": 3}\n"},
    {"static/logo.png", "png"},
};

struct Written {
  std::string result, code, map;
  bool operator==(const Written&) const = default;
};

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class Options, class Run>
Written bundle_with(const fs::path& dir, const char* extname, int threads, Run run) {
  Options options;
  options.input.root = dir.string();
  options.input.filename = (dir / "main.zek").string();
  options.output.out_dir = (dir / "out").string();
  options.output.source_map = (dir / "maps").string();
  options.output.extname = extname;
  auto env = loader::platform_env(loader::EnvKind::Plain);
  auto result = run(options, *env, threads, records::RendererSettings{});
  if (!result) return {result.error().render(), {}, {}};
  return {*result, read_file(dir / "out" / (std::string("main.") + extname)),
          read_file(dir / "maps" / (std::string("main.") + extname + ".map"))};
}

// The written bytes do not depend on the size of the loading pool nor on the run.
TEST(BundleTasks, SameBytesOnAnyPool) {
  const fs::path dir = fs::temp_directory_path() /
                       ("zek-bundle-tasks-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(dir);
  for (const auto& [name, text] : kGraph) {
    fs::create_directories((dir / name).parent_path());
    std::ofstream(dir / name) << text;
  }
  auto check = [&](const char* target, auto bundle) {
    Written one = bundle(1);
    ASSERT_FALSE(one.code.empty()) << target << ": " << one.result;
    // Every module is in: the far end of the cycle and a name each module declares.
    for (const char* part : {"pong", "helper", "greet", "__1"})
      EXPECT_NE(one.code.find(part), std::string::npos) << target << " lacks " << part << ":\n" << one.code;
    EXPECT_NE(one.map.find("\"sources\""), std::string::npos) << target;
    for (int threads : {8, 1, 8}) EXPECT_EQ(bundle(threads), one) << target << " on " << threads << " threads";
  };
  check("Kotlin", [&](int n) { return bundle_with<records::KotlinOptions>(dir, "kt", n, run_bundle_kotlin); });
  check("Swift", [&](int n) { return bundle_with<records::SwiftOptions>(dir, "swift", n, run_bundle_swift); });
  check("ArkTS", [&](int n) { return bundle_with<records::ArkTSOptions>(dir, "ets", n, run_bundle_arkts); });
  fs::remove_all(dir);
}

// A large bundle lets go of what its print leaves, its tree's emptied chunks and the C
// library's free heap, rather than keeping them on its worker after the call (the heap is
// trimmed once before the passes, once before the print and once after it); a small one keeps
// them for the next bundle.
std::atomic<int> g_trims{0};

TEST(BundleTasks, OnlyALargeBundleLetsGoOfWhatItsPrintLeaves) {
  struct Case {
    size_t bytes;
    int trims;
  } cases[] = {{1000, 0}, {(size_t{1} << 20) + 1000, 3}};
  const fs::path dir = fs::temp_directory_path() /
                       ("zek-bundle-large-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  set_heap_trimmer([]() noexcept { ++g_trims; });
  for (const Case& c : cases) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::string text;
    for (int i = 0; text.size() < c.bytes; ++i) text += "export const v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    std::ofstream(dir / "main.zek") << text;
    g_trims = 0;
    Written out = bundle_with<records::ArkTSOptions>(dir, "ets", 1, run_bundle_arkts);
    ASSERT_FALSE(out.code.empty()) << out.result;
    EXPECT_EQ(g_trims, c.trims) << text.size() << " bytes";
    if (c.trims != 0) {
      EXPECT_EQ(ast::node_pool_spare_bytes(), 0u) << text.size() << " bytes";
    }
  }
  set_heap_trimmer(nullptr);
  fs::remove_all(dir);
}

TEST(BundleTasks, ArtifactScopedSlotsByPackage) {
  using records::KivModulesArtifacts;
  using Slots = std::vector<std::pair<Atom, std::vector<Atom>>>;
  auto artifact = [](const char* package, std::vector<Atom> scoped_slots) {
    KivModulesArtifacts a;
    a.package = Atom(package);
    a.scoped_slots = std::move(scoped_slots);
    return a;
  };
  auto slots = [](const std::vector<KivModulesArtifacts>& artifacts) {
    auto map = artifact_scoped_slots_by_package(artifacts);
    return Slots(map.begin(), map.end());
  };
  EXPECT_EQ(slots({}), Slots{});
  // A later record of a package replaces the earlier one and keeps its first place; an empty
  // package is a key like any other.
  EXPECT_EQ(slots({artifact("p", {Atom("a")}), artifact("q", {}), artifact("p", {Atom("b"), Atom("c")}),
                   artifact("", {Atom("d")})}),
            (Slots{{Atom("p"), {Atom("b"), Atom("c")}}, {Atom("q"), {}}, {Atom(""), {Atom("d")}}}));
}

}  // namespace
}  // namespace zek::driver
