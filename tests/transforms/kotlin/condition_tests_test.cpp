// Tests of values that are no booleans: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/condition_tests.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(ConditionTests, Table) {
  expect_table(
      {
          // Each declared type has its comparison, in every test position.
          {"function f(s: string, o?: Foo, b?: boolean, xs: number[]) { if (s) g(); while (o) g(); "
           "do { g(); } while (b); for (; xs;) g(); return s ? 1 : 2; }",
           "fun f(s: String, o: Foo?, b: Boolean?, xs: ZEKArray<Number>) {\n    if (s != \"\") g()\n"
           "    while(o != null)g()\n    do {\n        g()\n    }\n    while (b == true)\n    for(; xs != null;)g()\n"
           "    return s != \"\" ? 1 : 2\n}\n"},
          // Under !, && and ||; an optional string is neither null nor empty.
          {"function f(p?: string, q: string) { if (!p || q && !q) g(); }",
           "fun f(p: String?, q: String) {\n    if (!(p != null && p != \"\") || q != \"\" && !(q != \"\")) g()\n}\n"},
          // Numbers, booleans, untyped names, names bound twice and other expressions stay.
          {"function f(n: number, b: boolean, u, s: string) { if (n || b || u || s.length) g(); }\n"
           "function h(v: string) { if (v) g(); }\nfunction k(v: Foo) { if (v) g(); }",
           "fun f(n: Number, b: Boolean, u, s: String) {\n    if (n || b || u || s.length) g()\n}\n"
           "fun h(v: String) {\n    if (v) g()\n}\nfun k(v: Foo) {\n    if (v) g()\n}\n"},
          // Else-if chains, conditionals nested in tests and branches, a name tested in one place
          // and compared in another: each test once, the inner ones as the outer.
          {"function f(s: string, o?: Foo, b?: boolean) { if (s) g(); else if (!o) h(); else if (b && (o ? s : b)) k(); "
           "return (s ? o : b) ? (b ? 1 : 2) : s == o; }",
           "fun f(s: String, o: Foo?, b: Boolean?) {\n    if (s != \"\") g()\n    else if (!(o != null)) h()\n"
           "    else if (b == true && (o != null ? s : b)) k()\n    return (s != \"\" ? o : b) ? (b == true ? 1 : 2) : s == o\n}\n"},
          // A function or a class is always there, and Kotlin reads its name as its reference (or the
          // companion object of a class with static members), which is no Boolean: it is compared
          // with null. A name two declarations bind stays.
          {"function f() {} class A {} class S { static k = 1 } enum E { X } function d() {} function d() {}\n"
           "function t(x: boolean) { if (f || !A) g(); while (S && E) g(); return x || d ? 1 : 2; }",
           "fun f() {}\nopen class A {\n}\nopen class S {\n    open var k = 1\n}\n"
           "enum class E(override val value: Int) : ZEKEnumInt {\n    X\n}\nfun d() {}\nfun d() {}\n"
           "fun t(x: Boolean) {\n    if (f != null || !(A != null)) g()\n    while(S != null && E != null)g()\n"
           "    return x || d ? 1 : 2\n}\n"},
          // A union of one type with null or undefined is that type made nullable; one of two
          // types stays.
          {"function f(u: string | null, v: boolean | undefined, w: string | number | null) { if (u || v || w) g(); }",
           "fun f(u: String | null, v: Boolean | Nothing?, w: String | Number | null) {\n"
           "    if (u != null && u != \"\" || v == true || w) g()\n}\n"},
          // A variable declared with a typed name's value has its type, and an assignment leaves
          // it typed; an assignment tested is the name it assigns, read after it (a sequence
          // ending in that name, as a lowering leaves it, is that name's test too).
          {"function f(p?: string, s: string) { let m = p; let n = m; n = s; if (n) g(); while ((m = s)) g();"
           " if (!(m = p)) g(); if ((h(), m = s, m)) g(); }",
           "fun f(p: String?, s: String) {\n    var m = p\n    var n = m\n    n = s\n    if (n != null && n != \"\") g()\n"
           "    while((run { m = s; m != null && m != \"\" }))g()\n    if (!(run { m = p; m != null && m != \"\" })) g()\n"
           "    if ((run { h(); m = s; m != null && m != \"\" })) g()\n}\n"},
          // A member read is compared by the member's declared type, where every object along it
          // is a class or interface of the module (or `this` in a class, its arrows included, and
          // the classes it extends): a link of an optional chain, or an optional member, may be
          // absent. Numbers, untyped members, methods and objects of no known type stay.
          {"interface O { s?: string; b?: boolean; k?: O; n: number; m(): void; }\n"
           "class B { t: string = ''; }\n"
           "class C extends B { on: boolean = false; get l(): string { return this.t; } "
           "f(o: O, p?: O, x: Foo) { if (this.t && !this.l || o.s) g(); while (p?.b) g(); "
           "if (o.k?.k?.s || o.k) g(); if (o.n || o.m || x.y || this.on) g(); const a = () => this.t ? 1 : 2; } }\n"
           "function h(this: C) { if (this.t) g(); }",
           "interface O {\n    var s: String?\n    var b: Boolean?\n    var k: O?\n    var n: Number\n    fun m()\n}\n"
           "open class B {\n    open var t: String = \"\"\n}\n"
           "open class C : B {\n    open var on: Boolean = false\n    open fun get l(): String {\n"
           "        return this.t\n    }\n"
           "    open fun f(o: O, p: O?, x: Foo) {\n"
           "        if (this.t != \"\" && !(this.l != \"\") || o.s != null && o.s != \"\") g()\n"
           "        while(p?.b == true)g()\n"
           "        if (o.k?.k?.s != null && o.k?.k?.s != \"\" || o.k != null) g()\n"
           "        if (o.n || o.m || x.y || this.on) g()\n"
           "        val a = fun() = this.t != \"\" ? 1 : 2\n    }\n}\n"
           "fun h(`this`: C) {\n    if (this.t) g()\n}\n"},
          // In a static member `this` is the class, whose instance members it does not read.
          {"class S { t: string = ''; static m() { if (this.t) g(); } static { if (this.t) g(); } }",
           "open class S {\n    open var t: String = \"\"\n    open fun m() {\n        if (this.t) g()\n    }\n    init {\n"
           "        if (this.t) g()\n    }\n}\n"},
      },
      kotlin::compare_tested_values, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
