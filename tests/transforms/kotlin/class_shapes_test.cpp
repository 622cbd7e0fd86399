// Class shape rewrites, printed as Kotlin (TypeScript where the Kotlin form hides the change).
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/class_shapes.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(FnExprNameStripper, Table) {
  expect_table(
      {
          {"const f = function g() {};", "const f = function() {};\n"},
          {"f(function named() {});", "f(function named() {});\n"},
          {"class C { p = function q() {}; }", "class C {\n    p = function() {};\n}\n"},
          {"const a = function () { const b = function c() {}; };", "const a = function() {\n    const b = function() {};\n};\n"},
          {"const o = { k: function n() {} };", "const o = {\n    k: function n() {}\n};\n"},
      },
      kotlin::strip_fn_expr_names, ts_after);
}

TEST(ConstructorMethodRewriter, Table) {
  expect_table(
      {
          {"class A extends B { constructor() { a(); super(1); b(); } }", "open class A : B {\n    constructor() : super(1) {\n        a()\n        b()\n    }\n}\n"},
          {"class A extends B { constructor() { if (x) { super(1); } } }", "open class A : B {\n    constructor(){\n        if (x) {\n            super(1)\n        }\n    }\n}\n"},
          {"class A extends B { constructor() { super(1); super(2); } }", "open class A : B {\n    constructor() : super(2) {}\n}\n"},
          {"class A extends B { @d $constructor() { super(2); a(); } }", "open class A : B {\n    constructor() : super(2)  {\n        a()\n    }\n}\n"},
          {"class A extends B { @d $constructor() { a(); } }", "open class A : B {\n    constructor() : d  {\n        a()\n    }\n}\n"},
      },
      kotlin::rewrite_constructor_super_calls, kotlin_after);
}

TEST(StaticMembersToCompanion, Table) {
  expect_table(
      {
          {"class C { static x = 1; m() {} static m2() {} static #y = 2; static { a(); } static C2 = class {}; }", "open class C {\n    open fun m() {}\n    object {\n    }\n    companion object {\n        var x = 1\n        fun m2() {}\n        #y = 2\n        init {\n            a()\n        }\n    }\n}\n"},
          {"class C { static s = 1; inner = class { static t = 2; }; }", "open class C {\n    object {\n        companion object {\n            var t = 2\n        }\n    }\n    companion object {\n        var s = 1\n    }\n}\n"},
      },
      kotlin::move_statics_to_companion, kotlin_after);
}

