#include <gtest/gtest.h>

#include "../../support/run_on_stack.h"
#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/common/type_annotations.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

TEST(TypeAnnRewriter, GivesTypesTheTargetsCanWrite) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"literal types become their base types",
       "let a: \"x\" = \"x\";\nlet b: 1;\nlet c: true;\nlet d: `a${string}`;\nlet e: 1n;\n",
       "let a: string = \"x\";\nlet b: number;\nlet c: boolean;\nlet d: string;\nlet e: 1n;\n"},
      {"a union of one type is that type", "let a: \"a\" | \"b\";\nlet b: (1 | 2)[];\nlet c: Foo | Foo;\n",
       "let a: string;\nlet b: (number)[];\nlet c: Foo;\n"},
      {"null and undefined members make it optional",
       "let a: \"a\" | \"b\" | null;\nlet b: string | number | undefined;\n",
       "let a: string?;\nlet b: any?;\n"},
      {"a union of different types is any", "let a: string | number;\nlet b: Foo | Bar<number>;\n",
       "let a: any;\nlet b: any;\n"},
      {"object type literals are JSON objects", "let a: { x: number };\nlet b: Array<{ y: \"a\" | \"b\" }>;\n",
       "let a: ZEKJSONObject;\nlet b: Array<ZEKJSONObject>;\n"},
      {"functions, parameters and type parameters",
       "function f<T extends \"a\" = \"a\">(p: \"a\" | \"b\", q?: 1 | 2): true {}\n",
       "function f<T extends string = string>(p: string, q?: number): boolean {}\n"},
      {"aliases, interfaces and classes",
       "type T = \"a\" | \"b\";\ninterface I {\n    k: 1 | 2;\n}\nclass C {\n    p: \"on\" | \"off\";\n}\n",
       "type T = string;\ninterface I {\n    k: number;\n}\nclass C {\n    p: string;\n}\n"},
      {"other types stay", "let a: string;\nlet b: [number, string];\nlet d: null;\n",
       "let a: string;\nlet b: [number, string];\nlet d: null;\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rewrite_type_annotations(m.body, "ZEKJSONObject");
    expect_printed(m, c.want, c.name);
  }
}

TEST(TypeAnnRewriter, TypesReachedFromExpressions) {
  HygieneHolder h;
  auto m = parse("const v = g<\"a\" | \"b\">(x as 1, (y: \"k\"): \"k\" => y, new K<true>());");
  rewrite_type_annotations(m.body, "ZEKJSONObject");
  expect_module(m, "const v = g<string>(x as number, (y: string): string => y, new K<boolean>());", "expressions");
}

// Types nested as deep as the parser allows are rewritten, or stop with the walk's clear
// message, on a worker-sized stack.
TEST(TypeAnnRewriter, DeepTypesOnAWorkerStack) {
  for (int depth : {900, 1900}) {
    std::string src = "let a: ";
    for (int i = 0; i < depth; ++i) src += "Array<";
    src += "\"a\" | \"b\"";
    for (int i = 0; i < depth; ++i) src += ">";
    src += ";";
    HygieneHolder h;
    auto m = parse(src);
    bool too_deep = true;
    zek::testing::run_on_stack(size_t(2) << 20, [&] {
      rewrite_type_annotations(m.body, "ZEKJSONObject");
      too_deep = visit::take_walk_too_deep();
    });
    const std::string result = too_deep ? "too deeply nested" : print(m, true);
    if (depth == 900) EXPECT_NE(result.find("Array<string>"), std::string::npos) << depth;
    else EXPECT_TRUE(result == "too deeply nested" || result.find("Array<string>") != std::string::npos) << depth;
  }
}

TEST(TypeAnnRewriter, Deterministic) {
  expect_deterministic("let a: \"a\" | \"b\" | null;\nfunction f(p: { x: 1 | 2 }): string | number {}\n",
                       [](ast::Module& m) { rewrite_type_annotations(m.body, "ZEKJSONObject"); }, "determinism");
}

}  // namespace
}  // namespace zek::transforms
