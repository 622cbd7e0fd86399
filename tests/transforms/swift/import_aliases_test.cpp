/*
 * Checks the pass that gives each renaming import a local alias built from the module's name, such
 * as `const req = KivMod.request`. Most aliases are constants; a local name that starts with Kiv
 * and ends in Options, Success, Complete or Fail becomes a type alias.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/import_aliases.h"

namespace zek::swift {
namespace transforms_swift_import_aliases_test {

// Aliases are collected from every import, in source order, and placed together after the leading
// imports. In the row with sources M, N and M, the third import is dropped as a repeat, yet its
// alias `const z = M.c` still follows those of x and y. An import that comes after a statement
// stays there, while its alias moves up with the others.
const pass_test::Row kRows[] = {
    {"a renaming import becomes a constant after the imports",
     "import { request as req } from \"KivMod\";\nreq();",
     "import { request as req } from \"KivMod\";\nconst req = KivMod.request;\nreq();\n"},
    {"option and callback names become type aliases; a repeated source is dropped",
     "import { Pay as KivPayOptions } from \"KivMod\";\nimport { Cb as KivPayFail } from \"KivMod\";\nf();",
     "import { Pay as KivPayOptions } from \"KivMod\";\ntype KivPayOptions = KivMod.Pay;\ntype KivPayFail = KivMod.Cb;\nf();\n"},
    {"Success and Complete, and Options without the Kiv prefix",
     "import { A as KivASuccess, B as KivBComplete, C as PayOptions } from \"M\";",
     "import { A as KivASuccess, B as KivBComplete, C as PayOptions } from \"M\";\n"
     "type KivASuccess = M.A;\ntype KivBComplete = M.B;\nconst PayOptions = M.C;\n"},
    {"other specifiers give nothing",
     "import { a } from \"M\";\nimport x from \"N\";\nimport * as ns from \"O\";\nimport { \"s\" as t } from \"P\";\nf();",
     "import { a } from \"M\";\nimport x from \"N\";\nimport * as ns from \"O\";\nimport { \"s\" as t } from \"P\";\nf();\n"},
    {"the first import of each source stays, the aliases of all follow the imports",
     "import { a as x } from \"M\";\nimport { b as y } from \"N\";\nimport { c as z } from \"M\";\ng();",
     "import { a as x } from \"M\";\nimport { b as y } from \"N\";\nconst x = M.a;\nconst y = N.b;\nconst z = M.c;\ng();\n"},
    {"a module of imports only gets its aliases at the end", "import { a as b } from \"M\";",
     "import { a as b } from \"M\";\nconst b = M.a;\n"},
    {"aliases go after the leading imports, before a later one",
     "import { a as b } from \"M\";\nf();\nimport { c as d } from \"N\";",
     "import { a as b } from \"M\";\nconst b = M.a;\nconst d = N.c;\nf();\nimport { c as d } from \"N\";\n"},
    {"a module without imports is unchanged", "f();", "f();\n"},
};

TEST(SwiftImportAliasRewriter, RenamingImportsBecomeAliases) {
  // Printed text is compared, so the order of imports and aliases is part of what is checked.
  pass_test::expect_rows(kRows, {rewrite_import_aliases}, {.loose = true, .want = pass_test::Want::Text});
}

}  // namespace
}  // namespace zek::swift
