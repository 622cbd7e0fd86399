/*
 * Checks two steps on modules that import script files. The path rewriter takes a root, a module
 * path and a target path, and adjusts import declarations so that they fit the place of the
 * target. The import passes then give arrow functions block bodies and add types to parameters
 * with literal defaults. The path helpers are tested on their own as well.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/ets_imports.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// Only import declarations with a script extension change; style sheets, packages, re-exports and
// dynamic imports stay. For root "/root", module "src/pages/p.zek" and target "out/pages/p.zek",
// "../util/a.ets" means /root/src/util/a.ets, and two steps up from out/pages give
// "../../root/src/util/a.ets". A target ending in zeksdk/index.zek gets one more step up, while
// index.zekx does not.
TEST(EtsImportPathRewriter, RewritesScriptImports) {
  HygieneHolder h;
  struct Case {
    const char* root;
    const char* module;
    const char* target;
    const char* src;
    const char* want;
  } cases[] = {
      {"", "m.zek", "m.zek", "import a from './util/a.ets';", "import a from './util/a.ets';"},
      {"", "m.zek", "m.zek", "import b from '../b.ts';", "import b from '../b.ts';"},
      {"", "m/zeksdk/index.zek", "m/zeksdk/index.zek", "import u from './util.ets';",
       "import u from '../util.ets';"},
      {"", "zeksdk/index.zek", "zeksdk/index.zek", "import u from './u.js';", "import u from '../u.js';"},
      {"", "m/zeksdk/index.zek", "m/zeksdk/index.zekx", "import u from './util.ets';",
       "import u from './util.ets';"},
      {"", "m.zek", "m.zek", "import a from 'a/b.ets';", "import a from './a/b.ets';"},
      {"", "m.zek", "m.zek", "import s from './style.css'; import p from 'pkg';",
       "import s from './style.css'; import p from 'pkg';"},
      // The destination is the from-directory itself.
      {"", "d/m.zek", "d/x.ts/t.zek", "import a from './x.ts';", "import a from './';"},
      // The from-directory climbs above where the relative paths start.
      {"", "m.zek", "../t.zek", "import a from './a.ets';", "import a from './';"},
      {"/root", "src/pages/p.zek", "out/pages/p.zek", "import a from '../util/a.ets';",
       "import a from '../../root/src/util/a.ets';"},
      {"/root", "/src/p.zek", "/root/out/p.zek", "import a from './a.ets';", "import a from '../src/a.ets';"},
      // Missing paths are taken as the root: the import stays relative, nothing fails.
      {"", "", "", "import a from './a.ets';", "import a from './a.ets';"},
      {"", "m.zek", "m.zek", "export { a } from './a.ets'; import('./b.ets');",
       "export { a } from './a.ets'; import('./b.ets');"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // The three paths are constructor arguments, so each row needs its own rewriter.
    EtsImportPathRewriter pass(c.root, c.module, c.target);
    pass.run(m.body);
    // The label includes the target because some rows share a source and differ only in their
    // paths.
    expect_module(m, c.want, std::string(c.target) + " " + c.src);
  }
}

// Trailing "." parts are dropped before the last name is removed, so "a/b/./." has the parent "a".
// Joining leaves a single slash between the parts, and an empty left side adds none.
TEST(EtsImportPathRewriter, PathSteps) {
  EXPECT_EQ(ets_path_parent("a/b/c.ets"), "a/b");
  EXPECT_EQ(ets_path_parent("c.ets"), "");
  EXPECT_EQ(ets_path_parent("a/b/./."), "a");
  EXPECT_EQ(ets_path_parent(""), "");
  EXPECT_EQ(ets_path_join("a", "/b"), "a/b");
  EXPECT_EQ(ets_path_join("a/", "b"), "a/b");
  EXPECT_EQ(ets_path_join("", "b"), "b");
}

// A nested arrow gets its own block and return. Types are added for string, number and boolean
// defaults on parameters without an annotation; defaults inside an array pattern stay untyped.
TEST(EtsImportPasses, BlockBodiesAndLiteralTypes) {
  HygieneHolder h;
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      {"const f = () => 1;", "const f = () => { return 1; };"},
      {"const f = (a) => (b) => a + b;", "const f = (a) => { return (b) => { return a + b; }; };"},
      {"const f = () => { g(); };", "const f = () => { g(); };"},
      {"function f(a = 'x', b = 2, c = true, e: string = 'y') {}",
       "function f(a: string = 'x', b: number = 2, c: boolean = true, e: string = 'y') {}"},
      {"const [d = null, g = h, k = 1n] = arr;", "const [d = null, g = h, k = 1n] = arr;"},
      {"const f = (a = 1) => a;", "const f = (a: number = 1) => { return a; };"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    run_ets_import_passes(m.body);
    expect_module(m, c.want, c.src);
  }
}

TEST(EtsImportPasses, Deterministic) {
  expect_deterministic("import a from './a.ets'; const f = (x = 1) => () => x;",
                       [](ast::Module& m) {
                         EtsImportPathRewriter("", "p/zeksdk/index.zek", "p/zeksdk/index.zek").run(m.body);
                         run_ets_import_passes(m.body);
                       },
                       "ets imports");
}

}  // namespace
}  // namespace zek::transforms
