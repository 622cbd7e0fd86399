/*
 * Tests the pass that appends imports for names a module uses but does not declare at top level.
 * Each row pairs a table of sources and name paths with a module; auto_import edits the body and
 * the result is compared with the expected source. Separate tests cover the abort on an empty path
 * and repeatable output.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/auto_imports.h"

namespace zek::transforms {
namespace transforms_common_auto_imports_test {

using namespace zek::pass_test;

// Builds the pass's table from nested braces: {"S", {{"a", "b"}}} gives source S one path, a then
// b. The last name of a path is the one looked for in the module, so this path yields import { a
// as b } from 'S'. A source listed twice would add to the same list.
AutoImportTable table(std::initializer_list<std::pair<const char*, std::vector<std::vector<const char*>>>> rows) {
  AutoImportTable t;
  for (const auto& [src, paths] : rows) {
    auto& list = t[Atom(src)];
    for (const auto& p : paths) {
      NamePath path;
      for (auto n : p) path.emplace_back(n);
      list.push_back(std::move(path));
    }
  }
  return t;
}

struct Case {
  const char* name;
  AutoImportTable table;
  const char* src;
  const char* want;
};

TEST(AutoImport, AddsImportsForUsedNames) {
  HygieneHolder h;
  // Use is judged by text, so member names, object keys and type references count, and a parameter
  // n does not stop the import while a top-level n does. Within one source the first path for a
  // name wins, but two sources each import it. Imports follow first use: d; c; a; puts T before S,
  // and c before a.
  const Case cases[] = {
      {"empty table", {}, "n();", "n();"},
      {"one use", table({{"S", {{"n"}}}}), "n(); n; n;", "n(); n; n; import { n } from 'S';"},
      {"aliased path", table({{"S", {{"a", "b"}}}}), "b();", "b(); import { a as b } from 'S';"},
      {"aliased path, original used", table({{"S", {{"a", "b"}}}}), "a();", "a();"},
      {"long path imports last", table({{"S", {{"x", "y", "z"}}}}), "z;", "z; import { z } from 'S';"},
      {"declared class", table({{"S", {{"n"}}}}), "class n {} n;", "class n {} n;"},
      {"declared function", table({{"S", {{"n"}}}}), "function n() {} n();", "function n() {} n();"},
      {"declared interface", table({{"S", {{"n"}}}}), "interface n {} let x: n;", "interface n {} let x: n;"},
      {"declared alias", table({{"S", {{"n"}}}}), "type n = 1; let x: n;", "type n = 1; let x: n;"},
      {"declared var", table({{"S", {{"n"}}}}), "let n = 1; n;", "let n = 1; n;"},
      // Exported, enum, namespace and destructured top-level names are declarations too.
      {"exported class", table({{"S", {{"n"}}}}), "export class n {} n;", "export class n {} n;"},
      {"exported var", table({{"S", {{"n"}}}}), "export const n = 1; n;", "export const n = 1; n;"},
      {"default class", table({{"S", {{"n"}}}}), "export default class n {} n;", "export default class n {} n;"},
      {"enum", table({{"S", {{"n"}}}}), "enum n { A } n.A;", "enum n { A } n.A;"},
      {"destructured", table({{"S", {{"n"}}}}), "const { n } = o; n;", "const { n } = o; n;"},
      {"local declarations do not count", table({{"S", {{"n"}}}}), "function f(n) { let n2 = n; }",
       "function f(n) { let n2 = n; } import { n } from 'S';"},
      {"member name counts", table({{"S", {{"n"}}}}), "o.n;", "o.n; import { n } from 'S';"},
      {"object key counts", table({{"S", {{"n"}}}}), "({ n: 1 });", "({ n: 1 }); import { n } from 'S';"},
      {"type reference counts", table({{"S", {{"T"}}}}), "let x: T;", "let x: T; import { T } from 'S';"},
      {"already imported", table({{"S", {{"n"}}}}), "import { n } from 'o'; n;", "import { n } from 'o'; n;"},
      {"imported under another name", table({{"S", {{"n"}}}}), "import { n as m } from 'o'; m;",
       "import { n as m } from 'o'; m; import { n } from 'S';"},
      {"two sources", table({{"S", {{"n"}}}, {"T", {{"n"}}}}), "n;",
       "n; import { n } from 'S'; import { n } from 'T';"},
      {"same last name twice", table({{"S", {{"a", "n"}, {"n"}}}}), "n;", "n; import { a as n } from 'S';"},
      {"order of first use", table({{"S", {{"a"}, {"b"}, {"c"}}}, {"T", {{"d"}}}}), "d; c; a; c;",
       "d; c; a; c; import { d } from 'T'; import { c, a } from 'S';"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    auto_import(c.table, m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(AutoImport, EmptyPathAborts) {
  HygieneHolder h;
  // The innermost braces make one path without names, which has no last name to look for.
  auto t = table({{"S", {{}}}});
  auto m = parse("n;");
  expect_abort([&] { auto_import(t, m.body); }, "auto-import table holds an empty name path", "empty path");
}

// The uses come in another order than the table lists them, and a is offered by two sources, so an
// unstable order of sources or names could show up in the output.
TEST(AutoImport, Deterministic) {
  auto t = table({{"S", {{"a"}, {"b"}, {"c"}}}, {"T", {{"d"}, {"x", "e"}}}, {"U", {{"a"}}}});
  expect_deterministic("e; b; d; a; function f(c) { return c; }", [&](ast::Module& m) { auto_import(t, m.body); },
                       "auto import");
}

}  // namespace
}  // namespace zek::transforms
