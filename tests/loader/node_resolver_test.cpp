#include "loader/node_resolver.h"
#include "loader/package_json.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zek::loader {
namespace {

const std::string kProj = std::string(ZEK_FIXTURES_DIR) + "/loader/resolve/proj";

// Runs the test body in another current directory and goes back after it.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~InDirectory() { std::filesystem::current_path(saved_); }

 private:
  std::filesystem::path saved_;
};

// What a resolution gives, as one text: "real:<path>", "custom:<name>" or the error chain
// joined by " <- ".
std::string outcome(const std::expected<SourceName, ErrorChain>& r) {
  if (r) return (r->is_real() ? "real:" : "custom:") + r->text();
  std::string out;
  for (const std::string& m : r.error().chain) out += (out.empty() ? "" : " <- ") + m;
  return out;
}

struct Case {
  const char* specifier;
  std::string want;  // "real:" paths are relative to the project; "@" stands for its path
};

std::string expand(std::string text) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, kProj);
  return text;
}

TEST(NodeResolver, RelativeAndAbsoluteSpecifiers) {
  const Case cases[] = {
      {"./util", "real:@/src/util.ts"},
      {"./util.ts", "real:@/src/util.ts"},
      {"../src/./util", "real:@/src/util.ts"},
      {"./legacy.js", "real:@/src/legacy.ts"},
      {"./m.mjs", "real:@/src/m.mts"},
      {"./c.cjs", "real:@/src/c.cts"},
      {"./types.d.ts", "real:@/src/types.d.ts"},
      {"./types.d", "real:@/src/types.d.ts"},
      {"./data.json", "real:@/src/data.json"},
      {"./data", "real:@/src/data.json"},
      {"./comp.kvue?type=style", "real:@/src/comp.kvue?type=style"},
      {"./comp?type=a/../../x", "real:@/src/comp.kvue?type=a/../../x"},
      {"./dir", "real:@/src/dir/index.zek"},
      {"./dir/", "real:@/src/dir/index.zek"},
      {"@/src/a.zek", "real:@/src/a.zek"},
      // A ".." folds into the name before it on the text, whatever that name is on disk; a
      // path ending in it names a directory, not the file beside it.
      {"./nosuch/../util", "real:@/src/util.ts"},
      {"./util.ts/../util", "real:@/src/util.ts"},
      {"./nosuch/../../src/dir", "real:@/src/dir/index.zek"},
      {"@/src/nosuch/../a.zek", "real:@/src/a.zek"},
      {"./nosuch/../comp?type=a/../x", "real:@/src/comp.kvue?type=a/../x"},
      {"./prio/seven/nosuch/..", "real:@/src/prio/seven/index.zek"},
      {"./prio/seven/nosuch/../", "real:@/src/prio/seven/index.zek"},
      {"./nosuch/..", "index not found"},
      // Extension order and files before directories.
      {"./prio/one", "real:@/src/prio/one.js"},
      {"./prio/two", "real:@/src/prio/two"},
      {"./prio/three", "real:@/src/prio/three.zek"},
      {"./prio/four.js", "real:@/src/prio/four.ts"},
      {"./prio/five", "real:@/src/prio/five.json"},
      {"./prio/six", "real:@/src/prio/six/index.ts"},
      {"./prio/seven", "real:@/src/prio/seven.zek"},
      {"./prio/eight.js", "real:@/src/prio/eight.js.zek"},
      // Packages: "module" before "main"; an entry that leads nowhere falls back to the
      // index files, never to "main".
      {"./both", "real:@/src/both/esm.zek"},
      {"./modfallback", "real:@/src/modfallback/index.ts"},
      {"./mainonly", "real:@/src/mainonly/lib/entry.zek"},
      {"./maindir", "real:@/src/maindir/lib/index.zek"},
      {"./nothing", "index not found"},
      {"./badbrowser",
       "failed to deserialize @/src/./badbrowser/package.json <- data did not match any variant of untagged enum Browser"},
      {"./badmap",
       "failed to deserialize @/src/./badmap/package.json <- data did not match any variant of untagged enum StringOrBool"},
      {"./dupe", "failed to deserialize @/src/./dupe/package.json <- duplicate field `main`"},
      {"./escape", "the \"main\" entry \"../a.zek\" of @/src/./escape/package.json points outside its package"},
      {"./absolute",
       "the \"module\" entry \"/etc/hostname\" of @/src/./absolute/package.json points outside its package"},
      // Library names and externals come back as custom names.
      {"vue", "custom:lib:vue"},
      {".", "custom:lib:."},
      {"..", "custom:lib:.."},
      {"", "custom:lib:"},
      {"ext/mod", "custom:ext/mod"},
      {"ext", "custom:lib:ext"},
  };
  NodeResolver resolver({Atom("ext/mod"), Atom("ext")});
  const SourceName base = SourceName::real(kProj + "/src/a.zek");
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(resolver.resolve(base, expand(c.specifier))), expand(c.want)) << c.specifier;
  }
}

