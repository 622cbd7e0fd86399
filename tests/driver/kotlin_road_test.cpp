// The Kotlin road around the passes: output names and paths, the module emit (header, package
// line, run blocks, hash, map), and the file entry writing into a temporary directory. The
// pipeline plugged in here leaves the module as parsed (or sets its package).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "driver/hash.h"
#include "driver/targets/kotlin/kotlin_emit.h"
#include "driver/targets/kotlin/kotlin_entries.h"
#include "loader/platform_env.h"
#include "parser/entries.h"
#include "records/results.h"

namespace zek::driver {
namespace {

namespace fs = std::filesystem;
using records::KotlinOptions;

KotlinPasses with_package(std::optional<std::string> package) {
  return [package](loader::PlatformEnv&, ast::Module& m, const std::string&, const KotlinPassOptions&) {
    if (package) m.package = SharedText(*package);
    return records::TaskResult<void>{};
  };
}

// Holds everything one compile call borrows, so the environment, source, handler and comments stay
// alive for as long as a test looks at the result.
struct Road {
  std::shared_ptr<loader::PlatformEnv> env = loader::platform_env(loader::EnvKind::Plain);
  std::unique_ptr<loader::CallSource> source;
  // Not owned: it points into the emitter that `handler` owns, and is valid only while that
  // handler lives.
  CollectingEmitter* sink = nullptr;
  std::unique_ptr<DiagnosticHandler> handler;
  CommentStore comments;

