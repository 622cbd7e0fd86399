// Forms Swift has no text for are refused at their place, once each; the forms around them and
// the Swift forms of their neighbours (async functions, for-of, arrays without holes) are not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/pass_harness.h"
#include "transforms/common/bare_temporaries.h"
#include "transforms/swift/unwritable_forms.h"
#include "utils/module_idents.h"

namespace zek::swift {
namespace transforms_swift_unwritable_forms_test {

using namespace zek::ast;

struct Case {
  const char* name;
  const char* src;
  // Each refusal: what is refused and the source text at its place.
  std::vector<std::pair<std::string, std::string>> refused;
};

TEST(SwiftUnwritableForms, Table) {
  const Case cases[] = {
      {"a generator function and its yield", "function* g() { yield 1; }",
       {{"a generator function", "function* g() { yield 1; }"}, {"`yield`", "yield 1"}}},
      {"a generator method", "class K { *m() {} }", {{"a generator function", "*m() {}"}}},
      {"a generator expression", "const g = function* () {};", {{"a generator function", "function* () {}"}}},
      {"for await", "async function f() { for await (const x of xs) {} }",
       {{"`for await`", "for await (const x of xs) {}"}}},
      {"delete", "delete o.a;", {{"`delete`", "delete o.a"}}},
      {"a hole, once for its literal", "const a = [1, , 2, , 3];", {{"an array literal with a hole", "[1, , 2, , 3]"}}},
      {"forms Swift writes", "async function f() { for (const x of xs) { await g(x); } return [1, 2, ...xs]; }", {}},
      {"in a nested function", "const k = () => { function* h() {} };", {{"a generator function", "function* h() {}"}}},
      {"a static block", "class K { static { f(); } }", {{"a class static block", "static { f(); }"}}},
      {"the in operator, a BigInt literal and a private name", "const a = k in o; const b = 10n; class C { #p = 1; }",
       {{"the `in` operator", "k in o"}, {"a BigInt literal", "10n"}, {"the private name `#p`", "#p"}}},
      {"an object spread", "const c = { ...b, d: 1 };", {{"a spread in an object literal", "..."}}},
      // Defaults of closures, not of functions declared or exported as one.
      {"closure parameter defaults", "const c = (n = 1) => n; const d = function (m = 2) {}; function e(k = 3) {} "
       "export default function main(j = 4) {}",
       {{"a default value of a closure parameter", "n = 1"}, {"a default value of a closure parameter", "m = 2"}}},
      {"types Swift has no form of", "let a: new () => C; type F = <T>(t: T) => T; let b: import('m').X; let c: bigint;",
       {{"a constructor type", "new () => C"}, {"a generic function type", "<T>(t: T) => T"},
        {"an import type", "import('m').X"}, {"the type `bigint`", "bigint"}}},
      {"a default-exported function without a name", "export default function () {}",
       {{"a default-exported function without a name", "export default function () {}"}}},
      // Swift passes no array as separate arguments.
      {"spread arguments", "f(...a); new K(1, ...b); g?.(...c); f(a);",
       {{"a spread argument", "..."}, {"a spread argument", "..."}, {"a spread argument", "..."}}},
      {"meta properties", "function F() { return [new.target, import.meta]; }",
       {{"`new.target`", "new.target"}, {"`import.meta`", "import.meta"}}},
      // An assignment is a statement of its own: in a statement, a loop's head, a sequence
      // standing as a statement or a closure's one expression; as any other value it is refused.
      {"assignments as statements", "a = 1; (b = 2); c = 1, d = 2; for (i = 0; i < 2; i += 1) {} xs.forEach((x) => y = x);", {}},
      {"assignments used as values", "a = b = 1; const k = (i += 2); while ((x = next()) != null) {} f(g = 1); "
       "function r() { return this.v = 1; }",
       {{"an assignment used as a value", "b = 1"}, {"an assignment used as a value", "i += 2"},
        {"an assignment used as a value", "x = next()"}, {"an assignment used as a value", "g = 1"},
        {"an assignment used as a value", "this.v = 1"}, {"`this` outside a class", "this"}}},
      // A sequence or a voided value standing as a statement or returned is written as
      // statements; as any other value it is refused.
      {"sequences and voided values", "a(), b(); void c(); function f() { return (d(), void e()); } "
       "const x = (g(), h()); const y = void k(); const z = void 0;",
       {{"`void` used as a value", "void e()"}, {"a comma sequence used as a value", "g(), h()"},
        {"`void` used as a value", "void k()"}}},
      {"an assignment as a labelled argument's value", "f(ZEKiOS.argumentLabel(a, b = 2));",
       {{"an assignment used as the value of a labelled argument", "ZEKiOS.argumentLabel(a, b = 2)"}}},
      // Swift has `self` inside a class alone; a class nested anywhere has its own.
      {"this outside a class", "const o = { f() { return this.a; } }; function g() { return [this]; } "
       "const h = () => this; class K { m() { return () => this; } p = { q: () => this }; } "
       "function n() { return class { v = this; }; }",
       {{"`this` outside a class", "this"}, {"`this` outside a class", "this"}, {"`this` outside a class", "this"}}},
      // Swift writes the name as nil wherever it stands; a member or key of that name is no binding.
      {"bindings named undefined", "function h(undefined: number) {} let undefined = 1; function undefined() {} "
       "const { undefined: u } = o; class K { undefined = 1; } const k = { undefined: 1 }; f(undefined);",
       {{"a binding named `undefined`", "undefined: number"}, {"a binding named `undefined`", "undefined"},
        {"a binding named `undefined`", "undefined"}}},
      {"existential types", "let a: SwiftExistentialType<any, P>; let b: SwiftExistentialType<some, P>; "
       "let c: SwiftExistentialType<P>; let d: SwiftExistentialType<Q, P>;",
       {{"a SwiftExistentialType without a type, or whose first type is no `any` or `some`", "SwiftExistentialType<Q, P>"}}},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = c.src;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_forms_without_swift_text(m);
      ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first_message(), c.refused[i].first + " cannot be written as Swift") << c.name;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << c.name;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i].second) << c.name;
      }
    });
  }
}

