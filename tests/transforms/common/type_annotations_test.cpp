/*
 * Checks the pass that reduces TypeScript annotations to types the output languages can write.
 * Literal types widen to their base type, unions collapse to one type or any, and object types
 * become a named JSON object type. Two row tables differ only in how the result is compared, as
 * text or through the harness default. A further test runs very deep types on a small stack, where
 * the walk may give up but must not overflow.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "../../support/run_on_stack.h"
#include "pass_test_support.h"
#include "transforms/common/type_annotations.h"

namespace zek::transforms {
namespace transforms_common_type_annotations_test {

using pass_test::Row;

// The second argument is the type name written in place of object type literals.
const pass_test::Pass kPass([](ast::Module& m) { rewrite_type_annotations(m.body, "ZEKJSONObject"); });

// Optional types (string?) are no TypeScript: those rows are compared as printed.
const Row kPrintedRows[] = {
    {"literal types become their base types",
     "let a: \"x\" = \"x\";\nlet b: 1;\nlet c: true;\nlet d: `a${string}`;\nlet e: 1n;\n",
     "let a: string = \"x\";\nlet b: number;\nlet c: boolean;\nlet d: string;\nlet e: 1n;\n"},
    {"a union of one type is that type", "let a: \"a\" | \"b\";\nlet b: (1 | 2)[];\nlet c: Foo | Foo;\n",
     "let a: string;\nlet b: (number)[];\nlet c: Foo;\n"},
    {"null and undefined members make it optional",
     "let a: \"a\" | \"b\" | null;\nlet b: string | number | undefined;\n", "let a: string?;\nlet b: any?;\n"},
};

// Union members are reduced first and compared afterwards: "a" | "b" becomes string twice and so
// string, while string | number leaves two different types and gives any. A call signature without
// a return type returns any. The rewrite reaches annotations wherever they stand, including type
// arguments, casts, arrow functions and type parameter defaults.
const Row kRows[] = {
    {"a union of different types is any", "let a: string | number;\nlet b: Foo | Bar<number>;",
     "let a: any;\nlet b: any;"},
    {"object type literals are JSON objects", "let a: { x: number };\nlet b: Array<{ y: \"a\" | \"b\" }>;",
     "let a: ZEKJSONObject;\nlet b: Array<ZEKJSONObject>;"},
    // One call signature alone is a function type; beside other members or generic, an object.
    {"an object type of one call signature is its function type",
     "let a: { (x: number): string };\nlet b: { (x: number) };\nlet c: { (x: number): string; k: number };\nlet d: { <T>(x: T): T };",
     "let a: ((x: number) => string);\nlet b: ((x: number) => any);\nlet c: ZEKJSONObject;\nlet d: ZEKJSONObject;"},
    {"functions, parameters and type parameters",
     "function f<T extends \"a\" = \"a\">(p: \"a\" | \"b\", q?: 1 | 2): true {}",
     "function f<T extends string = string>(p: string, q?: number): boolean {}"},
    {"types reached from expressions", "const v = g<\"a\" | \"b\">(x as 1, (y: \"k\"): \"k\" => y, new K<true>());",
     "const v = g<string>(x as number, (y: string): string => y, new K<boolean>());"},
    {"aliases, interfaces and classes", "type T = \"a\" | \"b\";\ninterface I { k: 1 | 2 }\nclass C { p: \"on\" | \"off\" }",
     "type T = string;\ninterface I { k: number }\nclass C { p: string }"},
    {"other types stay", "let a: string;\nlet b: [number, string];\nlet d: null;",
     "let a: string;\nlet b: [number, string];\nlet d: null;"},
};

TEST(TypeAnnRewriter, GivesTypesTheTargetsCanWrite) {
  pass_test::expect_rows(kPrintedRows, {kPass}, {.want = pass_test::Want::Text});
  pass_test::expect_rows(kRows, {kPass});
}

// Types nested as deep as the parser allows are rewritten, or stop with the walk's clear
// message, on a worker-sized stack.
TEST(TypeAnnRewriter, DeepTypesOnAWorkerStack) {
  for (int depth : {900, 1900}) {
    std::string src = "let a: ";
    // Builds depth nested arrays around a union; a depth of 2 would give Array<Array<"a" | "b">>.
    for (int i = 0; i < depth; ++i) src += "Array<";
    src += "\"a\" | \"b\"";
    for (int i = 0; i < depth; ++i) src += ">";
    src += ";";
    pass_test::HygieneHolder h;
    auto m = pass_test::parse(src);
    // Starts as true so that a callback that did not run shows up as a failure at depth 900.
    bool too_deep = true;
    // Only the rewrite runs on the 2 MiB stack (2 << 20 bytes); parsing and printing stay on the
    // test's own stack.
    zek::testing::run_on_stack(size_t(2) << 20, [&] {
      rewrite_type_annotations(m.body, "ZEKJSONObject");
      too_deep = visit::take_walk_too_deep();
    });
    // The tree is printed only if the walk reached the end; after an early stop the message stands
    // in for it.
    const std::string result = too_deep ? "too deeply nested" : pass_test::print(m, true);
    // Finding Array<string> proves that the innermost union was rewritten. Depth 900 has to get
    // that far, whereas at 1900 stopping with the message is accepted too.
    if (depth == 900) EXPECT_NE(result.find("Array<string>"), std::string::npos) << depth;
    else EXPECT_TRUE(result == "too deeply nested" || result.find("Array<string>") != std::string::npos) << depth;
  }
}

TEST(TypeAnnRewriter, Deterministic) {
  pass_test::expect_deterministic("let a: \"a\" | \"b\" | null;\nfunction f(p: { x: 1 | 2 }): string | number {}\n",
                                  [](ast::Module& m) { rewrite_type_annotations(m.body, "ZEKJSONObject"); },
                                  "determinism");
}

}  // namespace
}  // namespace zek::transforms
