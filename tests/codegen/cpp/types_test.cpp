// Types: keyword types as C++ names, annotations of other types as pointers, and the value
// and reference annotations of the runtime.
#include <gtest/gtest.h>

#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;

TEST(CppTypes, Annotations) {
  expect_cases({
      {"let a: any;", "let std::any a;\n"},
      {"let a: boolean;", "let bool a;\n"},
      {"let a: string;", "let std::string a;\n"},
      {"let a: null; let b: undefined; let c: void;", "let nullptr a;\nlet nullptr b;\nlet void c;\n"},
      {"let a: unknown; let b: object; let c: symbol; let d: bigint; let e: never; let f: number;",
       "let unknown a;\nlet object b;\nlet symbol c;\nlet bigint d;\nlet never e;\nlet number f;\n"},
      {"let a: Foo;", "let Foo* a;\n"},
      {"let a: Foo | Bar;", "let Foo | Bar* a;\n"},
      {"let a: Foo & Bar;", "let Foo & Bar* a;\n"},
      {"let a: ZEKCPP.Value<Foo>;", "let Foo a;\n"},
      {"let a: ZEKCPP.Reference<Foo>;", "let Foo& a;\n"},
      {"let a: ZEKCPP.Value;", "let ZEKCPP.Value* a;\n"},
      {"let a: ZEKCPP.Other<Foo>;", "let ZEKCPP.Other<Foo>* a;\n"},
      {"let a: Value<Foo>;", "let Value<Foo>* a;\n"},
      {"let a: Map<string, Foo>;", "let Map<std::string, Foo>* a;\n"},
      {"let a: (number);", "let (number)* a;\n"},
      {"let a: number[];", "let number[]* a;\n"},
      {"let a: number | string;", "let number | std::string* a;\n"},
      {"let a: () => void;", "let () => void* a;\n"},
      {"let a: (b: Foo) => Bar;", "let (Foo* b) => Bar** a;\n"},
      {"let a: this;", "let this* a;\n"},
      {"function f(x): x is Foo {}", "x is Foo** f(auto x) {}\n"},
      {"function f(x): asserts this {}", "asserts this* f(auto x) {}\n"},
  });
}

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
  Printed p = print_module(src, {}, false, [](Module& m) {
    auto& alias = *m.body[0].as<Stmt>().as<Decl>().as<Box<TsTypeAliasDecl>>();
    alias.type_ann->as<TsMappedType>().type_ann.reset();
  });
  EXPECT_EQ(p.text, "error: the mapped type [K in ...] has no value type, which C++ output cannot leave out");
  EXPECT_EQ(p.error_span.lo.value, pos_of(p, src, "{ [K"));
}

}  // namespace
}  // namespace zek::cpp_test