// A generic function read as a value takes its type parameters from the function type the
// value is given; where it is given none (an untyped literal's elements are of `Any`), Swift
// cannot infer them, and the name is refused at its place.
TEST(SwiftUnwritableForms, GenericFunctionsReadAsValuesOfNoFunctionType) {
  const std::string decl = "function named<T>(v: T): T { return v }\n";
  const std::string refused =
      "the generic function `named` read as a value of no function type cannot be written as Swift, which cannot "
      "infer its type parameters there; give the value a function type";
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"const a = named; let b = (named); let c: any = named;", {"named", "named", "named"}},
      {"class K { x = named; y: (v: number) => number = named }", {"named"}},
      {"function m() { return named } const k = () => named; function n(): any { return named }",
       {"named", "named", "named"}},
      {"const h = named as (v: number) => number; const xs = [1, named]; const o = { f: named };",
       {"named", "named", "named"}},
      // A function type to infer from: a declared one, a parameter's, a declared result.
      {"type F = (v: number) => number; const a: F = named; let b: ((v: number) => number) | null = named;\n"
       "take(named); [1].map(named); function m(): (v: number) => number { return named }\n"
       "const k = (): ((v: number) => number) => named; let c = named(1);",
       {}},
      // Another binding of the name, and a function without type parameters.
      {"function m() { let named = 1; const a = named; } function plain(v: number): number { return v } const p = plain;",
       {}},
  };
  for (const auto& [body, places] : cases) {
    pass_test::run_in_hygiene_scope([&] {
      const std::string src = decl + body;
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_forms_without_swift_text(m);
      ASSERT_EQ(errors.size(), places.size()) << body;
      for (size_t i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].first_message(), refused) << body;
        auto span = errors[i].span.primary_span();
        ASSERT_TRUE(span) << body;
        EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), places[i]) << body;
      }
    });
  }
}

// A single Swift file imports Swift modules, named by identifiers joined by dots; a file of the
// program or a package of another name has none. A source that would end its line is the
// printer's to refuse.
TEST(SwiftUnwritableForms, Imports) {
  const std::pair<const char*, const char*> cases[] = {
      {"import a from \"UIKit\"; import \"Foundation.NSString\"; import { b } from \"io.kiv.net\";", ""},
      {"import { a } from \"./def\";",
       "the import of \"./def\", a file of the program, cannot be written as Swift: a single Swift file imports modules "
       "alone (a bundle resolves the program's files)"},
      {"import a from \"@/pages/x\";",
       "the import of \"@/pages/x\", a file of the program, cannot be written as Swift: a single Swift file imports "
       "modules alone (a bundle resolves the program's files)"},
      {"import { s } from \"@local/strings\";", "import source \"@local/strings\" cannot be written as a Swift module name"},
      {"import \"lodash-es\";", "import source \"lodash-es\" cannot be written as a Swift module name"},
      {"import \"m.\"; import \"2d\";", "import source \"m.\" cannot be written as a Swift module name"},
      {"import \"m; f()\";", ""},
  };
  for (const auto& [src, message] : cases) {
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(src, {.loose = true});
      std::vector<Diagnostic> errors = refuse_forms_without_swift_text(m);
      if (*message == '\0') {
        EXPECT_TRUE(errors.empty()) << src;
        return;
      }
      ASSERT_FALSE(errors.empty()) << src;
      EXPECT_EQ(errors[0].first_message(), message) << src;
    });
  }
}

