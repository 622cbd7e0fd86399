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
          // Booleans, untyped names and other expressions stay. A name bound with other types in
          // two functions (or a block) is tested by the binding it reads; one bound twice in one
          // scope stays.
          {"function f(b: boolean, u, s: string) { if (b || u || s.length) g(); }\n"
           "function h(v: string) { if (v) g(); }\nfunction k(v: Foo) { if (v) g(); { let v: number = 1; if (v) g(); } }\n"
           "function m(w: string) { var w: Foo; if (w) g(); }",
           "fun f(b: Boolean, u, s: String) {\n    if (b || u || s.length) g()\n}\n"
           "fun h(v: String) {\n    if (v != \"\") g()\n}\nfun k(v: Foo) {\n    if (v != null) g()\n    run {\n"
           "        var v: Number = 1\n        if (v.toDouble() != 0.0 && !v.toDouble().isNaN()) g()\n    }\n}\n"
           "fun m(w: String) {\n    var w: Foo\n    if (w) g()\n}\n"},
          // A number is truthy where it is neither 0 (nor -0) nor NaN, compared as a Double; an
          // absent number tests as 0, read through `?:` (Kotlin makes no smart cast of an open
          // or captured property). Under `!` the test is put in parentheses.
          {"function f(n: number, m?: number, u: number | null, w: Number) { if (n) g(); while (!m || u && w) g();"
           " return n ? 1 : 2; }",
           "fun f(n: Number, m: Number?, u: Number | null, w: Number) {\n"
           "    if (n.toDouble() != 0.0 && !n.toDouble().isNaN()) g()\n"
           "    while(!((m ?: 0).toDouble() != 0.0 && !(m ?: 0).toDouble().isNaN()) || "
           "(u ?: 0).toDouble() != 0.0 && !(u ?: 0).toDouble().isNaN() && (w.toDouble() != 0.0 && !w.toDouble().isNaN()))g()\n"
           "    return n.toDouble() != 0.0 && !n.toDouble().isNaN() ? 1 : 2\n}\n"},
          // An object (Kotlin's Any) is truthy wherever it is present, optional or not.
          {"function f(o: object, p?: object) { if (o) g(); return p ? 1 : 2; }",
           "fun f(o: Any, p: Any?) {\n    if (o != null) g()\n    return p != null ? 1 : 2\n}\n"},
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
          // absent. Untyped members, methods and objects of no known type stay.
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
           "        if (o.n.toDouble() != 0.0 && !o.n.toDouble().isNaN() || o.m || x.y || this.on) g()\n"
           "        val a = fun() = this.t != \"\" ? 1 : 2\n    }\n}\n"
           "fun h(`this`: C) {\n    if (this.t) g()\n}\n"},
          // A variable without an annotation has the type of the string or number literal (or
          // template) it starts with; one of any other value has none.
          {"function f(k: string) { let t = 'x'; let u = `a${k}`; let n = -1; let v = k.length; "
           "while (t) t = ''; if (!u || n) g(); if (v) g(); }",
           "fun f(k: String) {\n    var t = \"x\"\n    var u = \"\"\"a${k}\"\"\"\n    var n = -1\n"
           "    var v = k.length\n    while(t != \"\")t = \"\"\n"
           "    if (!(u != \"\") || n.toDouble() != 0.0 && !n.toDouble().isNaN()) g()\n    if (v) g()\n}\n"},
          // A call of a function declared once at the top of the module is tested by the
          // function's declared result, the call made once; a Boolean, an untyped result, a
          // function declared twice and other callees stay.
          {"function n(): number { return 1; } function b(): boolean { return true; } class K {}\n"
           "function k(): K { return new K(); } function u() {} function d(): string {} function d(): string {}\n"
           "function f(o: Foo) { if (!n() || b() || k() || u() || d() || o.m()) g(); }",
           "fun n(): Number {\n    return 1\n}\nfun b(): Boolean {\n    return true\n}\nopen class K {\n}\n"
           "fun k(): K {\n    return K()\n}\nfun u() {}\nfun d(): String {}\nfun d(): String {}\nfun f(o: Foo) {\n"
           "    if (!(n().takeIf(fun(it) = it.toDouble() != 0.0 && !it.toDouble().isNaN()) != null) || b() || "
           "k() != null || u() || d() || o.m()) g()\n}\n"},
          // In a static member `this` is the class, whose instance members it does not read.
          {"class S { t: string = ''; static m() { if (this.t) g(); } static { if (this.t) g(); } }",
           "open class S {\n    open var t: String = \"\"\n    open fun m() {\n        if (this.t) g()\n    }\n    init {\n"
           "        if (this.t) g()\n    }\n}\n"},
      },
      kotlin::compare_tested_values, kotlin_after);
}

