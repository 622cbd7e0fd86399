/*
 * Checks how import and export sources are turned into paths relative to the importing module. An
 * alias is replaced first, then a source under `@/` is resolved against the project root and
 * rewritten from the module's own directory. For Swift, imports of bare module names are also
 * thinned. Sources that leave the root come back as errors and keep their text, and the alias
 * lookup is tested on its own as well.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/import_paths.h"

namespace zek::transforms {
namespace transforms_common_import_paths_test {

using namespace zek::ast;
using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* module;  // the importing module's path; the root is /p/src
  const char* src;
  const char* want;
  // Rows that leave this out run for Kotlin, so a row names a target where the result depends on
  // it.
  TargetLanguage target = TargetLanguage::Kotlin;
};

ImportPathContext context(const char* module, TargetLanguage target) {
  ImportPathContext ctx{"/p/src", module, {}, target};
  // The keys overlap on purpose: @ui and @ui/button both match `@ui/button/x`, which tests the
  // choice between them. The ~lib entry leads to another `@/` path, so `~lib/a` becomes `@/lib/a`
  // and, seen from pages/home.kvue, `../lib/a`.
  for (auto [k, v] : {std::pair{"~lib", "@/lib"}, {"@ui", "./vendor/ui"}, {"@ui/button", "@/widgets/button"},
                      {"exact", "@/exact/index"}, {"pkg", "other-pkg"}})
    ctx.aliases[Atom(k)] = Atom(v);
  return ctx;
}

const Case kCases[] = {
    {"root-relative from a subdirectory", "/p/src/pages/home.kvue", "import { a } from '@/utils/net';",
     "import { a } from '../utils/net';"},
    {"root-relative from the root", "/p/src/main.kvue", "import { a } from '@/utils/net';",
     "import { a } from './utils/net';"},
    {"same directory gets ./", "/p/src/pages/home.kvue", "import '@/pages/other';", "import './other';"},
    {"alias to a root-relative path", "/p/src/pages/home.kvue", "import x from '~lib/a';",
     "import x from '../lib/a';"},
    {"exact key", "/p/src/main.kvue", "export * from 'exact';", "export * from './exact/index';"},
    {"bare alias target", "/p/src/main.kvue", "export { a } from 'pkg/sub';", "export { a } from 'other-pkg/sub';"},
    // Both "@ui" and "@ui/button" begin the source: the longer key wins.
    {"longest key wins", "/p/src/main.kvue", "import b from '@ui/button/x';",
     "import b from './widgets/button/x';"},
    {"shorter key alone", "/p/src/main.kvue", "import b from '@ui/card';", "import b from './vendor/ui/card';"},
    {"scoped package untouched", "/p/src/main.kvue", "import a from '@scope/pkg'; import b from '@';",
     "import a from '@scope/pkg'; import b from '@';"},
    {"relative untouched", "/p/src/main.kvue", "import a from './a'; export { b } from '../b'; export { c };",
     "import a from './a'; export { b } from '../b'; export { c };"},
    // Swift keeps only renamed bindings of bare module names.
    {"swift thinning", "/p/src/main.kvue", "import a, { b as c, d } from 'Foundation';",
     "import { b as c } from 'Foundation';", TargetLanguage::Swift},
    {"swift thinning to a side effect", "/p/src/main.kvue", "import { d } from 'Foundation';",
     "import 'Foundation';", TargetLanguage::Swift},
    {"swift paths and dotted names kept", "/p/src/main.kvue",
     "import { d } from './Foundation'; import { e } from 'a.b'; import * as n from 'UIKit';",
     "import { d } from './Foundation'; import { e } from 'a.b'; import 'UIKit';", TargetLanguage::Swift},
    // A namespace or default name the module reads stays, for the Swift chain to refuse.
    {"swift keeps the names it cannot bind that are read", "/p/src/main.kvue",
     "import a, { d } from 'Foundation'; import * as n from 'UIKit'; import * as k from 'K'; f(a, n.x);",
     "import a from 'Foundation'; import * as n from 'UIKit'; import 'K'; f(a, n.x);", TargetLanguage::Swift},
    {"other targets keep all", "/p/src/main.kvue", "import { d } from 'Foundation';",
     "import { d } from 'Foundation';", TargetLanguage::ArkTS},
};

// In the Swift rows a name that is not renamed is dropped from a bare import, and an import left
// with no names becomes a side-effect import. Default and namespace names stay if the module reads
// them. A source with a dot or a path in it is not thinned.
TEST(ImportPathResolver, RewritesSources) {
  HygieneHolder h;
  for (const auto& c : kCases) {
    auto m = parse(c.src);
    auto errors = resolve_import_paths(m.body, context(c.module, c.target));
    EXPECT_TRUE(errors.empty()) << c.name;
    expect_module(m, c.want, c.name);
  }
}

TEST(ImportPathResolver, RawTextDropped) {
  HygieneHolder h;
  auto m = parse("import a from \"@/a\";");
  resolve_import_paths(m.body, context("/p/src/x/y.ts", TargetLanguage::Kotlin));
  const auto& imp = m.body[0].as<ModuleDecl>().as<ImportDecl>();
  EXPECT_EQ(imp.src->value.str(), "../a");
  // The raw text still holds the source as it was written, `"@/a"`, and would contradict the new
  // value if it were kept.
  EXPECT_FALSE(imp.src->raw);
}

// A source that leads outside the project root is an error, and stays as written.
TEST(ImportPathResolver, EscapesAreErrors) {
  HygieneHolder h;
  struct Escape {
    const char* module;
    const char* src;
    const char* message;
  } cases[] = {
      {"/p/src/main.kvue", "import a from '@/../secret';",
       "import source \"@/../secret\" leads outside the project root"},
      {"/p/src/main.kvue", "export * from '@//etc/passwd';",
       "import source \"@//etc/passwd\" leads outside the project root"},
      {"/p/src/main.kvue", "import a from '@/x/../../src2/a';",
       "import source \"@/x/../../src2/a\" leads outside the project root"},
      {"/p/src/a/b.kvue", "import a from '~up/x';", "import source \"~up/x\" leads outside the project root"},
      {"/p/src/a/b.kvue", "export { a } from '~abs';", "import source \"~abs\" leads outside the project root"},
      {"/p/src/main.kvue", "import a from '~lib/../../b';",
       "import source \"~lib/../../b\" leads outside the project root"},
  };
  // The src2 row guards against comparing paths as plain text: `/p/src/x/../../src2/a` comes to
  // /p/src2/a, which begins with the letters of /p/src and yet lies outside it. The ~lib row shows
  // that the check follows alias replacement, while the message quotes the source as written.
  for (const auto& c : cases) {
    auto m = parse(c.src);
    ImportPathContext ctx = context(c.module, TargetLanguage::Kotlin);
    // Three steps up is more than a module in /p/src/a can climb and still be inside /p/src. The
    // next alias tests an absolute target, reached through an exact key.
    ctx.aliases[Atom("~up")] = Atom("../../..");
    ctx.aliases[Atom("~abs")] = Atom("/etc/hosts");
    auto errors = resolve_import_paths(m.body, ctx);
    // Stops the test if no error came back, since the checks below read errors[0].
    ASSERT_EQ(errors.size(), 1u) << c.src;
    EXPECT_EQ(errors[0].message, c.message);
    EXPECT_NE(errors[0].span, SourceSpan()) << c.src;
    // The source serves as its own want here: a refused import must not be left half rewritten
    // with its alias replaced.
    expect_module(m, c.src, c.src);
  }
  // Climbing inside the root is fine.
  auto m = parse("import a from '@/x/../y';");
  // The climb cancels out, as `x/..` leads back to the root, so what is left is y next to
  // main.kvue.
  EXPECT_TRUE(resolve_import_paths(m.body, context("/p/src/main.kvue", TargetLanguage::Kotlin)).empty());
  expect_module(m, "import a from './y';", "climb inside");
}

// Keys match as plain prefixes, not as whole path segments, and the rest of the source is appended
// to the target. For abz the keys a and ab both match; the longer one wins and gives AB plus z.
// For abc/de the key abc/d wins and leaves just e.
TEST(ImportPathResolver, AliasLookup) {
  ImportAliasTable t;
  // An empty table gives an empty result, not the source itself, so a caller can tell that no
  // alias applied.
  EXPECT_FALSE(resolve_import_alias(t, "a"));
  t[Atom("a")] = Atom("A");
  t[Atom("ab")] = Atom("AB");
  t[Atom("abc/d")] = Atom("X");
  EXPECT_EQ(*resolve_import_alias(t, "a"), "A");
  EXPECT_EQ(*resolve_import_alias(t, "abz"), "ABz");
  EXPECT_EQ(*resolve_import_alias(t, "abc/de"), "Xe");
  EXPECT_EQ(*resolve_import_alias(t, "ax"), "Ax");
  EXPECT_FALSE(resolve_import_alias(t, "b"));
}

}  // namespace transforms_common_import_paths_test
}  // namespace zek::transforms

namespace zek::transforms {
namespace transforms_common_import_paths_test {

TEST(ImportPathResolver, Deterministic) {
  pass_test::expect_deterministic("import a from '@/x/a'; export * from '~lib/b'; import { c, d as e } from 'Foundation';",
                                  [](ast::Module& m) {
                                    // The context is built inside the pass, so repeated runs start
                                    // from the same aliases and share no state.
                                    ImportPathContext ctx{"/p/src", "/p/src/pages/home.kvue", {}, ast::TargetLanguage::Swift};
                                    ctx.aliases[Atom("~lib")] = Atom("@/lib");
                                    resolve_import_paths(m.body, ctx);
                                  },
                                  "import paths");
}

}  // namespace transforms_common_import_paths_test
}  // namespace zek::transforms
