/*
 * Checks that imports are moved to the front of a module and sorted by a text key, while the other
 * items follow in their old order. The first test runs sort_module_items and compares whole
 * modules; the second looks at the keys directly, which explains the order the first one expects.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/import_sort.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

TEST(SortModuleItems, ImportsFirstInKeyOrder) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"specifiers lead the key", "import { c } from 'a'; import { b } from 'x';",
       "import { b } from 'x'; import { c } from 'a';"},
      {"default named by its source", "import { a } from 'z'; import Button from 'android.widget.Button';",
       "import Button from 'android.widget.Button'; import { a } from 'z';"},
      {"side effect import", "import { a } from 'z'; import 'y';", "import 'y'; import { a } from 'z';"},
      {"equal keys keep their order, imports move before code",
       "f(); import { a } from 'm'; g(); import { a } from 'm'; export const x = 1;",
       "import { a } from 'm'; import { a } from 'm'; f(); g(); export const x = 1;"},
      {"renamed and namespace", "import * as ns from 'n'; import { q as p } from 'q'; import d, { e } from 'd';",
       "import * as ns from 'n'; import d, { e } from 'd'; import { q as p } from 'q';"},
      {"no imports", "f(); g();", "f(); g();"},
      {"single import moves first", "f(); import 'x';", "import 'x'; f();"},
      {"imports first and in order stay", "import { b } from 'x'; import { b } from 'x'; import { c } from 'a'; f();",
       "import { b } from 'x'; import { b } from 'x'; import { c } from 'a'; f();"},
      {"imports first out of order", "import { c } from 'a'; import { b } from 'x'; f();",
       "import { b } from 'x'; import { c } from 'a'; f();"},
      {"imports in order, one after code", "import { b } from 'x'; f(); import { c } from 'a';",
       "import { b } from 'x'; import { c } from 'a'; f();"},
  };
  // The sort has to be stable: imports with equal keys keep their order, and so do f() and g()
  // once the imports between them have moved away. Sorting goes by names before sources, so b from
  // 'x' comes ahead of c from 'a'.
  for (const auto& c : cases) {
    auto m = parse(c.src);
    sort_module_items(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(SortModuleItems, Keys) {
  HygieneHolder h;
  auto m = parse("import d, { a, b as c } from 'm'; import Button from 'x.Button'; import * as n from 'k';");
  // These follow source order, as nothing is sorted here. A default import whose name is the last
  // part of its source leaves the name out, so its key starts with a space. A space sorts before
  // `*`, and `*` before letters, which puts such imports ahead of namespace imports and those
  // ahead of named ones.
  const char* want[] = {"d, a, b as c from 'm';", " from 'x.Button';", "* as n from 'k';"};
  for (size_t i = 0; i < 3; ++i)
    EXPECT_EQ(import_order_key(m.body[i].as<ast::ModuleDecl>().as<ast::ImportDecl>()), want[i]);
}

}  // namespace
}  // namespace zek::transforms