// A logical assignment statement of a value that is no Boolean assigns under an if, whose test
// is then written as every test is: `||=` where the value is falsy, `&&=` where it is truthy.
TEST(ConditionTests, LogicalAssignments) {
  const auto lowered = [](ast::Module& m) {
    kotlin::lower_tested_logical_assignments_in_items(m, std::vector<char>(m.body.size(), 1));
    kotlin::compare_tested_values(m);
  };
  expect_table(
      {
          // Numbers, strings, optional ones and objects, as names; a Boolean, a name of no
          // declared type, an assignment read as a value and `??=` stay.
          {"function f(n: number, s: string, p?: string, o?: Foo, b: boolean, u) { n ||= 2; s &&= \"t\"; p ||= s; "
           "o ||= g(); b ||= false; u ||= 1; g(n ||= 3); p ??= s; }",
           "fun f(n: Number, s: String, p: String?, o: Foo?, b: Boolean, u) {\n"
           "    if (!(n.toDouble() != 0.0 && !n.toDouble().isNaN())) n = 2\n    if (s != \"\") s = \"t\"\n"
           "    if (!(p != null && p != \"\")) p = s\n    if (!(o != null)) o = g()\n    b ||= false\n    u ||= 1\n"
           "    g(n ||= 3)\n    p ??= s\n}\n"},
          // A variable without an annotation, of the type of the literal it starts with.
          {"function f() { let b = 0; let s = 'x'; b ||= 2; s &&= 't'; }",
           "fun f() {\n    var b = 0\n    var s = \"x\"\n"
           "    if (!(b.toDouble() != 0.0 && !b.toDouble().isNaN())) b = 2\n    if (s != \"\") s = \"t\"\n}\n"},
          // Members of classes and interfaces of the module, `this` in a class and its arrows;
          // members of an object of no known type stay.
          {"interface O { n?: number; s: string }\n"
           "class C { k: number = 0; f(o: O, x: Foo) { this.k &&= 1; o.n ||= 2; o.s &&= \"\"; x.y ||= 1; "
           "const h = () => { this.k ||= 5; }; } }",
           "interface O {\n    var n: Number?\n    var s: String\n}\n"
           "open class C {\n    open var k: Number = 0\n    open fun f(o: O, x: Foo) {\n"
           "        if (this.k.toDouble() != 0.0 && !this.k.toDouble().isNaN()) this.k = 1\n"
           "        if (!((o.n ?: 0).toDouble() != 0.0 && !(o.n ?: 0).toDouble().isNaN())) o.n = 2\n"
           "        if (o.s != \"\") o.s = \"\"\n        x.y ||= 1\n"
           "        val h = fun(){\n            if (!(this.k.toDouble() != 0.0 && !this.k.toDouble().isNaN())) this.k = 5\n"
           "        }\n    }\n}\n"},
      },
      lowered, kotlin_after);
}