  explicit Road(const std::string& text, const std::string& path = "/p/pages/index.zek") {
    source = std::make_unique<loader::CallSource>(*loader::register_source(*env, path, text));
    auto e = std::make_unique<CollectingEmitter>();
    // The raw pointer is taken before the move below, after which `e` is null.
    sink = e.get();
    handler = std::make_unique<DiagnosticHandler>(std::move(e));
  }
  records::TaskResult<records::CodeOutput> code(const KotlinOptions& o, std::optional<std::string> package = {}) {
    return compile_kotlin(*env, source->input(), o, *handler, &comments, with_package(package));
  }
  records::TaskResult<records::FileOutput> file(const KotlinOptions& o) {
    return to_kotlin_file(*env, source->input(), o, *handler, &comments, with_package(std::nullopt));
  }
};

TEST(KotlinOutputPaths, Table) {
  struct Case {
    const char* root;
    const char* filename;
    std::optional<std::string> out_filename;
    const char* out_dir;
    const char* extname;
    const char* source_map;
    // A row with an empty `reported` expects a refusal, and its `code_path` then holds the start
    // of the error message instead of a path.
    const char* code_path;    // or the error's start
    const char* map_path;     // "" for none
    const char* reported;
  };
  // The accepted rows fix how a path is built: the input's path relative to the root, or
  // `out_filename` when it is given and not empty, has its extension replaced and is joined to
  // `out_dir`. So `gen/Main.zek` becomes `/out/gen/Main.kt`, `/p/./x/../a.zek` is first reduced to
  // `a.zek`, and an empty `extname` leaves just `a`. The map takes the same relative name plus
  // `.map`.
  const Case cases[] = {
      {"/p", "/p/pages/index.zek", {}, "/out", "kt", "/maps", "/out/pages/index.kt", "/maps/pages/index.kt.map",
       "pages/index.kt"},
      {"/p", "/p/pages/index.zek", "", "/out/", "kt", "", "/out/pages/index.kt", "", "pages/index.kt"},
      {"/p", "/p/a.zek", "gen/Main.zek", "/out", "kt", "", "/out/gen/Main.kt", "", "gen/Main.kt"},
      {"/p/", "/p/./x/../a.zek", {}, "out", "kt", "", "out/a.kt", "", "a.kt"},
      {"/p", "/p/a.zek", {}, "/out", "", "/m", "/out/a", "/m/a.map", "a"},
      {"/p", "/p/Makefile", {}, "/out", "kt", "", "/out/Makefile.kt", "", "Makefile.kt"},
      {"/p", "/q/a.zek", {}, "/out", "kt", "", "input file `/q/a.zek` is not inside root `/p`", "", ""},
      {"/p", "/p", {}, "/out", "kt", "", "input file `/p` is not inside root `/p`", "", ""},
      {"/p", "/p/a.zek", "/etc/a.kt", "/out", "kt", "", "outFilename `/etc/a.kt` is absolute", "", ""},
      {"/p", "/p/a.zek", "../a.kt", "/out", "kt", "", "outFilename `../a.kt` climbs", "", ""},
  };
  for (const auto& c : cases) {
    records::InputBaseOptions in;
    in.root = c.root;
    in.filename = c.filename;
    records::OutputBaseOptions out;
    out.out_filename = c.out_filename;
    out.out_dir = c.out_dir;
    out.extname = c.extname;
    out.source_map = c.source_map;
    auto r = kotlin_output_paths(in, out);
    if (!*c.reported) {
      ASSERT_FALSE(r) << c.code_path;
      EXPECT_TRUE(r.error().render().starts_with(c.code_path)) << r.error().render();
      continue;
    }
    ASSERT_TRUE(r) << c.filename << ": " << r.error().render();
    EXPECT_EQ(r->code_path, c.code_path);
    EXPECT_EQ(r->map_path.value_or(""), c.map_path);
    EXPECT_EQ(r->reported_name, c.reported);
  }
}

TEST(KotlinEmit, Table) {
  std::string header = std::string(kKotlinSuppressHeader);
  // The expected texts below are built from the same constant, so a change to the header would
  // pass them unnoticed; its length is pinned here.
  ASSERT_EQ(header.size(), 179u);
  struct Case {
    const char* source;
    std::optional<std::string> package;
    std::string expected;
  };
  // The header comes with a package line and not without one, even for an empty module. Run blocks
  // share one counter in source order, labelled loops included, so the three statements of the
  // third case become `runBlock1` to `runBlock3`.
  const Case cases[] = {
      {"a(1)", {}, "a(1)\n"},
      {"a(1)", "io.app", header + "\npackage io.app\na(1)\n"},
      {"{ a() }\nx: while (true) { break x }\n{ b() }", {},
       "val runBlock1 = run {\n    a()\n}\nval runBlock2 = x@ while(true){\n    break@x\n}\nval runBlock3 = run {\n    b()\n}\n"},
      {"", {}, ""},
      {"", "p", header + "\npackage p\n"},
      // Text beyond ASCII, before, across and after the eight-byte runs the UTF-8 check skips.
      {"a(\"\u00e9\")", {}, "a(\"\u00e9\")\n"},
      {"a(\"abcdefghijklmn\U0001F600\")", {}, "a(\"abcdefghijklmn\U0001F600\")\n"},
      {"let \u4e2d = 1", {}, "var \u4e2d = 1\n"},
  };
  for (const auto& c : cases) {
    Road road(c.source);
    KotlinOptions o;
    auto r = road.code(o, c.package);
    ASSERT_TRUE(r) << c.source << ": " << r.error().render();
    EXPECT_EQ(r->code, c.expected) << c.source;
    // The hash is checked against the finished text, so the header and package line count towards
    // it.
    EXPECT_EQ(r->hash, hex_encode(r->code));
    EXPECT_FALSE(r->map);
  }
}

TEST(KotlinEmit, MapWhenAskedForAndTheSameText) {
  Road road("let answer = 42\n", "/p/a.zek");
  KotlinOptions o;
  auto plain = road.code(o);
  ASSERT_TRUE(plain);
  // A second `Road` gives the mapped call its own source, handler and comments, so the comparison
  // does not rest on what the first call left in them.
  Road again("let answer = 42\n", "/p/a.zek");
  // Setting the map directory is what asks for a map; the default options used above give none.
  o.output.source_map = "/maps";
  o.output.inline_sources_content = true;
  auto mapped = again.code(o);
  ASSERT_TRUE(mapped) << mapped.error().render();
  EXPECT_EQ(mapped->code, plain->code);
  EXPECT_EQ(mapped->hash, plain->hash);
  ASSERT_TRUE(mapped->map);
  EXPECT_TRUE(mapped->map->starts_with("{\"version\":3,\"sources\":[\"/p/a.zek\"],\"sourcesContent\":[\"let answer = 42\\n\"],"))
      << *mapped->map;
  EXPECT_NE(mapped->map->find("\"names\":[\"answer\"]"), std::string::npos) << *mapped->map;
}

// The Kotlin text is written into blocks from the result pool, which earlier calls wrote
// longer or shorter texts into and gave back: every call's record is the same as the first
// one for its source, with and without a map.
TEST(KotlinEmit, ReusedTextsGiveIdenticalRecords) {
  std::string medium;
  for (int i = 0; i < 200; ++i) medium += "function f" + std::to_string(i) + "(a: number): number { return a + " + std::to_string(i) + " }\n";
  // Grows past 200 KiB. The current length goes into each variable's name, and since it rises with
  // every line no name repeats.
  std::string large;
  while (large.size() < (200u << 10)) large += "let v" + std::to_string(large.size()) + " = \"\u00e9\" + 1\n";
  const std::string sources[] = {large, "a(1)\n", medium};
  for (bool map : {false, true}) {
    KotlinOptions o;
    if (map) o.output.source_map = "/maps";
    auto record = [&](const std::string& source) {
      Road road(source, "/p/a.zek");
      auto r = road.code(o);
      EXPECT_TRUE(r) << r.error().render();
      // The record is serialized into a string of its own before its texts go back to the pool,
      // because the record is moved from on the next line.
      std::string text = records::serialize_code_output(*r);
      records::give_back_code_texts(std::move(*r));
      return text;
    };
    std::vector<std::string> first;
    for (const auto& s : sources) first.push_back(record(s));
    // Together with the step from one round to the next, this order makes each source follow each
    // of the other two: small to large, large to medium, medium to small, small to medium, medium
    // to large, and large to small between rounds.
    for (int round = 0; round < 2; ++round)
      for (size_t i : {1, 0, 2, 1, 2, 0}) EXPECT_TRUE(record(sources[i]) == first[i]) << "source " << i << " map " << map;
  }
}

// A large bundle lets go of its items as they are printed: its text and map are those of the
// print that keeps the tree, also where the printer reads the whole module (a later item that
// binds `undefined` or takes a run block's name).
TEST(KotlinEmit, BundleThatDropsItsItemsPrintsTheSame) {
  // The item that binds `undefined` stands once after the function that reads it and once before,
  // so the answer must not depend on which items have already been let go.
  const char* sources[] = {
      "{ a() }\nx: while (true) { break x }\nconst runBlock2 = 1\n{ b() }\n",
      "function f() { return undefined }\nclass C { m() { return 1 } }\nfunction g(undefined: number) { return undefined }\n",
      "function f() { return undefined }\n{ c() }\n",
      "function g(undefined: number) { return 1 }\nfunction f() { return undefined }\n",
      "const runBlock1 = 1\n{ a() }\n",
      "",
  };
  for (const char* src : sources) {
    // Each print parses the source afresh, since a print that drops items uses up its tree.
    auto print = [&](bool drop) {
      SourceFileMap files;
      auto file = files.new_source_file(SourceName::real("/p/main.zek"), src);
      EXPECT_TRUE(file.has_value());
      std::vector<parser::Error> errors;
      HygieneGlobals hygiene;
      // Declared outside the block so that the module outlives the hygiene scope it was parsed in;
      // the emit is handed the same `hygiene` afterwards.
      std::optional<ast::Module> m;
      {
        HygieneGlobals::Scope scope(hygiene);
        auto parsed = parser::parse_module_source(**file, parser::SourceSyntax::typescript(), 9, nullptr, errors);
        EXPECT_TRUE(parsed && errors.empty()) << src;
        if (parsed) m = std::move(*parsed);
      }
      // After a failed parse both prints return the same empty string, so the failure shows
      // through the expectations above and not through the final comparison.
      if (!m) return std::string();
      // `module` and `spent` name the same tree, and both prints pass them; `drop_as_printed` is
      // the one setting that differs.
      KotlinEmitRequest request{.module = &*m,
                                .files = &files,
                                .comments = nullptr,
                                .printer = {},
                                .file_name = {},
                                .root = "/p",
                                .inline_sources_content = true,
                                .want_map = true,
                                .names = nullptr,
                                .bundle_map = true,
                                .spent = &*m,
                                .drop_as_printed = drop};
      auto r = emit_kotlin_module(hygiene, request);
      EXPECT_TRUE(r) << src;
      // Text and map are joined so that a single comparison covers both.
      return r ? r->code + "\n" + r->map.value_or("") : std::string();
    };
    EXPECT_EQ(print(true), print(false)) << src;
  }
}

TEST(KotlinEmit, SyntaxErrorsStopTheRoad) {
  Road road("let = ;");
  auto r = road.code(KotlinOptions{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().chain.front(), "Syntax Error");
}

// Only a name ending in exactly ".d.ts" is a declaration file: its shape variables (an object
// type, no value) are dropped before the passes.
TEST(KotlinEmit, DeclarationFileInputsLoseTheirShapeVariables) {
  // The upper-case `.D.TS` row shows that the match is case-sensitive: its shape variable is
  // printed just as for a plain `.ts` file.
  struct Case {
    const char* name;
    const char* code;
  } cases[] = {
      {"/p/a.d.ts", "var keep = 1\n"},
      {"/p/a.D.TS", "var shape: {\n    var a: Number\n}\nvar keep = 1\n"},
      {"/p/a.ts", "var shape: {\n    var a: Number\n}\nvar keep = 1\n"},
  };
  for (const auto& c : cases) {
    Road road("let shape: { a: number }\nlet keep = 1", c.name);
    KotlinOptions o;
    o.input.filename = c.name;
    auto r = road.code(o);
    ASSERT_TRUE(r) << c.name << ": " << r.error().render();
    EXPECT_EQ(r->code, c.code) << c.name;
  }
}

class KotlinFileEntry : public ::testing::Test {
 public:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    dir_ = fs::temp_directory_path() / ("zek_kfile_" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left, and does not create the
    // directory: the refusal test relies on it being absent.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Reads raw bytes, with no newline translation. A file that cannot be opened reads as an empty
  // string, so a missing output shows up as a text mismatch.
  static std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  KotlinOptions options() const {
    KotlinOptions o;
    o.qvd_version = "1.0";
    o.input.root = "/p";
    o.input.filename = "/p/pages/index.zek";
    o.output.out_dir = (dir_ / "out").string();
    o.output.source_map = (dir_ / "maps").string();
    o.output.extname = "kt";
    o.output.split = true;
    return o;
  }
  fs::path dir_;
};

TEST_F(KotlinFileEntry, WritesCodeMapAndManifest) {
  Road road("a(1)\n");
  auto r = road.file(options());
  ASSERT_TRUE(r) << r.error().render();
  EXPECT_EQ(r->filename, "pages/index.kt");
  // `changed` names files relative to the directory of the output, while `filename` above is
  // relative to `out_dir`.
  EXPECT_EQ(r->changed, (std::vector<std::string>{"index.kt"}));
  EXPECT_EQ(read(dir_ / "out/pages/index.kt"), "a(1)\n");
  EXPECT_TRUE(read(dir_ / "maps/pages/index.kt.map").starts_with("{\"version\":3,"));
  EXPECT_TRUE(fs::exists(dir_ / "out/pages/.manifest.json"));
  // A fresh `Road` shares nothing with the first but the directory on disk; finding the same text
  // there, the second call must report no changes.
  Road again("a(1)\n");
  auto second = again.file(options());
  ASSERT_TRUE(second);
  EXPECT_TRUE(second->changed.empty());
}

TEST_F(KotlinFileEntry, RefusedPathsWriteNothing) {
  struct Case {
    const char* filename;
    std::optional<std::string> out_filename;
  };
  // One row for each refusal: an input outside the root, an output name that climbs out, and an
  // absolute output name.
  const Case cases[] = {{"/elsewhere/a.zek", {}}, {"/p/a.zek", "../../escape.zek"}, {"/p/a.zek", "/tmp/abs.zek"}};
  for (const auto& c : cases) {
    Road road("let a = 1\n", c.filename);
    auto o = options();
    o.input.filename = c.filename;
    o.output.out_filename = c.out_filename;
    auto r = road.file(o);
    ASSERT_FALSE(r) << c.filename;
    // Checks the whole directory and not just the output file, so a refusal must come before even
    // a folder is created.
    EXPECT_FALSE(fs::exists(dir_)) << c.filename;
  }
}

}  // namespace
}  // namespace zek::driver
