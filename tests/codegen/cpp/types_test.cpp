// Types: keyword types as C++ names, annotations of other types as pointers, and the value
// and reference annotations of the runtime.
#include <gtest/gtest.h>

#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;

// An annotation of a type that is no keyword and no enum gets one star after its whole text, so
// `Foo | Bar` prints as `Foo | Bar* a`. Two stars meet where the text itself ends in an
// annotation: in `(b: Foo) => Bar` the return type prints as `Bar*`, and the annotation of `a`
// adds the second. The runtime's `Value` and `Reference` drop the star when they are written with
// the `ZEKCPP` qualifier and a type argument; a bare `ZEKCPP.Value` or an unqualified `Value<Foo>`
// stays a pointer.
TEST(CppTypes, Annotations) {
  expect_cases({
      {"let a: any;", "std::any a;\n"},
      {"let a: boolean;", "bool a;\n"},
      {"let a: string;", "std::string a;\n"},
      {"let a: null; let b: undefined; let c: void;", "nullptr a;\nnullptr b;\nvoid c;\n"},
      {"let a: unknown; let b: object; let c: symbol; let d: bigint; let e: never; let f: number;",
       "unknown a;\nobject b;\nsymbol c;\nbigint d;\nnever e;\nnumber f;\n"},
      {"let a: Foo;", "Foo* a;\n"},
      // An enum, the module's own or one of the runtime's CSS enums, is a value.
      {"enum E { A } let a: E; let b: KivCSSUnitType; let c: KivCSSFlexDirectionType; let d: Foo<E>;",
       "enum class E {\n    A\n};\nE a;\nKivCSSUnitType b;\nKivCSSFlexDirectionType c;\nFoo<E>* d;\n"},
      {"let a: Foo | Bar;", "Foo | Bar* a;\n"},
      {"let a: Foo & Bar;", "Foo & Bar* a;\n"},
      {"let a: ZEKCPP.Value<Foo>;", "Foo a;\n"},
      {"let a: ZEKCPP.Reference<Foo>;", "Foo& a;\n"},
      {"let a: ZEKCPP.Value;", "ZEKCPP.Value* a;\n"},
      {"let a: ZEKCPP.Other<Foo>;", "ZEKCPP.Other<Foo>* a;\n"},
      {"let a: Value<Foo>;", "Value<Foo>* a;\n"},
      {"let a: Map<string, Foo>;", "Map<std::string, Foo>* a;\n"},
      {"let a: (number);", "(number)* a;\n"},
      {"let a: number[];", "number[]* a;\n"},
      {"let a: number | string;", "number | std::string* a;\n"},
      {"let a: () => void;", "() => void* a;\n"},
      {"let a: (b: Foo) => Bar;", "(Foo* b) => Bar** a;\n"},
      {"let a: this;", "this* a;\n"},
      {"function f(x): x is Foo {}", "x is Foo** f(auto x) {}\n"},
      {"function f(x): asserts this {}", "asserts this* f(auto x) {}\n"},
  });
}

// The right side of an alias is no annotation, so it takes no star of its own: `keyof U` and
// `U[K]` print as written. Stars come back for annotations inside it, such as the return type in
// `new () => Foo`, which prints as `Foo*`. Keyword types take their C++ names at each depth shown,
// and a parameter without a type becomes `auto`.
TEST(CppTypes, TypesInTheirTypeScriptForm) {
  expect_cases({
      {"type T = [a: number, b?: string];", "type T = [auto a: number, auto b?: std::string];\n"},
      {"type T = [number, ...string[]];", "type T = [number, ...std::string[]];\n"},
      {"type T = keyof U;", "type T = keyof U;\n"},
      {"type T = unique symbol;", "type T = unique symbol;\n"},
      {"type T = readonly string[];", "type T = readonly std::string[];\n"},
      {"type T = U extends V ? X : Y;", "type T = U extends V ? X : Y;\n"},
      {"type T = U extends (infer E)[] ? E : never;", "type T = U extends (infer E)[] ? E : never;\n"},
      {"type T = typeof x<number>;", "type T = typeof x;\n"},
      {"type T = typeof a.b;", "type T = typeof a.b;\n"},
      {"type T = import('./m').Foo<Bar>;", "type T = import(\"./m\").Foo<Bar>;\n"},
      {"type T = 's' | 1 | true | 2n;", "type T = \"s\" | 1 | true | 2n;\n"},
      {"type T = `a${U}b`;", "type T = `a${U}b`;\n"},
      {"type T = U[K];", "type T = U[K];\n"},
      {"type T = { readonly [K in Keys]?: V };", "type T = {\n    readonly [K in Keys]?: V;\n};\n"},
      {"type T = { -readonly [K in Keys]-?: V };", "type T = {\n    -readonly [K in Keys]-?: V;\n};\n"},
      {"type T = { [K in U as N]: V };", "type T = {\n    [K in U]: V;\n};\n"},
      {"type T = { a: string; (x): T; new (x): T; m?(): void };",
       "type T = {\n    a: std::string;\n    (auto x) : T*;\n    new (auto x): T*;\n    m?(): void;\n};\n"},
      {"type T = { get g(): number; set s(v: string) };",
       "type T = {\n    get g(): number;\n    set s(std::string v);\n};\n"},
      {"type T = new () => Foo;", "type T = new() => Foo*;\n"},
      {"type T = abstract new <U>() => U;", "type T = abstract new <U>() => U*;\n"},
      {"type T<in out U extends V = W> = U;", "type T<in out U extends V = W> = U;\n"},
  });
}

// A mapped type without a value type has no C++ text: the print stops, naming it.
TEST(CppTypes, MappedTypeWithoutValue) {
  const char* src = "type T = { [K in U]: V };";
  // The source has a value type so that it parses as an ordinary mapped type; the hook then takes
  // the type out of the tree before the print.
  Printed p = print_module(src, {}, false, [](Module& m) {
    auto& alias = *m.body[0].as<Stmt>().as<Decl>().as<Box<TsTypeAliasDecl>>();
    alias.type_ann->as<TsMappedType>().type_ann.reset();
  });
  // A stopped print gives its message in `text`, in place of the module's output.
  EXPECT_EQ(p.text, "error: the mapped type [K in ...] has no value type, which C++ output cannot leave out");
  // The error's place is the opening brace of the mapped type, offset 9 in the source, not the
  // start of the alias.
  EXPECT_EQ(p.error_span.lo.value, pos_of(p, src, "{ [K"));
}

}  // namespace
}  // namespace zek::cpp_test
