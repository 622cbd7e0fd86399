// Null-union stripping: source in, the pass, the module printed as C++.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/cpp/null_unions.h"

namespace zek::cpp {
namespace transforms_cpp_null_unions_test {

// The `*` in the expected text comes from printing, not from stripping: `A | B`, which has no
// null, gets one too.
constexpr pass_test::Road kCpp{.loose = true, .printer = pass_test::Printer::Cpp, .want = pass_test::Want::Text};

// A union is reduced when it has two members and just one is `null`, in either order. `string |
// number | null`, `null | null` and the intersection `T & null` therefore keep their form.
// `undefined | null` loses the `null`, and the `undefined` left over prints as `nullptr`.
const pass_test::Row kRows[] = {
    {"null last", "let a: string | null;", "std::string a;\n"},
    {"null first", "let b: null | number;", "number b;\n"},
    {"class type", "let c: Foo | null;", "Foo* c;\n"},
    {"three members", "let d: string | number | null;", "std::string | number | nullptr* d;\n"},
    {"intersection", "let e: T & null;", "T & nullptr* e;\n"},
    {"null twice", "let f: null | null;", "nullptr | nullptr* f;\n"},
    {"no null", "let g: A | B;", "A | B* g;\n"},
    {"undefined stays", "let h: undefined | null;", "nullptr h;\n"},
    {"type argument", "let m: Map<string, Foo | null>;", "Map<std::string, Foo>* m;\n"},
    {"nested, inner first", "let n: Array<string | null> | null;", "Array<std::string>* n;\n"},
    {"parenthesised", "let p: (string | null)[];", "(std::string)[]* p;\n"},
    {"as expression", "x = (y as Foo | null);", "x = (y as Foo);\n"},
    {"parameter and return", "function f(a: Foo | null): Bar | null {}", "Bar* f(Foo* a) {}\n"},
    {"alias and interface", "type T = A | null; interface I { x: null | B; }",
     "type T = A;\ninterface I {\n    x: B*;\n}\n"},
    {"type parameter", "function g<T extends A | null = B | null>() {}", "auto g<T extends A = B>() {}\n"},
    {"exported declaration", "export type T = A | null;", "type T = A;\n"},
};

// The rows also cover where a type can stand: type arguments, casts, parameters, results, aliases,
// interface members, and the bounds and defaults of type parameters.
TEST(NullUnionStripper, Rows) {
  // Nested unions need a single run: `Array<string | null> | null` loses both nulls.
  pass_test::expect_rows(kRows, {[](ast::Module& m) { strip_null_unions(m.body); }}, kCpp);
}

}  // namespace
}  // namespace zek::cpp
