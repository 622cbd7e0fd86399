// The Kotlin pipeline's last walk: result types, labelled one-pass loops and deferred results
// of "...ByJs" functions in one walk give what the three rewrites give one after the other.
#include <gtest/gtest.h>

#include "codegen/kotlin/emitter.h"
#include "driver/pipelines/kotlin_finish.h"
#include "tests/support/pass_harness.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/result_types.h"

namespace zek::driver {
namespace {

const pass_test::Road kKotlin{.loose = true, .printer = pass_test::Printer::Kotlin, .want = pass_test::Want::Text};

// Functions of every kind (declared, methods, function expressions, block and expression
// lambdas, nested), with labelled blocks whose jumps reach the loops and functions around them,
// results that depend on paths that give nothing, and ByJs names typed by a parameter or by
// their declaration.
const pass_test::Row kRows[] = {
    {"paths that give nothing", "function f(a: number) { if (a) return 1; }",
     "fun f(a: Number): Number? {\n    if (a) return 1\n    return null\n}\n"},
    {"a labelled block that returns",
     "function g(x: number) { L: { if (x) break L; return 2; } return 3; }",
     "fun g(x: Number): Number {\n    L@ do {\n        if (x) break@L\n        return 2\n    }\n    while (false)\n"
     "    return 3\n}\n"},
    {"a ByJs result from its parameter", "function loadByJs(p: ZEKPromise<number>) { return p; }",
     "suspend fun loadByJs(p: ZEKPromise<Number>): Deferred<Number> {\n    return p\n}\n"},
    {"methods, declared and computed keys",
     "class C { fetchByJs(): ZEKPromise<string> { return this.p; } [(() => { return 'k'; })()]() { return 1; } "
     "m(a: boolean) { W: { if (a) break W; } return a; } }",
     ""},
    {"lambdas and nested functions",
     "const h = (a: number) => { while (a) { L: { if (a) continue; } } return a > 1; };\n"
     "function outer() { function inner() { return 's'; } const e = function () { M: { return 2; } }; "
     "L: { return inner(); } }",
     ""},
    {"jumps out of a block in a loop",
     "function w(n: number) { while (true) { M: { if (n) break; n = n + 1; } } for (;;) { N: { continue; } } }", ""},
};

TEST(KotlinModuleFinish, SameAsTheThreeRewritesInTurn) {
  for (const auto& row : kRows) {
    const pass_test::Pass in_turn[] = {
        pass_test::Pass(kotlin::fill_result_types), pass_test::Pass(kotlin::lower_labelled_blocks),
        pass_test::Pass(codegen::kotlin::promote_by_js_deferred)};
    const pass_test::Pass fused[] = {pass_test::Pass(finish_kotlin_module)};
    std::string want = pass_test::run_road(row.src, in_turn, kKotlin);
    std::string got = pass_test::run_road(row.src, fused, kKotlin);
    EXPECT_EQ(got, want) << row.name;
    if (!row.want.empty()) EXPECT_EQ(got, row.want) << row.name;
  }
}

}  // namespace
}  // namespace zek::driver
