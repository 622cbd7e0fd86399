// Module-item lowering: only header imports stay, exports become plain declarations or
// statements, re-exports go.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/module_items.h"

namespace zek::cpp {
namespace transforms_cpp_module_items_test {

// Forms that the pass leaves in place are printed as they stand, so some expected strings, such as
// `import fs = require("fs")`, are not C++.
constexpr pass_test::Road kCpp{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};

// An import counts as a header when its path ends in exactly `.h`: `'a.H'` and `'a.hpp'` go, while
// a bare `'.h'` stays. Imported names are not printed, so `{ f }` leaves just the include. Items
// keep their places, so an include may follow a statement.
const pass_test::Row kRows[] = {
    {"header imports stay", "import 'native.h'; import { f } from 'lib/util.h'; import '.h';",
     "#include \"native.h\"\n#include \"lib/util.h\"\n#include \".h\"\n"},
    {"other imports go", "import { g } from './util'; import type { T } from './types'; import 'a.H'; import 'a.hpp';",
     ""},
    {"exported declarations", "export class A {} export const x = 1; export function f() {}",
     "class A {\n}\nconst auto x = 1;\nauto f() {}\n"},
    {"exported type forms", "export interface I {} export type T = string; export enum E { A }",
     "interface I {\n}\ntype T = std::string;\nenum class E {\n    A\n};\n"},
    {"default expression", "export default foo();", "foo();\n"},
    {"default declaration stays", "export default class B {}", "export default class B {\n}\n"},
    {"re-exports go", "export { a as b }; export { c } from './d'; export * from './e'; export * as n from './f';", ""},
    {"import-equals and export assignment stay", "import fs = require('fs'); export = fs;",
     "import fs = require(\"fs\")\nexport = fs\n"},
    {"order kept", "let a = 1; import 'x.h'; export let b = 2; import 'y'; a;",
     "auto a = 1;\n#include \"x.h\"\nauto b = 2;\na;\n"},
    {"empty module", "", ""},
};

// The pass takes the module itself, so it is listed without a lambda.
TEST(LowerCppModuleItems, Rows) { pass_test::expect_rows(kRows, {lower_cpp_module_items}, kCpp); }

// The default-exported expression becomes a statement without a source position.
TEST(LowerCppModuleItems, DefaultExpressionHasNoPosition) {
  // This test calls the parser and the pass directly, so it opens the hygiene scope around both
  // itself.
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("export default foo();");
    lower_cpp_module_items(m);
    // The size is asserted, not just expected, because the next line indexes the first item.
    ASSERT_EQ(m.body.size(), 1u);
    // A default-built span stands for no position. Printed text would not show it, so the tree is
    // checked.
    EXPECT_EQ(m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().span, SourceSpan());
  });
}

}  // namespace
}  // namespace zek::cpp