TEST(SuperConstructorCall, Table) {
  expect_table(
      {
          {"class A extends B {}", "open class A : B() {\n}\n"},
          {"class A extends Base<number> {}", "open class A : Base<Number>() {\n}\n"},
          {"class A extends ns.Base {}", "open class A : ns.Base() {\n}\n"},
          {"class A extends B { constructor() { super(); } }", "open class A : B {\n    constructor(){\n        super()\n    }\n}\n"},
          {"class A extends mixin(B) {}", "open class A : mixin(B) {\n}\n"},
          {"class A extends ns[x] {}", "open class A : ns[x] {\n}\n"},
          {"v = class extends B {};", "v = object : B() {\n}\n"},
          // An object expression takes no constructor: it calls its base's, whose parameters
          // have their defaults; a class expression with a name forwards them as a class does.
          {"class Base { constructor(a: number = 1) {} }\nv = class extends Base {};\nw = class W extends Base {};",
           "open class Base {\n    constructor(a: Number = 1){}\n}\nv = object : Base() {\n}\nw = open class W : Base {\n"
           "    constructor(a: Number = 1) : super(a)\n}\n"},
          // A base class of the module whose constructor takes parameters: the subclass takes
          // them too and hands them on, as it inherits that constructor.
          {"class Base { constructor(x: number) {} }\nclass A extends Base { y = 2; }",
           "open class Base {\n    constructor(x: Number){}\n}\nopen class A : Base {\n    constructor(x: Number) : super(x)\n"
           "    open var y = 2\n}\n"},
          {"class Base { constructor(x: number, y: string = 'a') {} }\nexport class A extends Base {}",
           "open class Base {\n    constructor(x: Number, y: String = \"a\"){}\n}\nopen class A : Base {\n"
           "    constructor(x: Number, y: String = \"a\") : super(x, y)\n}\n"},
          // Through a base without a constructor of its own, to the one it inherits.
          {"class B0 { constructor(x: number) {} }\nclass B1 extends B0 {}\nclass A extends B1 {}",
           "open class B0 {\n    constructor(x: Number){}\n}\nopen class B1 : B0 {\n    constructor(x: Number) : super(x)\n}\n"
           "open class A : B1 {\n    constructor(x: Number) : super(x)\n}\n"},
          // The implementation among overload signatures is the constructor inherited.
          {"class Base { constructor(x: string); constructor(x: any) {} }\nclass A extends Base {}",
           "open class Base {\n    constructor(x: Any){}\n}\nopen class A : Base {\n    constructor(x: Any) : super(x)\n}\n"},
          // Nothing to hand on, or nothing that can be: the call without arguments.
          {"class Base { constructor() {} }\nclass A extends Base {}",
           "open class Base {\n    constructor(){}\n}\nopen class A : Base() {\n}\n"},
          {"class Base { constructor(...xs: number[]) {} }\nclass A extends Base {}",
           "open class Base {\n    constructor(vararg xs: ZEKArray<Number>){}\n}\nopen class A : Base() {\n}\n"},
          // A generic base's parameter types with the subclass's arguments put in.
          {"class Base<T> { constructor(x: T) {} }\nclass A extends Base<number> {}",
           "open class Base<T> {\n    constructor(x: T){}\n}\nopen class A : Base<Number> {\n    constructor(x: Number) : super(x)\n}\n"},
          {"class Base<K, V> { constructor(k: K[], f: (v: V) => K = g) {} }\nclass A<U> extends Base<string, U> {}",
           "open class Base<K, V> {\n    constructor(k: ZEKArray<K>, f: (v: V) -> K = g){}\n}\nopen class A<U> : Base<String, U> {\n"
           "    constructor(k: ZEKArray<String>, f: (v: U) -> String = g) : super(k, f)\n}\n"},
          // A generic base in between is given its constructor first, then hands it on.
          {"class B0<T> { constructor(x: T) {} }\nclass B1<T> extends B0<T> {}\nclass A extends B1<number> {}",
           "open class B0<T> {\n    constructor(x: T){}\n}\nopen class B1<T> : B0<T> {\n    constructor(x: T) : super(x)\n}\n"
           "open class A : B1<Number> {\n    constructor(x: Number) : super(x)\n}\n"},
          // Declared the other way round, the arguments are followed through the base in between.
          {"class A extends B1<number> {}\nclass B1<T> extends B0<T[]> {}\nclass B0<T> { constructor(x: T) {} }",
           "open class A : B1<Number> {\n    constructor(x: ZEKArray<Number>) : super(x)\n}\nopen class B1<T> : B0<ZEKArray<T>> {\n"
           "    constructor(x: ZEKArray<T>) : super(x)\n}\nopen class B0<T> {\n    constructor(x: T){}\n}\n"},
          // Without an argument for every type parameter the parameters' types are unknown.
          {"class Base<T> { constructor(x: T) {} }\nclass A extends Base {}",
           "open class Base<T> {\n    constructor(x: T){}\n}\nopen class A : Base() {\n}\n"},
          // Bases that name each other end the search.
          {"class A extends B {}\nclass B extends A {}", "open class A : B() {\n}\nopen class B : A() {\n}\n"},
          // Subclasses first: each takes the constructor at the top, through the generic base
          // in between too.
          {"class C4 extends C3 {}\nclass C3 extends C2 {}\nclass C2 extends C1<string> {}\nclass C1<T> extends C0 {}\n"
           "class C0 { constructor(x: number) {} }",
           "open class C4 : C3 {\n    constructor(x: Number) : super(x)\n}\nopen class C3 : C2 {\n    constructor(x: Number) : super(x)\n}\n"
           "open class C2 : C1<String> {\n    constructor(x: Number) : super(x)\n}\nopen class C1<T> : C0 {\n    constructor(x: Number) : super(x)\n}\n"
           "open class C0 {\n    constructor(x: Number){}\n}\n"},
          {"class C2 extends C1 {}\nclass C1 extends C0 {}\nclass C0 { constructor(x: number); }",
           "open class C2 : C1() {\n}\nopen class C1 : C0() {\n}\nopen class C0 {\n}\n"},
          // A walk that comes to X after Y got its constructor stops at Y's, as X's own walk
          // does: T in A's parameter is free there but is Y's type parameter once Y has it.
          {"class Z extends X {}\nclass Y<T> extends A<T> {}\nclass V extends X {}\nclass X extends Y<string> {}\n"
           "class A<P> { constructor(p: P, q: T) {} }",
           "open class Z : X {\n    constructor(p: String, q: T) : super(p, q)\n}\nopen class Y<T> : A<T> {\n    constructor(p: T, q: T) : super(p, q)\n}\n"
           "open class V : X {\n    constructor(p: String, q: String) : super(p, q)\n}\nopen class X : Y<String> {\n"
           "    constructor(p: String, q: String) : super(p, q)\n}\nopen class A<P> {\n    constructor(p: P, q: T){}\n}\n"},
          // Bases that lead round a cycle, from below it, of three, generic.
          {"class D extends A {}\nclass A extends B {}\nclass B extends A {}",
           "open class D : A() {\n}\nopen class A : B() {\n}\nopen class B : A() {\n}\n"},
          {"class A extends C {}\nclass B extends A {}\nclass C extends B {}\nclass D extends C {}",
           "open class A : C() {\n}\nopen class B : A() {\n}\nopen class C : B() {\n}\nopen class D : C() {\n}\n"},
          {"class A<T> extends B<T> {}\nclass B<T> extends A<T[]> {}\nclass D extends A<number> {}",
           "open class A<T> : B<T>() {\n}\nopen class B<T> : A<ZEKArray<T>>() {\n}\nopen class D : A<Number>() {\n}\n"},
      },
      [](ast::Module& m) { kotlin::write_super_constructor_calls(m, true); }, kotlin_after);
}