// The variables declared with neither a type nor a value are refused after the other forms,
// as the check of the whole module refuses them, in its order: wherever they stand (closures
// in sequences, returns, loop heads, JSX), but for loop heads' own and ambient ones.
TEST(SwiftUnwritableForms, UntypedVariablesAfterTheForms) {
  const char* sources[] = {
      "let a; const b = 1; function f() { let c; return (g(() => { let d; }), void (() => { var e; })()); }",
      "for (let x of xs) { let y; } for (const k in o) { var z; } for (let i, j = 0; j < 1; j++) {} declare let w;",
      "a(), (() => { let s; })(); const h = () => (t = () => { let u; }); const v = <div>{() => { let q; }}</div>;",
      "const m = <><span onClick={() => { let r; for (let p of ps) {} }} /></>; let n;",
  };
  for (const char* src : sources) {
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(src, {.jsx = true, .loose = true});
      std::vector<Diagnostic> errors = refuse_forms_without_swift_text(m);
      std::vector<Diagnostic> untyped = transforms::refuse_untyped_declarations(m, "Swift");
      ASSERT_FALSE(untyped.empty()) << src;
      ASSERT_GE(errors.size(), untyped.size()) << src;
      const size_t first = errors.size() - untyped.size();
      for (size_t i = 0; i < first; ++i)
        EXPECT_EQ(std::string(errors[i].first_message()).find("declared with neither"), std::string::npos) << src;
      for (size_t i = 0; i < untyped.size(); ++i) {
        EXPECT_EQ(errors[first + i].first_message(), untyped[i].first_message()) << src;
        EXPECT_EQ(errors[first + i].span.primary_spans(), untyped[i].span.primary_spans()) << src;
      }
    });
  }
}

// Swift confines a variable to its block as ArkTS does: a `var` used outside the block of the
// finished tree holding it is refused with the forms, before the untyped variables; one of the
// function's own body (where the loop lowering puts a loop head's) is not.
TEST(SwiftUnwritableForms, VarsUsedOutsideTheirBlock) {
  pass_test::run_in_hygiene_scope([] {
    const std::string src =
        "function f(c: boolean): number { if (c) { var v: number = 1; } let u; return v; }\n"
        "function g(xs: number[]): number { var i: number = 0; while (i < xs.length) { i++; } return i; }";
    Module m = pass_test::parse_module(src, {.loose = true});
    std::vector<Diagnostic> errors = refuse_forms_without_swift_text(m);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].first_message(), "the `var` `v` is used outside the block that declares it; in Swift a "
                                         "variable lives in its block only: declare it with `let` before that block");
    EXPECT_EQ(errors[0].span.primary_span()->lo.value - 1, src.find("v: number"));
    EXPECT_NE(std::string(errors[1].first_message()).find("`u`, declared with neither"), std::string::npos);
  });
}

// The source-map names the walk notes on its way are those a walk of the same tree reads:
// every name outside type-level syntax (types, interfaces, aliases, type arguments and
// parameters left out, their expressions kept), in the same order where two share a place.
// Each module has nothing refused.
TEST(SwiftUnwritableForms, NotesTheNamesAWalkOfTheTreeReads) {
  const Case rows[] = {
      {"declarations, reads and members",
       "import { q as r } from 'Q';\nexport class C<T> extends B<T> implements I { private v: number = 0; "
       "static s = 1; constructor(p: number) { super(p); } add(step: number): number { this.v += step; return this.v; } }\n"
       "export function total(xs: number[]): number { let sum = 0; for (const x of xs) { sum += x; } "
       "return sum > 1 ? sum : r(sum); }\nlet o = { a: 1, b, ['k' + sum]: 2 };\nconst t = o.a;\nexport { t as u };", {}},
      {"types, interfaces, aliases and enums",
       "interface I { m(x: number): string } type A = Array<I>; enum E { One, Two = 2 } "
       "let e: E = E.One; let i: A | null = null; const n = f<Map<string, I>>(e as unknown as number);", {}},
      {"labelled loops and the jumps that name them",
       "function f(n: number) { outer: for (let i = 0; i < n; i++) { inner: while (n) { if (i) break outer; "
       "continue inner; } } }", {}},
      {"statements the walk reads in its own order",
       "function g(a: number, b: () => void): number { for (k = 0, m = 1; k < a; k++, m--) {} void h(a); "
       "(c = 1, d = 2); const z = (y: number) => w = y; return (a(), b(), a); }", {}},
      {"closures and default exports",
       "const N = { v: 1 }; const c = (x: number): void => { x += N.v; }; "
       "export default function main(j: number = 4) { return c(j); }", {}},
  };
  for (const auto& row : rows) {
    ast::Module m = pass_test::parse_module(row.src);
    utils::NamesByPos noted;
    EXPECT_TRUE(refuse_forms_without_swift_text(m, noted).empty()) << row.name;
    utils::ModuleIdentCollector walked;
    walked.collect(m);
    EXPECT_FALSE(walked.names_by_pos.entries().empty()) << row.name;
    EXPECT_EQ(noted.entries(), walked.names_by_pos.entries()) << row.name;
  }
}

}  // namespace transforms_swift_unwritable_forms_test
}  // namespace zek::swift
