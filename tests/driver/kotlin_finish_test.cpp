// The Kotlin pipeline's last walk: expected and filled result types, labelled one-pass loops,
// deferred results of "...ByJs" functions and member references in one walk give what the five
// rewrites give one after the other, with the same destructuring patterns refused.
#include <algorithm>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/targets/kotlin/kotlin_finish.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/bare_temporaries.h"
#include "transforms/kotlin/by_js_deferred.h"
#include "transforms/kotlin/labelled_blocks.h"
#include "transforms/kotlin/member_refs.h"
#include "transforms/kotlin/result_types.h"
#include "utils/module_idents.h"

namespace zek::driver {
namespace driver_kotlin_finish_test {

const pass_test::Road kKotlin{.loose = true, .printer = pass_test::Printer::Kotlin, .want = pass_test::Want::Text};

// Functions of every kind (declared, methods, function expressions, block and expression
// lambdas, nested), with labelled blocks whose jumps reach the loops and functions around them,
// results that depend on paths that give nothing, ByJs names typed by a parameter or by their
// declaration, functions returned as or declared as function types, and member references
// inside and outside the classes that declare them.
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
     "class C { fetchByJs(): ZEKPromise<string> { return this.p; } ['k']() { return 1; } "
     "m(a: boolean) { W: { if (a) break W; } return a; } }",
     ""},
    {"lambdas and nested functions",
     "const h = (a: number) => { while (a) { L: { if (a) continue; } } return a > 1; };\n"
     "function outer() { function inner() { return 's'; } const e = function () { M: { return 2; } }; "
     "L: { return inner(); } }",
     ""},
    {"jumps out of a block in a loop",
     "function w(n: number) { while (true) { M: { if (n) break; n = n + 1; } } for (;;) { N: { continue; } } }", ""},
    {"results expected from function types",
     "function f(): () => number { let n = 0; return () => { n += 1; return n; }; }\n"
     "const g: (x: number) => string = (x) => { return h(x); };\n"
     "function k(g: () => number) { return g; }\n"
     "function m(q: () => string): () => string { L: { return () => { return q(); }; } }",
     "fun f(): () -> Number {\n    var n = 0\n    return fun(): Number {\n        n += 1\n        return n\n    }\n}\n"
     "val g: (x: Number) -> String = fun(x): String {\n    return h(x)\n}\n"
     "fun k(g: () -> Number): () -> Number {\n    return g\n}\n"
     "fun m(q: () -> String): () -> String {\n    L@ do {\n        return fun(): String {\n"
     "            return q()\n        }\n    }\n    while (false)\n}\n"},
    {"member references in functions and lambdas",
     "interface L { on?(x: number): void } class K { 'a-b' = 1; m() { return this['a-b']; } "
     "n() { const f = () => { l.on?.(1); return this['a-b']; }; class In { q() { return this['a-b']; } } } }",
     ""},
    // What binds a name may come after the reads of it; a member read of a name read as a
    // value reads what that name became.
    {"functions and classes read as values, before what binds their names",
     "function early(a: A) { g(late); g(f); g(A); g(S); g(f.m); g(a.m); g(a.m.n); g(late.m); g([f, A, a.n]); "
     "return g(A.m); }\n"
     "class A { m(): number { return 1; } n(): number { return 2; } k() { return this.m.n; } j() { return this.m; } }\n"
     "class S { static s = 1; }\nfunction f(): number { return 1; }\nfunction g(x: any): any { return x; }\n"
     "function late(): void {}\nfunction other() { const late = 2; return late; }",
     ""},
    // A name a variable or parameter binds is no function or class, whether read before or
    // after that binding; a member read as a value is a method's reference only where no
    // interface declares that name as a property.
    {"names a variable or parameter binds, and members declared as properties too, read as values",
     "function early(x: B) { const twice = 1; g(twice); g(f); g(x.m); g(x.p); g(x.both); g(B); return g(h); }\n"
     "class B { m(): number { return 1; } p = 2; both(): number { return 3; } }\ninterface I { both: number }\n"
     "class C {}\nfunction twice(): number { return 1; }\nfunction f(): number { return 1; }\n"
     "function g(x: any): any { return x; }\nfunction h(): void {}\n"
     "function late(f: number, x: B) { g(f); g(twice); g(C); g(h); g(B); const C = 2; return g(x.m); }",
     ""},
};

// The one row whose member reads of function values (`f.m`, `a.m.n`) are refused.
constexpr std::string_view kRefusingRow = "functions and classes read as values, before what binds their names";