TEST(NodeResolver, PathsWithANulByteNameNothing) {
  NodeResolver resolver;
  const SourceName base = SourceName::real(kProj + "/src/a.zek");
  using namespace std::string_literals;
  // The part before the NUL byte names a file; the whole specifier does not.
  EXPECT_EQ(outcome(resolver.resolve(base, "./util.ts\0.json"s)), "index not found");
  EXPECT_EQ(outcome(resolver.resolve(base, "./dir/index.zek\0"s)), "index not found");
  EXPECT_EQ(outcome(resolver.resolve(base, "./util.ts\0/"s)), "index not found");
  InDirectory in(kProj);
  EXPECT_EQ(outcome(resolver.resolve(base, "pkg/x.zek\0.json"s)), "Impossible to get the node_modules path");
}

// Through a link to a directory elsewhere, ".." climbs back where the name says: what is probed
// is the file whose name comes back.
TEST(NodeResolver, ParentOfALinkIsTheLinksOwnDirectory) {
  const auto dir = std::filesystem::temp_directory_path() / ("zek_resolve_link_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "src");
  std::filesystem::create_directories(dir / "far/inner");
  std::filesystem::create_directory_symlink(dir / "far/inner", dir / "src/link");
  for (const char* file : {"src/a.zek", "src/m.zek", "far/m.ts"}) std::fclose(std::fopen((dir / file).c_str(), "w"));
  NodeResolver resolver;
  const SourceName base = SourceName::real((dir / "src/a.zek").string());
  EXPECT_EQ(outcome(resolver.resolve(base, "./link/../m")), "real:" + (dir / "src/m.zek").string());
  std::filesystem::remove_all(dir);
}

TEST(NodeResolver, BaseDirectory) {
  NodeResolver resolver;
  // A base that does not exist but is named like a source file resolves from its directory; any
  // other base that is no file is taken as a directory.
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real(kProj + "/src/gone.zek"), "./util")),
            "real:" + kProj + "/src/util.ts");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real(kProj + "/src/gone.tsx?x=1"), "./util")),
            "real:" + kProj + "/src/util.ts");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real(kProj + "/src/prio.kvue"), "./one")), "index not found");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real(kProj + "/src/prio"), "./one")),
            "real:" + kProj + "/src/prio/one.js");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real(kProj + "/src/comp.kvue"), "./one")), "index not found");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real(kProj + "/src/comp.kvue"), "./util")),
            "real:" + kProj + "/src/util.ts");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::custom("lib:vue"), "./util")), "node-resolver supports only files");
  // A relative base: the result stays relative, cleaned.
  InDirectory in(kProj);
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real("src/a.zek"), "./dir")), "real:src/dir/index.zek");
  EXPECT_EQ(outcome(resolver.resolve(SourceName::real("./src/a.zek"), "../src/util")), "real:src/util.ts");
}

TEST(NodeResolver, NodeModulesSearch) {
  NodeResolver resolver;
  const SourceName from_src = SourceName::real(kProj + "/src/a.zek");
  const SourceName from_root = SourceName::real(kProj + "/main.zek");
  {
    InDirectory in(kProj);
    EXPECT_EQ(outcome(resolver.resolve(from_src, "pkg/x")), "real:node_modules/pkg/x.zek");
    EXPECT_EQ(outcome(resolver.resolve(from_root, "pkg/x")), "real:node_modules/pkg/x.zek");
    EXPECT_EQ(outcome(resolver.resolve(from_src, "@scope/name")), "real:node_modules/@scope/name/index.esm.ts");
    // The nearer package directory holds a broken record: the search moves on upwards.
    EXPECT_EQ(outcome(resolver.resolve(from_src, "dual/lib")), "real:node_modules/dual/lib/index.zek");
    EXPECT_EQ(outcome(resolver.resolve(from_src, "pkg/missing")), "Impossible to get the node_modules path");
    // The query is part of the searched name.
    EXPECT_EQ(outcome(resolver.resolve(from_src, "pkg/x?raw")), "Impossible to get the node_modules path");
    // A package whose entry leads outside it stops the search with that reason.
    EXPECT_EQ(outcome(resolver.resolve(from_src, "@esc/pkg")),
              "the \"main\" entry \"../../pkg/x.zek\" of " + kProj +
                  "/node_modules/@esc/pkg/package.json points outside its package");
    // A ".." folds into the name before it, whatever that name is on disk; one that climbs past
    // the package folders names nothing in them (src/a.zek stands where it would lead).
    const std::string climbs = " climbs out of the node_modules folders it is looked up in";
    const std::vector<Case> folded = {
        {"pkg/../pkg/x", "real:node_modules/pkg/x.zek"},
        {"nosuch/../pkg/x", "real:node_modules/pkg/x.zek"},
        {"@scope/name/../../pkg/./x", "real:node_modules/pkg/x.zek"},
        {"pkg/../../src/a", "the bare specifier \"pkg/../../src/a\"" + climbs},
        {"@scope/name/../../../src/a", "the bare specifier \"@scope/name/../../../src/a\"" + climbs},
        {"pkg/..", "the bare specifier \"pkg/..\"" + climbs},
        {"pkg/x/../../..", "the bare specifier \"pkg/x/../../..\"" + climbs},
    };
    for (const Case& c : folded) EXPECT_EQ(outcome(resolver.resolve(from_src, c.specifier)), c.want) << c.specifier;
  }
  {
    InDirectory in(kProj + "/src");
    EXPECT_EQ(outcome(resolver.resolve(from_src, "pkg/x")), "real:../node_modules/pkg/x.zek");
  }
}

