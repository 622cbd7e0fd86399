// Declarations, classes and functions.
#include <gtest/gtest.h>

#include "cpp_print_support.h"

namespace zek::cpp_test {
namespace {

using namespace zek::ast;

// The type moves in front of each declarator, so `let a = 1, b = 2` repeats it: `auto a = 1, auto
// b = 2`. With no annotation it is `auto`, `string` becomes `std::string`, and named types such as
// Foo or T become pointers, while `number` stays. `declare` turns into `extern` on a variable but
// vanishes from a function, whose missing body already makes it a declaration. `async` and `*`
// vanish from a function declaration as well.
TEST(CppDeclarations, VariablesAndFunctions) {
  expect_cases({
      {"let a = 1, b = 2;", "auto a = 1, auto b = 2;\n"},
      {"var c: number = 2;", "number c = 2;\n"},
      {"const s: string = 'x';", "const std::string s = \"x\";\n"},
      {"declare let d: Foo;", "extern Foo* d;\n"},
      {"declare const c: number;", "extern const number c;\n"},
      {"function f(a: number): number { return a; }", "number f(number a) {\n    return a;\n}\n"},
      {"function g() {}", "auto g() {}\n"},
      {"declare function h(): void;", "void h();\n"},
      {"function k<T>(a: T, b?: Foo): Foo {}", "Foo* k<T>(T* a, Foo* b?) {}\n"},
      {"function r(...rest) {}", "auto r(...auto rest) {}\n"},
      {"function d(a = 1) {}", "auto d(auto a = 1) {}\n"},
      {"function p([, b], { a: c, e = 1, ...f }) {}", "auto p([, auto b], { a: auto c , e =1 , ...auto f }) {}\n"},
      {"async function* q() { yield 1; yield* a; await x; }",
       "auto q() {\n    yield 1;\n    yield* a;\n    await x;\n}\n"},
  });
}

// Types in an alias or as type arguments carry no pointer star (`Map<K, Foo>`), unlike the value
// type of an index signature (`V*`). Interface members keep the name-first order, but their
// parameters are written type first.
TEST(CppDeclarations, TypeScriptForms) {
  expect_cases({
      {"const enum E { A, B = 2 }", "enum class E {\n    A,\n    B = 2\n};\n"},
      {"enum F { 'a-b' }", "enum class F {\n    \"a-b\"\n};\n"},
      {"type T = string;", "type T = std::string;\n"},
      {"type U<K> = Map<K, Foo>;", "type U<K> = Map<K, Foo>;\n"},
      {"interface I extends A, B<T> { x: number; m(a: string): void; }",
       "interface I extends A, B<T> {\n    x: number;\n    m(std::string a): void;\n}\n"},
      {"interface J {}", "interface J {\n}\n"},
      {"declare interface K { readonly [k: string]: V; }", "declare interface K {\n    readonly [std::string k]: V*;\n}\n"},
  });
}

// The dialect reads no namespaces: the trees are built as a pass would build them.
TEST(CppDeclarations, Namespaces) {
  // The snippet only supplies the two items that become the body of N. It holds no comment, so the
  // callback runs twice, and it works because it takes everything from the tree it is given.
  Printed p = print_module("const a = 1; {}", {}, false, [](Module& m) {
    List<ModuleItem> items;
    // The items are moved out before the clear below, which would otherwise destroy them.
    items.push_back(std::move(m.body[0]));
    items.push_back(std::move(m.body[1]));
    m.body.clear();
    m.body.push_back(namespace_item("N", TsNamespaceContent(TsModuleBlock{SourceSpan(), std::move(items)})));
    m.body.push_back(namespace_item("E", TsNamespaceContent(TsModuleBlock{SourceSpan(), {}})));
    auto bodiless = namespace_item("m", std::nullopt);
    // The reference points into `bodiless`, so the changes through it must come before the move
    // into the module body.
    auto& d = *bodiless.as<Stmt>().as<Decl>().as<Box<TsModuleDecl>>();
    d.declare = true;
    d.id = IdentOrStr(Str{SourceSpan(), Atom("m"), std::nullopt});
    m.body.push_back(std::move(bodiless));
  });
  // A block ends no line of its own, so the "}" of N follows the "{}" directly. The bodiless
  // module ends after its quoted name with a blank and no semicolon.
  EXPECT_EQ(p.text, "module N {\n    const auto a = 1;\n    {}}\nmodule E {\n}\ndeclare module \"m\" \n");
}

// `public` and `abstract` are dropped, `protected`, `private`, `static` and `readonly` stay. An
// `implements` list is separated by blanks, not commas. The return type of a method follows its
// parameters (`m(auto a): R*`), but that of a private one comes before them (`#m-> R*(auto a)`).
// `export` is not written on a class, and decorators get a line of their own.
TEST(CppDeclarations, Classes) {
  expect_cases({
      {"class A {}", "class A {\n}\n"},
      {"class A<T> extends B<T> implements I, J<T> { }", "class A<T> extends B<T> implements I J<T> {\n}\n"},
      {"class A { x: number = 1; public y; protected z: Foo; private static readonly w = (a, b); }",
       "class A {\n    x: number = 1;\n    y;\n    protected z: Foo*;\n    private static readonly w = (a, b);\n}\n"},
      {"class A { constructor(private readonly a: T, readonly x, b) {} }",
       "class A {\n    constructor(private readonly T* a, readonly auto x, auto b){}\n}\n"},
      {"class A { constructor(); }", "class A {\n    constructor();\n}\n"},
      {"class A { m(a): R { } static s() {} get g(): number { return 1; } set g(v) {} async n() {} *gen() {} }",
       "class A {\n    m(auto a): R* {}\n    static s() {}\n    get g(): number {\n        return 1;\n    }\n"
       "    set g(auto v) {}\n    async n() {}\n    *gen() {}\n}\n"},
      {"class A { #p: number = 1; #m(a): R { } static #s() {} }",
       "class A {\n    #p: number = 1;\n    #m-> R*(auto a) {}\n    static #s() {}\n}\n"},
      {"class A { static { a(); } }", "class A {\n    static{\n        a();\n    }\n}\n"},
      {"class A { [k: string]: number; }", "class A {\n    [std::string k]: number\n}\n"},
      {"class A { m(): void; }", "class A {\n    m(): void;\n}\n"},
      {"abstract class A { abstract m(): void; }", "class A {\n    m(): void;\n}\n"},
      {"@dec class A {}", "@dec\nclass A {\n}\n"},
      {"@dec export class A {}", "@dec\nclass A {\n}\n"},
      {"let c = class { };", "auto c = class {\n};\n"},
      {"let c = class D<T> { };", "auto c = class D<T> {\n};\n"},
  });
}

// Unlike declarations, function expressions keep the `function` keyword together with `async` and
// `*`. A return type stands between the name and the parameters, as in `g-> R*(auto a)`, and
// without one nothing is written in its place.
TEST(CppDeclarations, FunctionExpressions) {
  expect_cases({
      {"let f = function g(a): R { return a; };",
       "auto f = function g-> R*(auto a) {\n    return a;\n};\n"},
      {"let f = async function () {};", "auto f = async function() {};\n"},
      {"let f = function* () {};", "auto f = function*() {};\n"},
  });
}

}  // namespace
}  // namespace zek::cpp_test