TEST(KotlinModuleFinish, SameAsTheRewritesInTurn) {
  for (const auto& row : kRows) {
    // The refusals too are the same (of member reads of function values); the finish walk
    // tells those of a member read of `this` first, since it rewrites them on its way.
    std::vector<std::string> refused_in_turn, refused_fused;
    auto messages = [](std::vector<std::string>& into, const std::vector<Diagnostic>& found) {
      for (const auto& d : found)
        into.push_back(std::string(d.first_message()) + " at " + std::to_string(d.span.primary_span()->lo.value));
    };
    const pass_test::Pass in_turn[] = {
        pass_test::Pass(kotlin::give_expected_result_types), pass_test::Pass(kotlin::fill_result_types),
        pass_test::Pass(kotlin::lower_labelled_blocks), pass_test::Pass(kotlin::promote_by_js_deferred),
        pass_test::Pass([&](ast::Module& m) { messages(refused_in_turn, kotlin::rewrite_member_refs(m)); })};
    const pass_test::Pass fused[] = {pass_test::Pass([&](ast::Module& m) { messages(refused_fused, finish_kotlin_module(m)); })};
    std::string want = pass_test::run_road(row.src, in_turn, kKotlin);
    std::string got = pass_test::run_road(row.src, fused, kKotlin);
    EXPECT_EQ(got, want) << row.name;
    std::sort(refused_fused.begin(), refused_fused.end());
    std::sort(refused_in_turn.begin(), refused_in_turn.end());
    EXPECT_EQ(refused_fused, refused_in_turn) << row.name;
    if (row.name != kRefusingRow) {
      EXPECT_TRUE(refused_fused.empty()) << row.name;
    }
    if (!row.want.empty()) {
      EXPECT_EQ(got, row.want) << row.name;
    }
  }
}

// The destructuring patterns refused are those the member-reference pass refuses, in order:
// the outermost of a nest once, in functions, lambdas and labelled blocks alike.
TEST(KotlinModuleFinish, RefusesWhatTheMemberPassRefuses) {
  const char* sources[] = {
      "const [a, [b]] = xs; function f({ x }) {} const g = ([y]) => y;",
      "function f(n: number) { L: { const { p } = o; if (n) break L; } return () => { const [q] = r; return q; }; }",
      "const a = 1; function f(x) { return x; }",
  };
  auto messages = [](const std::vector<Diagnostic>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds) out.emplace_back(d.first_message());
    return out;
  };
  for (const char* src : sources) {
    std::vector<std::string> want, got;
    pass_test::run_road(src, std::vector<pass_test::Pass>{pass_test::Pass([&](ast::Module& m) {
                          want = messages(kotlin::rewrite_member_refs(m));
                        })},
                        kKotlin);
    pass_test::run_road(src, std::vector<pass_test::Pass>{pass_test::Pass([&](ast::Module& m) {
                          got = messages(finish_kotlin_module(m));
                        })},
                        kKotlin);
    EXPECT_EQ(got, want) << src;
  }
}

// The walk that also reads the variables declared with neither a type nor a value gives the
// tree and the refusals of the finish followed by that check: the variables of declarations
// anywhere (nested functions, lambdas, labelled blocks, loops, namespaces, exports), but for
// loop heads and ambient declarations, in their order; the destructuring patterns when the
// finish refuses any.
TEST(KotlinModuleFinish, ChecksUntypedVariablesOnTheWay) {
  const char* sources[] = {
      "let a; const b = 1; var c: number; function f() { let d; L: { var e; if (a) break L; } "
      "return () => { let g, h = 2; return h; }; }",
      "for (let x of xs) { let y; } for (const k in o) {} for (let i, j = 0; j < 1; j++) {}",
      "declare let z; export let q; if (q) { var r; } else { let s = q; }",
      "class C { m() { let u; const w = (v: number) => { var t; return v; }; } }",
      "let a; const [p] = xs; function f() { let d; }",
      "const a = 1; function f(x: number) { return x; }",
  };
  auto messages = [](const std::vector<Diagnostic>& ds) {
    std::vector<std::string> out;
    for (const auto& d : ds) out.emplace_back(std::string(d.first_message()) + " @" + std::to_string(d.span.primary_span()->lo.value));
    return out;
  };
  for (const char* src : sources) {
    std::vector<std::string> want, got;
    std::string want_text = pass_test::run_road(src, std::vector<pass_test::Pass>{pass_test::Pass([&](ast::Module& m) {
                                                  auto refused = finish_kotlin_module(m);
                                                  if (refused.empty()) refused = transforms::refuse_untyped_declarations(m, "Kotlin");
                                                  want = messages(refused);
                                                })},
                                                kKotlin);
    std::string got_text = pass_test::run_road(src, std::vector<pass_test::Pass>{pass_test::Pass([&](ast::Module& m) {
                                                 got = messages(finish_and_check_kotlin_module(m));
                                               })},
                                               kKotlin);
    EXPECT_EQ(got, want) << src;
    EXPECT_EQ(got_text, want_text) << src;
    EXPECT_FALSE(want.empty() && std::string(src).find("let a;") != std::string::npos) << src;
  }
}