// Without the option a base from outside the module stays as written (it may be no class),
// but a class of the module has a constructor that the subclass's header must call.
TEST(SuperConstructorCall, ModuleBasesWithoutTheOption) {
  expect_table(
      {
          {"class A extends B {}", "open class A : B {\n}\n"},
          {"class A extends ns.Base {}", "open class A : ns.Base {\n}\n"},
          // A declared class is called as well, whether it prints as a class (an empty one) or,
          // declared with members, prints nothing: it is defined elsewhere.
          {"declare class E {}\nclass A extends E {}", "open class E {\n}\nopen class A : E() {\n}\n"},
          {"declare class D { constructor(x: number); }\nclass A extends D {}", "open class A : D() {\n}\n"},
          {"class Base {}\nclass A extends Base {}", "open class Base {\n}\nopen class A : Base() {\n}\n"},
          {"class Base { constructor() {} }\nexport class A extends Base {}",
           "open class Base {\n    constructor(){}\n}\nopen class A : Base() {\n}\n"},
          {"class Base<T> { t?: T; }\nclass A extends Base<number> {}",
           "open class Base<T> {\n    open var t: T? = null\n}\nopen class A : Base<Number>() {\n}\n"},
          {"export default class Base {}\nclass A extends Base {}", "open class Base {\n}\nopen class A : Base() {\n}\n"},
          {"class Base {}\nv = class extends Base {};", "open class Base {\n}\nv = object : Base() {\n}\n"},
          {"class Base {}\nfunction f() { class A extends Base {} }",
           "open class Base {\n}\nfun f() {\n    open class A : Base() {\n    }\n}\n"},
          // A base of the module whose constructor takes parameters: they are handed on.
          {"class Base { constructor(x: number) {} }\nclass A extends Base {}",
           "open class Base {\n    constructor(x: Number){}\n}\nopen class A : Base {\n    constructor(x: Number) : super(x)\n}\n"},
          {"class B0 { constructor(x: number) {} }\nclass B1 extends B0 {}\nclass A extends B1 {}",
           "open class B0 {\n    constructor(x: Number){}\n}\nopen class B1 : B0 {\n    constructor(x: Number) : super(x)\n}\n"
           "open class A : B1 {\n    constructor(x: Number) : super(x)\n}\n"},
          // The module's class is called though its own base, from elsewhere, is not.
          {"class B0 extends B {}\nclass A extends B0 {}", "open class B0 : B {\n}\nopen class A : B0() {\n}\n"},
          {"class Base {}\nclass A extends Base { constructor() { super(); } }",
           "open class Base {\n}\nopen class A : Base {\n    constructor(){\n        super()\n    }\n}\n"},
      },
      [](ast::Module& m) { kotlin::write_super_constructor_calls(m, false); }, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
