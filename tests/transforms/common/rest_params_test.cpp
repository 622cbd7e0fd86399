/*
 * Checks how rest parameters are lowered for Kotlin and Swift. Each case parses a source, runs
 * lower_rest_params on the module body and compares the exact print, because forms such as new
 * Array(*spreadArgs) can't be parsed back as an expected source. Function decorators don't appear
 * in that print, so decorators_of gathers them into a second module and prints it for a separate
 * comparison.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/rest_params.h"
#include "visit/visitors.h"

namespace zek::transforms {
namespace transforms_common_rest_params_test {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
  // The decorators of the module's function declarations, printed as statements.
  const char* decorators;
};

// The JavaScript printer leaves decorators of functions out: print their expressions.
struct DecoratorCollector : visit::Visit {
  ast::Module shown;
  void visit_function(const ast::Function& f) override {
    for (const auto& dec : f.decorators)
      shown.body.push_back(ast::ModuleItem(ast::Stmt(ast::ExprStmt{SourceSpan(), dec.expr})));
    // Goes on into the body after the function's own decorators are taken, so nested functions are
    // collected too, outer ones first.
    visit::visit_children_with(f, *this);
  }
};
// A module without function decorators gives an empty string, which is what the arrow, constructor
// and opt-out cases expect.
std::string decorators_of(const ast::Module& m) {
  DecoratorCollector c;
  for (const auto& item : m.body) visit::visit_with(item, c);
  return print(c.shown, false);
}

TEST(OverrideParamSuppressor, Kotlin) {
  HygieneHolder h;
  // A rest parameter args: string[] becomes spreadArgs: string, and the body starts by rebuilding
  // args from it, so later uses of the name still work. The element type is taken from T[],
  // Array<T> and ZEKArray<T>; Foo<number> or an Array with two arguments stays whole. Bodiless
  // functions, constructors and the name do_not_transform_spread get the element type but keep
  // their name. Suppress gains the warning only if it is not already listed.
  const Case cases[] = {
      {"function", "function f(...args: string[]) { g(args); }",
       "function f(...spreadArgs: string) {\n    let args = new Array(*spreadArgs);\n    g(args);\n}\n", "Suppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\n"},
      {"array types", "function f(...a: Array<number>) {} function g(...b: ZEKArray<number>) {}",
       "function f(...spreadA: number) {\n    let a = new Array(*spreadA);\n}\n"
       "function g(...spreadB: number) {\n    let b = new Array(*spreadB);\n}\n", "Suppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\nSuppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\n"},
      {"other annotations stay", "function f(...a: Array<number, string>) {} function g(...b: Foo<number>) {}",
       "function f(...spreadA: Array<number, string>) {\n    let a = new Array(*spreadA);\n}\n"
       "function g(...spreadB: Foo<number>) {\n    let b = new Array(*spreadB);\n}\n", "Suppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\nSuppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\n"},
      {"existing Suppress", "class C { @Suppress(\"UNCHECKED_CAST\") m(...a: number[]) {} }",
       "class C {\n    @Suppress(\"UNCHECKED_CAST\", \"PARAMETER_NAME_CHANGED_ON_OVERRIDE\")\n    m(...spreadA: number) {\n        let a = new Array(*spreadA);\n    }\n}\n", "Suppress(\"UNCHECKED_CAST\", \"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\n"},
      {"warning already listed", "class C { @Suppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\") m(...a: number[]) {} }",
       "class C {\n    @Suppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\")\n    m(...spreadA: number) {\n        let a = new Array(*spreadA);\n    }\n}\n", "Suppress(\"PARAMETER_NAME_CHANGED_ON_OVERRIDE\");\n"},
      {"opt-out", "function f(...do_not_transform_spread: number[]) {}", "function f(...do_not_transform_spread: number) {}\n", ""},
      {"no body, not last", "declare function f(...a: number[]): void;", "declare function f(...a: number): void;\n", ""},
      {"arrow", "const f = (...xs: number[]) => xs.length;",
       "const f = (...spreadXs: number)=>{\n    let xs = new Array(*spreadXs);\n    return xs.length;\n};\n", ""},
      {"destructuring rest element", "const [a, ...b]: number[] = c; function f([x, ...y]: number[]) {}",
       "const [a, ...b]: number[] = c;\nfunction f([x, ...y]: number[]) {}\n", ""},
      {"constructor", "class C { constructor(...a: number[]) {} }", "class C {\n    constructor(...a: number){}\n}\n", ""},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_rest_params(m.body, ast::TargetLanguage::Kotlin);
    expect_printed(m, c.want, c.name);
    // Read from the lowered module, so it covers both the decorators the pass adds and those it
    // extends.
    EXPECT_EQ(decorators_of(m), c.decorators) << c.name;
  }
}

// Differs from Kotlin in the rebuilt array: Swift passes spreadArgs as it is, with no star in
// front.
TEST(OverrideParamSuppressor, Swift) {
  HygieneHolder h;
  auto m = parse("function f(...args: string[]) { g(args); }");
  lower_rest_params(m.body, ast::TargetLanguage::Swift);
  expect_printed(m, "function f(...spreadArgs: string) {\n    let args = new Array(spreadArgs);\n    g(args);\n}\n", "swift");
}

}  // namespace
}  // namespace zek::transforms