// Kotlin confines a variable to its block: the walk that checks the untyped variables refuses,
// before them, a `var` of the source used outside the block of the tree it leaves (a labelled
// block is a one-pass loop by then); the destructuring patterns, when refused, come alone.
TEST(KotlinModuleFinish, RefusesVarsUsedOutsideTheirBlock) {
  struct VarRow {
    const char* src;
    std::vector<std::string> refused;  // the start of each message, in order
  };
  const VarRow rows[] = {
      {"function f(c: boolean): number { let u; if (c) { var v: number = 1; } return v; }",
       {"the `var` `v` is used outside the block that declares it; in Kotlin", "`u`, declared with neither"}},
      {"function f(c: boolean): number { L: { var w: number = 1; if (c) break L; } return w; }",
       {"the `var` `w` is used outside the block that declares it; in Kotlin"}},
      {"function f(c: boolean): number { const [p] = xs; if (c) { var v: number = 1; } return v; }",
       {"an array destructuring pattern"}},
      {"function f(c: boolean): number { var t: number = 0; if (c) { var v: number = 1; t += v; } return t; }", {}},
  };
  for (const auto& row : rows) {
    std::vector<std::string> got;
    pass_test::run_road(row.src, std::vector<pass_test::Pass>{pass_test::Pass([&](ast::Module& m) {
                          for (const auto& d : finish_and_check_kotlin_module(m)) got.emplace_back(d.first_message());
                        })},
                        kKotlin);
    ASSERT_EQ(got.size(), row.refused.size()) << row.src;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i].find(row.refused[i]), std::string::npos) << got[i];
  }
}

}  // namespace
}  // namespace zek::driver

namespace zek::driver {
namespace driver_kotlin_finish_test {

// The source-map names the walk notes on its way are those a walk of the tree it leaves reads,
// wherever it says it noted them; where a rewrite changed a name after it was noted (a
// function or class read as a value, a loop given a label, this["k"], an optional call of a
// method) it says it did not, and the road reads them itself.
TEST(KotlinModuleFinish, NotesTheNamesOfTheTreeItLeaves) {
  struct NamesRow {
    const char* name;
    const char* src;
    bool noted;
  };
  const NamesRow rows[] = {
      {"declarations, reads and members",
       "import { q } from './q';\nexport class C<T> implements I { private v: number = 0; static s = 1; "
       "constructor(public p: number) {} add(step: number): number { this.v += step; return this.v; } }\n"
       "export function total(xs: number[]): number { let sum = 0; for (const x of xs) { sum += x; } "
       "return sum > 1 ? sum : q(sum); }\nlet o = { a: 1, b };\nconst t = o.a;",
       true},
      {"types, interfaces and enums",
       "interface I { m(x: number): string } type A = Array<I>; enum E { One, Two = 2 } "
       "let e: E = E.One; let i: A | null = null;",
       true},
      {"labelled loops and jumps that name them",
       "function f(n: number) { outer: for (let i = 0; i < n; i++) { inner: while (n) { if (i) break outer; "
       "continue inner; } } return n; }",
       true},
      {"a labelled block, which becomes a one-pass loop",
       "function g(x: number) { L: { if (x) break L; return 2; } return 3; }", true},
      {"a jump out of a block in a loop, which names the loop",
       "function w(n: number) { while (true) { M: { if (n) break; n = n + 1; } } }", false},
      {"lambdas, decorators and templates",
       "@dec class D { @field x = 1; m() { const f = (a: number) => a + this.x; return `${f(1)}`; } }", true},
      {"a function read as a value", "function f(): number { return 1; } const g = [f];", false},
      {"a class read as a value", "class A {} function g(x: any): any { return x; } g(A);", false},
      {"a method read as a value", "class K { m(): number { return 1; } n() { return this.m; } }", false},
      {"this[\"k\"] of a member", "class K { 'a-b' = 1; m() { return this['a-b']; } }", false},
      {"an optional call of a method", "interface L { on?(x: number): void } function h(l: L) { l.on?.(1); }", false},
  };
  for (const auto& row : rows) {
    bool noted = false;
    std::vector<std::pair<SourcePos, Atom>> got, want;
    pass_test::run_road(row.src, std::vector<pass_test::Pass>{pass_test::Pass([&](ast::Module& m) {
                          utils::NamesByPos table;
                          utils::NotedNames names{&table};
                          EXPECT_TRUE(finish_and_check_kotlin_module(m, &names).empty()) << row.name;
                          noted = names.noted;
                          got = table.entries();
                          utils::ModuleIdentCollector walked;
                          walked.collect(m);
                          want = walked.names_by_pos.entries();
                        })},
                        kKotlin);
    EXPECT_EQ(noted, row.noted) << row.name;
    if (noted) {
      EXPECT_EQ(got, want) << row.name;
    }
    EXPECT_FALSE(want.empty()) << row.name;
  }
}

}  // namespace driver_kotlin_finish_test
}  // namespace zek::driver