TEST(NodeResolver, CleanPath) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "."},           {".", "."},         {"..", ".."},         {"/", "/"},
      {"a/./b", "a/b"},    {"a//b/", "a/b"},   {"a/../b", "b"},      {"a/..", "."},
      {"../a", "../a"},    {"../../a", "../../a"}, {"a/../../b", "../b"}, {"/..", "/"},
      {"/../a", "/a"},     {"/a/b/../c", "/a/c"}, {"./a", "a"},       {"a/.", "a"},
      {"./", "."},         {"//a", "/a"},
  };
  for (auto [in, want] : cases) EXPECT_EQ(clean_path(in), want) << in;
}

TEST(NodeResolver, MakeAbsolute) {
  InDirectory in(kProj);
  EXPECT_EQ(make_absolute("src/../src/a.zek").value(), kProj + "/src/a.zek");
  EXPECT_EQ(make_absolute("/x/./y/..").value(), "/x");
}

}  // namespace
}  // namespace zek::loader

namespace zek::loader {
namespace {

// The package record: what it keeps, what it refuses.
TEST(PackageJson, Records) {
  struct Row {
    const char* text;
    const char* want;  // "module|main" of the record, or the error text
  };
  const Row rows[] = {
      {R"({"module": "m.zek", "main": "c.zek"})", "m.zek|c.zek"},
      {R"({"main": null, "module": null, "browser": null})", "-|-"},
      {R"({"name": "p", "scripts": {"main": 5, "x": [{"module": []}]}, "main": "c"})", "-|c"},
      {R"({"browser": "b.js", "main": "c"})", "-|c"},
      {R"({"browser": {"./a": false, "./b": "./c"}})", "-|-"},
      {R"({"browser": [1]})", "data did not match any variant of untagged enum Browser"},
      {R"({"browser": {"./a": {"x": 1}}})", "data did not match any variant of untagged enum StringOrBool"},
      {R"({"browser": {"./a": null}})", "data did not match any variant of untagged enum StringOrBool"},
      {R"({"module": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"main": ["x"]})", "invalid type: sequence, expected a string"},
      {R"({"module": "a", "module": "a"})", "duplicate field `module`"},
      {R"({"browser": null, "browser": null})", "duplicate field `browser`"},
      {R"(["main"])", "invalid type: sequence, expected struct PackageJson"},
      {R"("main")", "invalid type: string \"main\", expected struct PackageJson"},
  };
  const std::string path = ::testing::TempDir() + "/package_json_record.json";
  for (const Row& r : rows) {
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fputs(r.text, f);
      std::fclose(f);
    }
    auto record = read_package_json(path);
    std::string got = record ? record->module.value_or("-") + "|" + record->main.value_or("-") : record.error().message;
    EXPECT_EQ(got, r.want) << r.text;
  }
  // Syntax errors carry the JSON reader's message; a missing file the system's.
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("{\"main\": ", f);
    std::fclose(f);
  }
  auto truncated = read_package_json(path);
  std::remove(path.c_str());
  ASSERT_FALSE(truncated);
  EXPECT_EQ(truncated.error().kind, PackageJsonError::Kind::Read);
  EXPECT_NE(truncated.error().message.find("parse error"), std::string::npos) << truncated.error().message;
  auto missing = read_package_json(path + ".none");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, PackageJsonError::Kind::Open);
  EXPECT_EQ(missing.error().message, path + ".none: No such file or directory");
}

}  // namespace
}  // namespace zek::loader