// A `||` or `&&` read as a value, of operands of one type known from the text, chooses by the
// left operand's test, reading it once; the operands and the choices written.
TEST(ConditionTests, LogicalValues) {
  const auto chosen = [](ast::Module& m) {
    const auto refused = kotlin::compare_tested_values_in_items(m, std::vector<char>(m.body.size(), 1));
    EXPECT_TRUE(refused.empty());
  };
  expect_table(
      {
          // A name of a type that is never absent is read again; a number literal (negative
          // too), a string or a template is of its literal's type.
          {"function f(n: number, s: string, t: string) { const a = n || -1; const b = s && `${t}!`; return s || t; }",
           "fun f(n: Number, s: String, t: String) {\n"
           "    val a = if (n.toDouble() != 0.0 && !n.toDouble().isNaN()) {\n        n\n    } else {\n        -1\n    }\n"
           "    val b = if (s != \"\") {\n        \"\"\"${t}!\"\"\"\n    } else {\n        s\n    }\n"
           "    return if (s != \"\") {\n        s\n    } else {\n        t\n    }\n}\n"},
          // A value whose test is "not null" (an object of a class or interface of the module,
          // or one made by `new`) is chosen by `?:`; `&&` reads a name again.
          {"class A {} interface I {}\nfunction f(o?: A, p: A | null, i?: I, j: I) { const a = o || p || new A(); "
           "const b = i || j; return o && p; }",
           "open class A {\n}\ninterface I {\n}\nfun f(o: A?, p: null | A, i: I?, j: I) {\n    val a = o ?: (p ?: A())\n"
           "    val b = i ?: j\n    return if (o != null) {\n        p\n    } else {\n        o\n    }\n}\n"},
          // A value that may be absent, or a member read (which Kotlin does not read as present
          // after its test), is read once, by takeIf: what passes its test is present.
          {"interface O { s?: string; n: number; k?: O }\n"
           "function f(p?: string, m?: number, o: O) { const a = p || 'x'; const b = m || o.n; const c = o.k?.s || p; "
           "return o.n && 2; }",
           "interface O {\n    var s: String?\n    var n: Number\n    var k: O?\n}\n"
           "fun f(p: String?, m: Number?, o: O) {\n    val a = p.takeIf(fun(it) = it != null && it != \"\") ?: \"x\"\n"
           "    val b = m.takeIf(fun(it) = (it ?: 0).toDouble() != 0.0 && !(it ?: 0).toDouble().isNaN()) ?: o.n\n"
           "    val c = o.k?.s.takeIf(fun(it) = it != null && it != \"\") ?: p\n"
           "    return o.n.takeUnless(fun(it) = it.toDouble() != 0.0 && !it.toDouble().isNaN()) ?: 2\n}\n"},
          // A chain of one operator chooses from its last operand up, as an else-if chain; one
          // operator's value inside another's is put in parentheses where it is read.
          {"function f(a: string, b: string, p?: string) { const x = a || b || 'c'; const y = (a && b) || 'd'; "
           "return a || (p && b); }",
           "fun f(a: String, b: String, p: String?) {\n"
           "    val x = if (a != \"\") {\n        a\n    } else if (b != \"\") {\n        b\n    } else {\n        \"c\"\n    }\n"
           "    val y = (if (a != \"\") {\n        b\n    } else {\n        a\n    }\n    ).takeIf(fun(it) = it != \"\") ?: \"d\"\n"
           "    return if (a != \"\") {\n        a\n    } else if (p != null && p != \"\") {\n        b\n    } else {\n"
           "        p\n    }\n}\n"},
          // Tests are no values, nor are Booleans; names of no declared type and calls stay.
          {"function f(a: boolean, b: boolean, u, s: string) { if (s || u) g(); const x = a || b; const y = u || 1; "
           "return h() || u; }",
           "fun f(a: Boolean, b: Boolean, u, s: String) {\n    if (s != \"\" || u) g()\n    val x = a || b\n"
           "    val y = u || 1\n    return h() || u\n}\n"},
      },
      chosen, kotlin_after);
}

// A value of operands whose types are known but have no such choice is refused where it stands:
// one of two types, or a `&&` of a value that may be absent and would be read twice.
TEST(ConditionTests, LogicalValuesRefused) {
  const struct {
    const char* src;
    size_t refused;
  } cases[] = {
      {"function f(s: string, n: number) { const a = s || 1; const b = n && s; return (s || n) + 1; }", 3},
      {"interface O { k?: O }\nfunction f(o: O) { return o.k && o; }", 1},
      {"function f(s: string, u) { const a = h() || s; const b = u && s; return a || b; }", 2},
      {"function f(b: boolean, u) { const a = b || u; return u || 1; }", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    pass_test::run_in_hygiene_scope([&] {
      ast::Module m = pass_test::parse_module(c.src);
      const auto refused = kotlin::compare_tested_values_in_items(m, std::vector<char>(m.body.size(), 1));
      EXPECT_EQ(refused.size(), c.refused);
      for (const auto& d : refused)
        EXPECT_TRUE(d.message[0].ends_with("of a value that is no Boolean (a string, number or object, which the "
                                           "operator gives back as it is) cannot be written as Kotlin"));
    });
  }
}

}  // namespace
}  // namespace zek::kotlin_pass_test
