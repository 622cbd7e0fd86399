// Renamed bundle files: relative paths, file names with a hash, and the rewrite of the imports
// that reach a renamed file.
#include "bundler/finalize_fold.h"

#include <gtest/gtest.h>

#include "common/hygiene.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
namespace {

// The first path is a directory, the second a file. From /p/a/b to /q/x-1.ts no component is
// shared, so three steps up come before q/x-1.ts. Equal paths give the empty string.
TEST(RelativePath, Rows) {
  const struct {
    const char* from;
    const char* to;
    const char* want;
  } rows[] = {
      {"/p/src/pages", "/p/src/pages/common-h7.ts", "common-h7.ts"},
      {"/p/src/pages", "/p/src/lib/util-k2.ts", "../lib/util-k2.ts"},
      {"/p/a/b", "/q/x-1.ts", "../../../q/x-1.ts"},
      {"p//a/./b/", "p/a/b/x.ts", "x.ts"},
      {"/p/a/../b", "/p/b/x.ts", "x.ts"},
      {"/p/a", "/p/a", ""},
      {"/p", "/p/.git/x.ts", ".git/x.ts"},
      // A base that still climbs out with "..": the result climbs too, never "" nor "./".
      {"../a", "b/c.ts", "../../b/c.ts"},
      {"../../a", "../b.ts", "../../b.ts"},
      {"a/../..", "x.ts", "../x.ts"},
      {"..", "x.ts", "../x.ts"},
  };
  for (const auto& r : rows) EXPECT_EQ(relative_path(r.from, r.to), r.want) << r.from << " -> " << r.to;
}

// The hash goes in before the last extension only, so a.b.ts with x becomes a.b-x.ts; a name
// without an extension gets it at the end.
TEST(HashedFileName, Rows) {
  EXPECT_EQ(hashed_file_name("/out/lib.zek", "h7"), "/out/lib-h7.zek");
  EXPECT_EQ(hashed_file_name("/out/lib", "h7"), "/out/lib-h7");
  EXPECT_EQ(hashed_file_name("/out/a.b.ts", "x"), "/out/a.b-x.ts");
}

// Lookup ignores how a path is spelled: doubled slashes and "." drop out, and in /p/x/../lib the
// ".." cancels x, which leaves /p/lib.
TEST(RenamedFileTable, ComparesByComponents) {
  RenamedFileTable t;
  t.insert("/p/lib/index.ts", "/p/lib/index-abc.ts");
  // A lookup gives a pointer to the new path, or null when no entry matches.
  ASSERT_NE(t.find("/p//lib/./index.ts"), nullptr);
  EXPECT_EQ(*t.find("/p/x/../lib/index.ts"), "/p/lib/index-abc.ts");
  EXPECT_EQ(t.find("/p/lib/other.ts"), nullptr);
}

// Answers by the specifier alone and ignores the importing file. Its answers cover the outcomes
// the fold must handle: a real file, a name that is no path, and a failure.
class FakeResolver final : public loader::ModuleResolver {
 public:
  // Mutable because resolve is const; the count lets a test prove that the resolver was not asked.
  mutable int calls = 0;
  std::expected<SourceName, ErrorChain> resolve(const SourceName&, std::string_view spec) const override {
    ++calls;
    if (spec == "./lib" || spec == "../p/lib/index") return SourceName::real("/p/lib/index.ts");
    if (spec == "./same") return SourceName::real("/p/src/same.ts");
    if (spec == "virtual") return SourceName::custom("virtual:lib");
    // A failed resolution must leave the import as written and not end the fold, as the row for
    // 'missing' shows.
    return std::unexpected(ErrorChain::message("cannot resolve"));
  }
};

const pass_test::Road kRoad{.loose = true};

// The base is the importing file, and new specifiers are relative to its directory. With
// /p/src/main.ts, /p/lib/index-abc.ts becomes ../lib/index-abc.ts, and /p/src/same-9.ts gets a
// leading "./" so that it still reads as a relative path.
void expect_fold(std::string_view src, std::string_view want, const RenamedFileTable& table,
                 const FakeResolver& resolver, std::string_view label,
                 SourceName base = SourceName::real("/p/src/main.ts")) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  ast::Module m = pass_test::parse_module(src, kRoad);
  fold_renamed_imports(m, base, table, resolver);
  pass_test::expect_module(m, want, kRoad, label, src);
}

TEST(FoldRenamedImports, Rows) {
  // The keys are the resolver's answers, not the specifiers in the source: './lib' is found
  // through /p/lib/index.ts.
  RenamedFileTable table;
  table.insert("/p/lib/index.ts", "/p/lib/index-abc.ts");
  table.insert("/p/src/same.ts", "/p/src/same-9.ts");
  FakeResolver resolver;
  const pass_test::Row rows[] = {
      {"sibling directory", "import a from './lib';", "import a from '../lib/index-abc.ts';"},
      {"same directory", "import s from './same';", "import s from './same-9.ts';"},
      {"type-only import", "import type { T } from './lib';", "import type { T } from '../lib/index-abc.ts';"},
      {"unresolved import stays", "import c from 'missing';", "import c from 'missing';"},
      {"a name that is no path stays", "import v from 'virtual';", "import v from 'virtual';"},
      {"re-exports keep their text", "export * from './lib'; export { a } from './lib';",
       "export * from './lib'; export { a } from './lib';"},
  };
  for (const auto& r : rows) expect_fold(r.src, r.want, table, resolver, r.name);
  // A custom base name has no directory to start from, so the import keeps its text although the
  // table holds its target.
  expect_fold("import a from './lib';", "import a from './lib';", table, resolver, "an entry that is no file",
              SourceName::custom("virtual:entry"));
}

// The resolver could answer both specifiers here, so unchanged text alone would not show that
// resolution was skipped; the call count does.
TEST(FoldRenamedImports, NothingRenamedNothingResolved) {
  FakeResolver resolver;
  expect_fold("import a from './lib'; import v from 'virtual';", "import a from './lib'; import v from 'virtual';",
              RenamedFileTable(), resolver, "empty table");
  EXPECT_EQ(resolver.calls, 0);
}

}  // namespace
}  // namespace zek::bundler
