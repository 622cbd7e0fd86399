// CSS enum access: a member of a CSS enum type becomes the runtime's scoped-name call, which
// the printer writes Type::Member.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/css_enum_access.h"
#include "transforms/cpp/shared_block_vectors.h"

namespace zek::cpp {
namespace {

// The expected strings are the module printed as C++ after the pass, so they mix the work of both.
// The `->` in `obj->KivCSSUnitType->PX` marks a member read that the pass left alone, while `::`
// marks one that it rewrote.
constexpr pass_test::Road kCpp{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};
// The printer stays at its default here, which writes the rewritten member as a plain call and so
// shows the tree's own shape.
constexpr pass_test::Road kTs{.loose = true, .want = pass_test::Want::Text};

// Each row gives a name, the source and the expected text. The type is matched by the identifier's
// name, so a local `const KivCSSUnitType` is still rewritten, but a shared prefix is not enough:
// `KivCSSColor.Red` stays. The name must be the direct object of a dotted read; a computed key, an
// optional chain or `obj.KivCSSUnitType.PX` stays. In `KivCSSUnitType.PX.y` the inner read changes
// and the outer one prints as `->y`. The module's own enums count when declared at its top level,
// exported or not, but not inside a block.
const pass_test::Row kRows[] = {
    {"flex direction", "x = KivCSSFlexDirectionType.Row;", "x = KivCSSFlexDirectionType::Row;\n"},
    {"unit", "f(KivCSSUnitType.PX);", "f(KivCSSUnitType::PX);\n"},
    {"a local of that name too", "const KivCSSUnitType = o; x = KivCSSUnitType.PX;",
     "const auto KivCSSUnitType = o;\nx = KivCSSUnitType::PX;\n"},
    {"computed key", "x = KivCSSUnitType['PX'];", "x = KivCSSUnitType[\"PX\"];\n"},
    {"object not an identifier", "x = obj.KivCSSUnitType.PX;", "x = obj->KivCSSUnitType->PX;\n"},
    {"optional chain", "x = KivCSSUnitType?.PX;", "x = KivCSSUnitType?.PX;\n"},
    {"other type", "x = KivCSSColor.Red;", "x = KivCSSColor->Red;\n"},
    {"deeper member", "x = KivCSSUnitType.PX.y;", "x = KivCSSUnitType::PX->y;\n"},
    {"an enum of the module's own", "enum E { A } x = E.A;", "enum class E {\n    A\n};\nx = E::A;\n"},
    {"an exported one", "export enum E { A } x = E.A;", "enum class E {\n    A\n};\nx = E::A;\n"},
    {"an enum declared in a block is not the module's", "{ enum E { A } } x = E.A;",
     "{\n    enum class E {\n        A\n    };\n}x = E->A;\n"},
};

// A scoped enumerator is no number in C++: where the source reads a member as one, it is cast;
// where it stays the enum's value (its own type, comparisons, the enum's initialisers), not.
const pass_test::Row kNumberReads[] = {
    {"returned as a number", "enum E { A = 1 } function f(): number { return E.A; }",
     "enum class E {\n    A = 1\n};\nnumber f() {\n    return static_cast<number>(E::A);\n}\n"},
    {"returned as the enum", "enum E { A } function f(): E { return E.A; }",
     "enum class E {\n    A\n};\nE f() {\n    return E::A;\n}\n"},
    {"an arrow of its own type inside a number function",
     "enum E { A } function f(): number { const g = (): E => { return E.A; }; return 0; }",
     "enum class E {\n    A\n};\nnumber f() {\n    const auto g = [=]() -> E {\n        return E::A;\n    };\n"
     "    return 0;\n}\n"},
    {"a number arrow inside a function of the enum's type",
     "enum E { A } function f(): E { const g = (): number => E.A; return E.A; }",
     "enum class E {\n    A\n};\nE f() {\n    const auto g = [=]() -> number  { return static_cast<number>(E::A); };\n"
     "    return E::A;\n}\n"},
    {"a variable of type number", "enum E { A } const n: number = E.A; const e: E = E.A;",
     "enum class E {\n    A\n};\nconst number n = static_cast<number>(E::A);\nconst E e = E::A;\n"},
    {"arithmetic", "enum E { A, B } x = E.A + E.B * 2 - 1 / E.A % E.B;",
     "enum class E {\n    A,\n    B\n};\nx = static_cast<number>(E::A) + static_cast<number>(E::B) * 2 - 1 / "
     "static_cast<number>(E::A) % static_cast<number>(E::B);\n"},
    {"signs and compound assignments", "enum E { A } x = -E.A; y = +E.A; n += E.A; n -= E.A; n *= E.A; n /= E.A; n %= E.A; e = E.A;",
     "enum class E {\n    A\n};\nx = -static_cast<number>(E::A);\ny = +static_cast<number>(E::A);\n"
     "n += static_cast<number>(E::A);\nn -= static_cast<number>(E::A);\nn *= static_cast<number>(E::A);\n"
     "n /= static_cast<number>(E::A);\nn %= static_cast<number>(E::A);\ne = E::A;\n"},
    {"a comparison keeps the enum", "enum E { A } x = e === E.A;", "enum class E {\n    A\n};\nx = e == E::A;\n"},
    {"compared with a number: a literal, a name declared one, arithmetic",
     "enum E { A } function f(n: number, e: E, u) { a = n === E.A; b = E.A != 1; c = E.A < n * 2; d = e == E.A; k = u == E.A; }",
     "enum class E {\n    A\n};\nauto f(number n, E e, auto u) {\n    a = n == static_cast<number>(E::A);\n"
     "    b = static_cast<number>(E::A) != 1;\n    c = static_cast<number>(E::A) < n * 2;\n    d = e == E::A;\n    k = u == E::A;\n}\n"},
    {"passed for a number parameter of the module's function",
     "enum E { A } function g(n: number, e: E) {} function h(a: number) {} function h(b: E) {} g(E.A, E.A); h(E.A); k(E.A);",
     "enum class E {\n    A\n};\nauto g(number n, E e) {}\nauto h(number a) {}\nauto h(E b) {}\n"
     "g(static_cast<number>(E::A), E::A);\nh(E::A);\nk(E::A);\n"},
    {"the enum's own initialisers", "enum E { A = 1, B = E.A + 1 } x = E.B;",
     "enum class E {\n    A = 1,\n    B = E::A + 1\n};\nx = E::B;\n"},
    {"a runtime CSS enum is no enum of the module's", "function f(): number { return KivCSSUnitType.PX; }",
     "number f() {\n    return KivCSSUnitType::PX;\n}\n"},
};

// These rows pin which member reads become scoped names; the number casts have their own table and
// test.
TEST(CssEnumAccessRewriter, Rows) {
  pass_test::expect_rows(kRows, {[](ast::Module& m) { rewrite_css_enum_access(m.body); }}, kCpp);
}

// The nearest context decides the cast. A `return` follows the innermost function or arrow, so
// `(): number => E.A` casts even inside a function returning `E`. A comparison casts when its
// other side is known to be a number: `n === E.A` does, with `n` declared `number`, but an untyped
// `u == E.A` does not. An argument follows the parameter's type, yet stays uncast when overloads
// disagree, as with `h(a: number)` and `h(b: E)`. Runtime CSS enums are not cast.
TEST(CssEnumAccessRewriter, NumberReadsOfTheModulesEnums) {
  pass_test::expect_rows(kNumberReads, {[](ast::Module& m) { rewrite_css_enum_access(m.body); }}, kCpp);
}

// The call the pass builds, as the tree holds it.
TEST(CssEnumAccessRewriter, BuildsThePropertyAccessCall) {
  // The separator `"::"` and the member name are string arguments, while the type stays an
  // identifier.
  const pass_test::Row rows[] = {{"call", "x = KivCSSUnitType.PX;", "x = ZEKCPP.propertyAccess(KivCSSUnitType, \"::\", \"PX\");\n"}};
  // With `kCpp` the call would print as `KivCSSUnitType::PX` and its arguments would not be seen,
  // hence `kTs`.
  pass_test::expect_rows(rows, {[](ast::Module& m) { rewrite_css_enum_access(m.body); }}, kTs);
}

// The block vectors' arguments are rewritten like any other expressions.
TEST(CssEnumAccessRewriter, AfterSharedBlockVectors) {
  // The source nests an enum read in an array cast to `KivElementBlock[]`, so both passes have
  // work on the same expression.
  const pass_test::Row rows[] = {{"both", "x = [KivCSSUnitType.PX] as KivElementBlock[];",
                                  "x = createElementSharedBlockVector(KivCSSUnitType::PX);\n"}};
  // The block vector pass comes first and turns the array into a `createElementSharedBlockVector`
  // call. The enum pass must then go into the arguments of that new call to find
  // `KivCSSUnitType.PX`.
  pass_test::expect_rows(rows,
                         {[](ast::Module& m) { rewrite_shared_block_vectors(m.body); },
                          [](ast::Module& m) { rewrite_css_enum_access(m.body); }},
                         kCpp);
}

}  // namespace
}  // namespace zek::cpp
