// Declarations, classes, functions and object literals.
#include <algorithm>

#include <gtest/gtest.h>

#include "codegen/kotlin/emitter.h"
#include "kotlin_print_support.h"
#include "visit/visitors.h"

namespace zek::kotlin_test {
namespace {

// One row of a table: the source given to the printer and the whole text expected back, final
// newline included. For input that the printer refuses, `want` is the message, which begins with
// `error:` and ends with the place in brackets.
struct Case {
  const char* src;
  const char* want;
};

// `const` becomes `val`, while `let` and `var` both become `var`. A declaration of several
// variables is split into one line for each, and a type is printed where the source has one, so
// `const a = 1` stays without.
TEST(KotlinDeclarations, Variables) {
  const Case cases[] = {
      {"const a = 1;", "val a = 1\n"},
      {"let b;", "var b\n"},
      {"var c: number = 2;", "var c: Number = 2\n"},
      {"let a = 1, b = 2;", "var a = 1\nvar b = 2\n"},
      {"const [a, b] = xs;", "val [a, b] = xs\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// An array or object pattern's annotation follows the pattern on the same line, and the text
// after it goes on from there (parameters, declarations, optional patterns).
TEST(KotlinDeclarations, AnnotatedPatterns) {
  // The question mark of an optional pattern moves behind the type, because Kotlin marks the type
  // as nullable and not the name: `[a]?: number[]` prints as `[a]: ZEKArray<Number>?`. A tuple
  // such as `[number]` prints as an array too.
  const Case cases[] = {
      {"function f({ a }: any, [b]: number[]): void {}", "fun f({ a  }: Any, [b]: ZEKArray<Number>): Unit {}\n"},
      {"const [a, b]: number[] = xs;", "val [a, b]: ZEKArray<Number> = xs\n"},
      {"const { a }: T = o;", "val { a  }: T = o\n"},
      {"function f([a]?: number[], { b }?: Opts) {}", "fun f([a]: ZEKArray<Number>?, { b  }: Opts?) {}\n"},
      {"let [x]: [number] = t; f(x);", "var [x]: ZEKArray<Number> = t\nf(x)\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
  // The annotation's type keeps its points where it is written.
  const Printed p = print_module("const [a]: string = xs;");
  // The check below uses fixed offsets into this text, so the test ends here if the text differs.
  ASSERT_EQ(p.text, "val [a]: String = xs\n");
  // `string` starts at offset 11 of `const [a]: string`, and `String` at offset 9 of `val [a]:
  // String`, since `val` is two letters shorter than `const`. An entry must tie these two points
  // together.
  EXPECT_TRUE(std::ranges::any_of(p.entries, [&](const SourceMapEntry& e) { return e.pos == p.start + 11 && e.offset == 9; }));
}

// Two ways a variable's value is printed other than as written: as the body of a lazy delegate,
// and as a float literal.
TEST(KotlinDeclarations, LazyAndFloatVariables) {
  auto lazy = print_module("const a = f();", {}, false, [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
    // The mark is set on the parsed declarator, as the source text carries nothing that asks for
    // it. The initializer `f()` then becomes the body of the `lazy` block instead of following an
    // equals sign.
    m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].is_lazy = true;
  });
  EXPECT_EQ(lazy.text, "val a by lazy {\n    f()\n}\n");
  codegen::kotlin::EmitterConfig floats;
  // With this option `(1.5).toFloat()` is folded to `1.5f`. The variable is then declared as
  // `Number` even where the source gives no type, as Kotlin would otherwise infer `Float`; the
  // second check shows that a written type is not doubled.
  floats.float_literals = true;
  EXPECT_EQ(kotlin("let x = (1.5).toFloat();", floats), "var x: Number = 1.5f\n");
  EXPECT_EQ(kotlin("let x: number = (1.5).toFloat();", floats), "var x: Number = 1.5f\n");
}

// An async function becomes a `suspend fun` whose body runs in a coroutine's `async` block, so its
// `return` needs the label `@async`. `ZEKPromise<string>` turns into `Deferred<String>`, but
// without a type argument the name is kept, as is `Promise<string>`. The rows for `async`,
// `getByJs` and a function returning `Deferred` print `suspend` without being marked async, and
// these keep a plain body and a plain `return`. A signature without a body prints nothing.
TEST(KotlinDeclarations, Functions) {
  const Case cases[] = {
      {"function f(a: number, b?: string): void {}", "fun f(a: Number, b: String?): Unit {}\n"},
      {"function f(...args: string[]) {}", "fun f(vararg args: ZEKArray<String>) {}\n"},
      {"function f(b: number = 1) {}", "fun f(b: Number = 1) {}\n"},
      {"function f(): void;", ""},
      {"async function f(): ZEKPromise<string> { return g(); }",
       "suspend fun f(): Deferred<String> = CoroutineScope(Dispatchers.Default).async {\n    return@async g()\n}\n"},
      {"async function f(): ZEKPromise { }", "suspend fun f(): ZEKPromise = CoroutineScope(Dispatchers.Default).async {}\n"},
      {"async function f(): Promise<string> { }",
       "suspend fun f(): Promise<String> = CoroutineScope(Dispatchers.Default).async {}\n"},
      {"function async() {}", "suspend fun async() {}\n"},
      {"function f(): Deferred<number> { return g(); }", "suspend fun f(): Deferred<Number> {\n    return g()\n}\n"},
      {"function getByJs(): ZEKPromise<number> { return g(); }",
       "suspend fun getByJs(): Deferred<Number> {\n    return g()\n}\n"},
      {"function* g() {}", "fun* g() {}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// Prints `fn_src` (a function declaration first) with the decorators `decorators` on its
// function; the parser keeps decorators on classes only, so they are read from one.
std::string decorated_fn(std::string_view decorators, std::string_view fn_src) {
  // The class carrying the decorators becomes item 0 of the module and the function item 1; the
  // steps below rely on that order.
  std::string src = std::string(decorators) + " class D {}\n" + std::string(fn_src);
  return print_module(src, {}, false, [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
    // The decorators must be moved out before the erase, which destroys the class that owns them.
    auto decs = std::move(m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_->decorators);
    // With the class gone the function is item 0, and the printed text holds nothing of the helper
    // class.
    m.body.erase(m.body.begin());
    auto& fn = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function;
    fn.decorators = std::move(decs);
  }).text;
}

// `reified` is written on the type parameter, whereas `inline` goes before `fun`. With `@Rename`
// the overloads take the name `f`, the function itself becomes `f_origin`, and the call in an
// overload's own `return` is changed to match. The call inside the `if` keeps the name `f`.
// Decorators placed before `@Overload` belong to the first overload, which is why `reified` is on
// `f(a: T)` and not on the function after it.
TEST(KotlinDeclarations, DecoratedFunctions) {
  struct DCase {
    const char* decorators;
    const char* src;
    const char* want;
  };
  const DCase cases[] = {
      {"@keyword(\"inline\") @keyword(\"reified\")", "function f<T>(x: T) {}", "inline fun <reified T> f(x: T) {}\n"},
      {"@Suppress(\"X\")", "function f() {}", "@Suppress(\"X\")\nfun f() {}\n"},
      {"@throws @argumentLabel(\"x\") @withType(T) @ZEKOverloadDecl", "function f() {}", "fun f() {}\n"},
      {"@Overload(function (a: number) { return f(a, 1); }, function () { if (a) { return f(0, 1); } }) @Rename",
       "function f(a: number, b: number) {}",
       "fun f(a: Number) {\n    return f_origin(a, 1)\n}\nfun f() {\n    if (a) {\n        return f(0, 1)\n    }\n}\n"
       "fun f_origin(a: Number, b: Number) {}\n"},
      {"@keyword(\"reified\") @Overload(function <T>(a: T) {})", "function f<T>(a: T, b: number) {}",
       "fun <reified T> f(a: T) {}\nfun <T> f(a: T, b: Number) {}\n"},
  };
  // The message shows the decorators, because several rows share the same function source.
  for (const auto& c : cases) EXPECT_EQ(decorated_fn(c.decorators, c.src), c.want) << c.decorators;
}

// A function type becomes a `typealias` unless it has a rest parameter. Kotlin function types
// cannot hold a `vararg`, so that one is written as a `fun interface` with an `invoke` operator,
// whose `void` result is left out instead of being printed as `Unit`.
TEST(KotlinDeclarations, TypeAliasesEnumsAndModules) {
  // In these enums the first member settles the base: a number or no value gives `Int`, a string
  // or a value known only at run time gives `String`, and later members must fit it. Values
  // computed from other members follow JavaScript's 32-bit operators. With A = 4, B = 5 and C =
  // -10, `C >>> 28` is 15, its complement is -16, and -16 ^ 4 gives D = -12; `C >> 1` is -5, and
  // -5 & 7 gives F = 3. `(1 << 30) * 4` is 4294967296, beyond a Kotlin `Int`, and is refused.
  const Case cases[] = {
      {"type A = string;", "typealias A = String\n"},
      {"type F<T> = (a: T) => void;", "typealias F<T> = (a: T) -> Unit\n"},
      {"type V = (x: number, ...rest: string[]) => number;",
       "fun interface V {\n    operator fun invoke(x: Number, vararg rest: ZEKArray<String>) : Number\n}\n"},
      {"type V = (...rest: string[]) => void;", "fun interface V {\n    operator fun invoke(vararg rest: ZEKArray<String>)\n}\n"},
      {"enum E { A = 1, B = 2 }", "enum class E(override val value: Int) : ZEKEnumInt {\n    A(1),\n    B(2)\n}\n"},
      // A number in an enum of strings is no String argument: refused with its place.
      {"enum E { A = \"a\", B = 2 }", "error: the enum member 'E.B' has the value 2, which the String base of a Kotlin enum of strings cannot hold (at <anon>:1:19)"},
      {"enum E { A = +(2) }", "enum class E(override val value: Int) : ZEKEnumInt {\n    A(+(2))\n}\n"},
      {"enum E { A = -x }", "enum class E(override val value: String) : ZEKEnumString {\n    A(-x)\n}\n"},
      {"enum E {}", "enum class E(override val value: Int) : ZEKEnumInt {\n}\n"},
      {"enum E { A }", "enum class E(override val value: Int) : ZEKEnumInt {\n    A\n}\n"},
      // A negative number is a number: the enum is Int-based.
      {"enum E { A = -1, B = 0 }", "enum class E(override val value: Int) : ZEKEnumInt {\n    A(-1),\n    B(0)\n}\n"},
      // A value computed from numbers is a number; one computed from other members is written
      // as its number (a Kotlin entry is no Int), and so is a member without one after it.
      {"enum E { A = 1 << 0, B = 1 << 1, AB = A | B }",
       "enum class E(override val value: Int) : ZEKEnumInt {\n    A(1 shl 0),\n    B(1 shl 1),\n    AB(3)\n}\n"},
      {"enum E { A = 1 << 2, B, C = E.B * -2, D = ~(C >>> 28) ^ A, F = C >> 1 & 7 }",
       "enum class E(override val value: Int) : ZEKEnumInt {\n    A(1 shl 2),\n    B(5),\n    C(-10),\n    D(-12),\n"
       "    F(3)\n}\n"},
      {"enum E { A = 1, B = A << 3, C }",
       "enum class E(override val value: Int) : ZEKEnumInt {\n    A(1),\n    B(8),\n    C(9)\n}\n"},
      {"enum E { A = 1, B = g(), C }",
       "error: the enum member 'E.C' has no value and follows a member whose value is computed at run time, which a "
       "Kotlin enum cannot write (at <anon>:1:26)"},
      {"enum E { A = 3, B = A + 0.5 }",
       "error: the enum member 'E.B' has the value 3.5, which the Int base of a Kotlin enum cannot hold (at <anon>:1:17)"},
      {"enum E { A = 1 << 30, B = A * 4 }",
       "error: the enum member 'E.B' has the value 4294967296, which the Int base of a Kotlin enum cannot hold (at "
       "<anon>:1:23)"},
      {"enum E { A = 1, B = A | g() }",
       "error: the enum member 'E.B' is computed from other members with more than numbers and their operators, which a "
       "Kotlin enum cannot write (at <anon>:1:17)"},
      {"enum E { A = f(), B = 2 }",
       "error: the enum member 'E.B' has the value 2, which the String base of a Kotlin enum of strings cannot hold (at "
       "<anon>:1:19)"},
      // A string among numbers has no Int to be.
      {"enum E { A = 1, B = \"b\" }",
       "error: the enum member 'E.B' has a string value, which the Int base of a Kotlin enum of numbers cannot hold (at "
       "<anon>:1:17)"},
      {"enum E { A, B = `b` }",
       "error: the enum member 'E.B' has a string value, which the Int base of a Kotlin enum of numbers cannot hold (at "
       "<anon>:1:13)"},
      // A member of an enum printed before is read as its value: the number of an Int-based one
      // (the count goes on from it), the string of a String-based one.
      {"enum E { X = 3 } enum F { Y = E.X, Z } enum G { A = E.X.value | 4 }",
       "enum class E(override val value: Int) : ZEKEnumInt {\n    X(3)\n}\nenum class F(override val value: Int) : "
       "ZEKEnumInt {\n    Y(3),\n    Z(4)\n}\nenum class G(override val value: Int) : ZEKEnumInt {\n    A(7)\n}\n"},
      {"enum S { P = \"p\" } enum T { U = S.P, V = \"v\" }",
       "enum class S(override val value: String) : ZEKEnumString {\n    P(\"p\")\n}\nenum class T(override val value: "
       "String) : ZEKEnumString {\n    U(S.P.value),\n    V(\"v\")\n}\n"},
      // A division the passes cast to Number is no Int: written as its number when whole.
      {"enum E { A = 1, B = (10 as Number) / 2, C }",
       "enum class E(override val value: Int) : ZEKEnumInt {\n    A(1),\n    B(5),\n    C(6)\n}\n"},
      {"enum E { A = (10 as Number) / 4 }",
       "error: the enum member 'E.A' has the value 2.5, which the Int base of a Kotlin enum cannot hold (at <anon>:1:10)"},
      {"interface A<T> extends B, C<T> { x: number }", "interface A<T> : B, C<T> {\n    var x: Number\n}\n"},
      {"interface A {}", "interface A {\n}\n"},
  };
  // Refused enums go through the same comparison, since the message comes back as the text. Its
  // line and column count from 1 and point at the member's name: `B` at offset 18 is reported as
  // `1:19`.
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// Kotlin classes are final unless marked, so a class prints as `open` so that others can extend
// it. The rows without `open` are the abstract class, the one marked `@final` and
// `FooReactiveObject`. The base class and the implemented interfaces share one list after the
// colon, base class first.
TEST(KotlinDeclarations, Classes) {
  // Members are `open` as well, except where Kotlin forbids or does not need it: private,
  // abstract, overriding and inline ones, and constructors. `x!` becomes `lateinit`, as the source
  // promises a later value. With `@by("lazy")` the initializer moves into the delegate's block,
  // and without an initializer the property is printed plain. Methods and constructors without a
  // body print nothing, apart from an abstract method and the external one, which is printed
  // without its braces. A static block becomes `init`.
  const Case cases[] = {
      {"class A {}", "open class A {\n}\n"},
      {"abstract class A {}", "abstract class A {\n}\n"},
      {"@final class A {}", "class A {\n}\n"},
      {"class FooReactiveObject {}", "class FooReactiveObject {\n}\n"},
      {"@keyword(\"interface\") class A {}", "open interface A {\n}\n"},
      {"@keyword(\"data\") class A {}", "open data class A {\n}\n"},
      {"class A extends B implements C, D {}", "open class A : B, C, D {\n}\n"},
      {"class A implements C {}", "open class A : C {\n}\n"},
      {"class A extends B<T> {}", "open class A : B<T> {\n}\n"},
      {"class A { x: number = 1; }", "open class A {\n    open var x: Number = 1\n}\n"},
      // An optional property starts as null: Kotlin has no property without a first value.
      // An abstract one, and one with a delegate, take none.
      {"class A { private x?: string; }", "open class A {\n    private var x: String? = null\n}\n"},
      {"abstract class A { abstract x?: string; @by(\"notNull\") y?: string; }",
       "abstract class A {\n    abstract var x: String?\n    open var y: String? by kotlin.properties.Delegates.notNull()\n}\n"},
      {"class A { readonly y: number; }", "open class A {\n    open val y: Number\n}\n"},
      {"class A { x!: string; }", "open class A {\n    open lateinit var x: String\n}\n"},
      {"class A { @by(\"notNull\") x: string; }", "open class A {\n    open var x: String by kotlin.properties.Delegates.notNull()\n}\n"},
      {"class A { @by(\"lazy\") x = f(); }", "open class A {\n    open var x by lazy {\n        f()\n    }\n}\n"},
      {"class A { @by(\"lazy\") x: number; }", "open class A {\n    open var x: Number\n}\n"},
      {"class A { m(x: number): void {} }", "open class A {\n    open fun m(x: Number): Unit {}\n}\n"},
      {"class A { private m() {} }", "open class A {\n    private fun m() {}\n}\n"},
      {"class A { override m() {} }", "open class A {\n    override fun m() {}\n}\n"},
      {"abstract class A { abstract m(): void; }", "abstract class A {\n    abstract fun m(): Unit\n}\n"},
      {"class A { m(): void; }", "open class A {\n}\n"},
      {"class A { get x(): number { return 1; } }", "open class A {\n    open fun get x(): Number {\n        return 1\n    }\n}\n"},
      {"class A { async m(): ZEKPromise<number> { return 1; } }",
       "open class A {\n    open suspend fun m(): Deferred<Number> = CoroutineScope(Dispatchers.Default).async {\n        "
       "return@async 1\n    }\n}\n"},
      {"class A { getByJs(): ZEKPromise<number> { return g(); } }",
       "open class A {\n    open suspend fun getByJs(): Deferred<Number> {\n        return g()\n    }\n}\n"},
      {"class A { @keyword(\"inline\") m() {} }", "open class A {\n    inline fun m() {}\n}\n"},
      {"class A { @keyword(\"external\") m(): number {} }", "open class A {\n    open external fun m(): Number\n}\n"},
      {"class A { constructor(public x: number, y: string) { f(); } }",
       "open class A {\n    constructor(public x: Number, y: String){\n        f()\n    }\n}\n"},
      {"class A { constructor(x: number); }", "open class A {\n}\n"},
      {"class A { static { f(); } }", "open class A {\n    init {\n        f()\n    }\n}\n"},
      {"class A { ; }", "open class A {\n}\n"},
      {"class A { #x = 1; }", "open class A {\n    #x = 1\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// A member named by a string or number literal is named by the text the program reads it back
// by (0x10 is "16"), in backticks; one that no JVM name can hold stops the print at its place.
TEST(KotlinDeclarations, LiteralMemberNames) {
  // Numbers are named by JavaScript's text for their value, so `1e21` becomes `1e+21`. A string in
  // computed brackets counts as a literal name as well, and `'in'` needs the backticks because it
  // is a Kotlin keyword. The refused names contain a dot, a slash or a colon, or are empty. The
  // reported place is the literal itself: for `['']` that is column 12, one past the bracket.
  const Case cases[] = {
      {"class A { 4: number = 1; 0x10 = 2; 1e21 = 3; 'a-b': string; ['c d'] = 4; 5() {} 'in'() {} }",
       "open class A {\n    open var `4`: Number = 1\n    open var `16` = 2\n    open var `1e+21` = 3\n"
       "    open var `a-b`: String\n    open var `c d` = 4\n    open fun `5`() {}\n    open fun `in`() {}\n}\n"},
      {"interface I { 7: string; 'a-b'(): void; ok: number }",
       "interface I {\n    var `7`: String\n    fun `a-b`()\n    var ok: Number\n}\n"},
      {"class A { 1.5 = 1; }",
       "error: the member name \"1.5\" cannot be a Kotlin name; give the member a name of its own (at <anon>:1:11)"},
      {"class A {\n  'a/b'() {} }",
       "error: the member name \"a/b\" cannot be a Kotlin name; give the member a name of its own (at <anon>:2:3)"},
      {"class A { [''] = 1; }",
       "error: the member name \"\" cannot be a Kotlin name; give the member a name of its own (at <anon>:1:12)"},
      {"interface I { 'x:y': number }",
       "error: the member name \"x:y\" cannot be a Kotlin name; give the member a name of its own (at <anon>:1:15)"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// Overloads are printed before the member they belong to. Without `@Rename` the class's own
// constructor stays a constructor after the extra one. With it, the own constructor is printed as
// the ordinary method `constructor_origin`, and `this.constructor(a, 1)` in the overload is
// redirected there. Methods work alike: `this.m(0, 1)` becomes `this.m_origin(0, 1)`, and `@Ann`
// stands on the first overload alone. A method without a body takes its overloads with it, so
// nothing of them is printed.
TEST(KotlinDeclarations, Overloads) {
  const Case cases[] = {
      // Class-level overloads are extra constructors; with Rename the class's own
      // constructor becomes a method they call (a call nested in an if is left alone).
      {"@Overload(function (a: number) { this.constructor(a, 1); if (a) { this.constructor(a, 2); } }) @Rename "
       "class A { constructor(a: number, b: number) { f(); } }",
       "open class A {\n    constructor(a: Number){\n        this.constructor_origin(a, 1)\n        if (a) {\n            "
       "this.constructor(a, 2)\n        }\n    }\n    open fun constructor_origin(a: Number, b: Number) {\n        f()\n    "
       "}\n}\n"},
      {"@Overload(function () { f(); }) class A { constructor() {} }",
       "open class A {\n    constructor(){\n        f()\n    }\n    constructor(){}\n}\n"},
      // Method overloads: the decorators before the Overload go to its first function.
      {"class A { @Ann @Overload(function (a: number) { return this.m(a, 1); }, function () { return this.m(0, 1); }) @Rename "
       "m(a: number, b: number) {} }",
       "open class A {\n    @Ann\n    open fun m(a: Number) {\n        return this.m_origin(a, 1)\n    }\n    open fun m() {\n"
       "        return this.m_origin(0, 1)\n    }\n    open fun m_origin(a: Number, b: Number) {}\n}\n"},
      {"class A { @Overload(function () {}) m(): void; }", "open class A {\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// The printer takes companion members from a list of their own, so the test fills that list by
// hand before the print. `x` and `n` lose the `open` that `m` keeps, since Kotlin objects cannot
// be extended.
TEST(KotlinDeclarations, CompanionObjects) {
  // The Kotlin passes move static members to the companion list; none of them is open.
  auto text = print_module("class A { static x = 1; static { f(); } m() {} static n() {} }", {}, false,
                           [](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
                             auto& cls = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
                             // Members that stay in the class are gathered here in their source
                             // order.
                             ast::List<ast::ClassMember> rest;
                             for (auto& member : cls.body) {
                               // The kind is tested before each `as`, which needs the member to be
                               // of that kind. A static block counts by its kind alone, while
                               // properties and methods count by their flag.
                               bool is_static = member.is<ast::StaticBlock>() ||
                                                (member.is<ast::ClassProp>() && member.as<ast::ClassProp>().is_static) ||
                                                (member.is<ast::ClassMethod>() && member.as<ast::ClassMethod>().is_static);
                               (is_static ? cls.companion : rest).push_back(std::move(member));
                             }
                             // The loop has moved the members out of `body`, so the old list must
                             // be replaced before the print reads it.
                             cls.body = std::move(rest);
                           }).text;
  EXPECT_EQ(text,
            "open class A {\n    open fun m() {}\n    companion object {\n        var x = 1\n        init {\n            f()\n"
            "        }\n        fun n() {}\n    }\n}\n");
}

// A struct's properties become parameters of the primary constructor, and one without properties
// has no parameter list. The source position and `@reactive` decorators add a body with overrides
// after that list, and the name given to `@reactive` is the class that the override constructs. In
// a JSON class each property needs a first value or `lateinit`: `Boolean` starts as `false`
// because Kotlin allows no `lateinit` on primitive types, `String` gets `lateinit`, and an
// optional one starts as `null`. An extension class disappears, and its methods and getters become
// functions on `S`.
TEST(KotlinDeclarations, StructAndJsonClasses) {
  const Case cases[] = {
      {"@struct class P { x: number; y?: Int; }", "open class P (\n    open var x: Number,\n    open var y: Int? = null,\n)\n"},
      {"@struct class P {}", "open class P {\n}\n"},
      {"@struct @ZEKSourceMapPosition(1, 2) @reactive(\"R\") class P { x: number; }",
       "open class P (\n    open var x: Number,\n) {\n    override fun `__$getOriginalPosition`(): ZEKSourceMapPosition? {\n        "
       "return ZEKSourceMapPosition(1, 2)\n    }\n    override fun __v_create(__v_isReadonly: Boolean, __v_isShallow: "
       "Boolean, __v_skip: Boolean): ZEKReactiveObject {\n        return R(this, __v_isReadonly, __v_isShallow, __v_skip)\n    }\n}\n"},
      {"@JSONObject class J { a: Boolean; b: String; c?: number; }",
       "open class J {\n    open var a: Boolean = false\n    open lateinit var b: String\n    open var c: Number? = null\n}\n"},
      {"@extension class S { twice(): number { return 2; } get n(): number { return 1; } }",
       "fun S.twice(): Number {\n    return 2\n}\nfun S.n(): Number {\n    return 1\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

// A member made by hand with no place in the source: `override fun extra() { return p }`.
ast::ClassMember extra_member() {
  ast::Function f;
  ast::List<ast::Stmt> body;
  body.push_back(ast::Stmt(ast::ReturnStmt{SourceSpan(), ast::Box<ast::Expr>(ast::Expr(ast::Ident{SourceSpan(), Atom("p"), false}))}));
  // The body matters: a method without one is taken as a signature, which an ordinary class does
  // not print, and the comparisons would then have no member to see.
  f.body = ast::BlockStmt{SourceSpan(), std::move(body)};
  // The values are given by position, so this call depends on the order of the fields in
  // `ClassMethod`. Several of them are plain booleans, and swapping those there would still
  // compile here.
  ast::ClassMethod method{SourceSpan(), ast::PropKey(ast::Ident{SourceSpan(), Atom("extra"), false}),
                          ast::Box<ast::Function>(std::move(f)), ast::MethodKind::Method, false, std::nullopt, false,
                          false, true};
  return ast::ClassMember(std::move(method));
}

// Gives each class named A the extra member before its member `before`.
struct ExtraForA final : codegen::kotlin::PrintedMembers {
  size_t before = 0;
  // The name alone decides, and the class itself is not looked at. Each call builds a new member,
  // so one object can serve several prints or several classes named A.
  std::optional<Member> member_for(const ast::Ident& name, const ast::Class&) const override {
    if (name.sym.str() != "A") return std::nullopt;
    return Member{before, extra_member()};
  }
};

// Puts the extra member into each class named A of the tree, where ExtraForA says.
struct ExtraInTree : visit::VisitMut {
  size_t before = 0;
  void visit_mut_decl(ast::Decl& n) override {
    // `get_if` gives null for a declaration of another kind, which then goes straight on to the
    // walk below.
    if (auto* c = n.get_if<ast::ClassDecl>(); c && c->ident.sym.str() == "A") {
      auto& body = c->class_->body;
      // Inserting past the end of a vector is undefined, so the index is held to the size of the
      // body. The rows below stay within that size, and the largest index used appends the member.
      body.insert(body.begin() + ptrdiff_t(std::min(before, body.size())), extra_member());
    }
    // The walk must go on into the children, otherwise the class A inside `function f` would be
    // missed. It comes after the insertion, so it also passes through the new member, which
    // contains no class.
    visit::visit_mut_children_with(n, *this);
  }
};

// A member given as the class is printed prints as the same member in the tree would, whatever
// the class's kind and wherever the member stands.
TEST(KotlinDeclarations, MembersGivenInPrint) {
  // The rows put the member at the start, middle and end of a class, and into empty, declared,
  // struct, extension, nested and exported ones. The row with class B checks that a class of
  // another name is left alone.
  const struct {
    const char* src;
    size_t before;
  } cases[] = {
      {"class A { x = 1; f() {} }", 0},
      {"class A { x = 1; f() {} }", 1},
      {"class A { x = 1; f() {} }", 2},
      {"class A {}", 0},
      {"class A { constructor(a: number) {} static s = 1; }", 1},
      {"declare class A {}", 0},
      {"@struct class A {}", 0},
      {"@struct class A { x: number; }", 1},
      {"@extension class A { twice(): number { return 2; } }", 1},
      {"function f() { class A { y = 2; } return 1; }", 0},
      {"class B { m() {} } class A { n() {} }", 1},
      {"export class A { x = 1; }", 0},
  };
  for (const auto& c : cases) {
    // The expected text is not written out but printed from the changed tree. The test therefore
    // holds the two ways equal, and a change in how members are printed does not break it.
    const std::string in_tree = print_module(c.src, {}, false, [&](ast::Module& m, codegen::kotlin::KotlinEmitter&) {
                                  ExtraInTree adder;
                                  adder.before = c.before;
                                  for (auto& item : m.body) visit::visit_mut_with(item, adder);
                                }).text;
    ExtraForA given;
    given.before = c.before;
    codegen::kotlin::EmitterConfig config;
    // The config keeps a pointer to `given`, which must stay alive until the print is done.
    config.printed_members = &given;
    EXPECT_EQ(print_module(c.src, config).text, in_tree) << c.src;
  }
  // Without the member the declared class would print.
  ExtraForA given;
  codegen::kotlin::EmitterConfig config;
  config.printed_members = &given;
  EXPECT_EQ(print_module("declare class A {}", config).text, "");
  EXPECT_NE(kotlin("declare class A {}"), "");
}

// An empty literal is a plain constructor call, and others become an anonymous object with one
// `var` for each property. Number literals are given the type `Number`, since Kotlin would infer
// `Int` and refuse other numbers later, while strings need no type. `__$originalPosition` is
// passed to the constructor instead of becoming a property, and `____it` wraps the object in
// `let`. Computed keys that are literals become ordinary names, but `[k]` stays in brackets.
TEST(KotlinDeclarations, ObjectLiterals) {
  const Case cases[] = {
      {"x = {};", "x = ZEKJSONObject()\n"},
      {"x = { a: 1, b: \"s\" };", "x = object : ZEKJSONObject() {\n    var a: Number = 1\n    var b = \"s\"\n}\n"},
      {"x = { a: [1, 2] };", "x = object : ZEKJSONObject() {\n    var a: ZEKArray<Number> = _zA(1, 2)\n}\n"},
      {"x = { a: new ZEKNumber(1) };", "x = object : ZEKJSONObject() {\n    var a: Number = ZEKNumber(1)\n}\n"},
      {"x = { \"in\": 1, \"a-b\": 2 };", "x = object : ZEKJSONObject() {\n    var `in`: Number = 1\n    var `a-b`: Number = 2\n}\n"},
      {"x = { [\"k\"]: 1, [`t`]: 2, [k]: 3 };",
       "x = object : ZEKJSONObject() {\n    var k: Number = 1\n    var t: Number = 2\n    var [k]: Number = 3\n}\n"},
      {"x = { __$originalPosition: p, ____it, a: 1 };",
       "x = let {\n    object : ZEKJSONObject(p) {\n        var a: Number = 1\n    }\n}\n"},
      {"x = { m(a: number) { return a; } };", "x = object : ZEKJSONObject() {\n    m (a: Number) {\n        return a\n    }\n}\n"},
      {"@Ann({ a: 1, b: 2 }) class A {}", "@Ann( a = 1, b = 2 )\nopen class A {\n}\n"},
      {"@Ann(1, { a: 1 }) class A {}", "@Ann(1, object : ZEKJSONObject() {\n    var a: Number = 1\n})\nopen class A {\n}\n"},
  };
  // The last two rows depend on the argument's position: an object that is an annotation's sole
  // argument is spread into named arguments, `a = 1, b = 2`, while one that follows another
  // argument is printed as an object.
  for (const auto& c : cases) EXPECT_EQ(kotlin(c.src), c.want) << c.src;
}

}  // namespace
}  // namespace zek::kotlin_test
