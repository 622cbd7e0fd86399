// Places typed `any` that the text gives null: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/nullable_any.h"
#include "visit/visitors.h"

namespace zek::kotlin_pass_test {
namespace {

void nullable_any(ast::Module& m) {
  kotlin::NullableAnyTypes pass;
  pass.read_calls(m);
  visit::visit_mut_with(m, pass);
}

TEST(NullableAnyTypes, Table) {
  expect_table(
      {
          // A result given null, undefined (a bare return; void, which Kotlin reads as Unit, is
          // taken alike) or a conditional's null branch takes null; one given neither keeps Any.
          {"function f(): any { return null; }\nfunction g(c: boolean): any { if (c) return; return c ? 1 : void 0; }\n"
           "function h(c: boolean): any { return c ? (undefined) : 1; }\nfunction k(): any { return 1; }",
           "fun f(): Any? {\n    return null\n}\nfun g(c: Boolean): Any? {\n    if (c) return\n    return c ? 1 : Unit\n}\n"
           "fun h(c: Boolean): Any? {\n    return c ? (undefined) : 1\n}\nfun k(): Any {\n    return 1\n}\n"},
          // A function's returns are its own; an arrow's expression body; a generator's result
          // stays.
          {"function f(): any { const h = (): any => null; const i = (): any => 1; return 1; }\n"
           "function* b(): any { return null; }",
           "fun f(): Any {\n    val h = fun(): Any? = null\n    val i = fun(): Any = 1\n    return 1\n}\n"
           "fun* b(): Any {\n    return null\n}\n"},
          // An optional chain gives undefined where a link is absent.
          {"function f(c: C | null): any { return c?.n; }\nlet v: any = c?.m(), w: any = c?.a.b, x: any = (c?.m)();",
           "fun f(c: null | C): Any? {\n    return c?.n\n}\nvar v: Any? = c?.m()\nvar w: Any? = c?.a.b\nvar x: Any = (c?.m)()\n"},
          // Values of variables, class properties and parameter defaults; `unknown` (Any?
          // already), other types and values stay.
          {"let v: any = null, w: unknown = undefined, x: any = 1, y: any[] = null;\n"
           "class C { p: any = null; q: any; m(t: any = null, u: any = 2) {} }",
           "var v: Any? = null\nvar w: Any? = undefined\nvar x: Any = 1\nvar y: ZEKArray<Any> = null\nopen class C {\n"
           "    open var p: Any? = null\n    open var q: Any\n    open fun m(t: Any? = null, u: Any = 2) {}\n}\n"},
          // A parameter of a function that a call by its name gives null or undefined, up to a
          // spread; other arguments, and the functions of a name bound otherwise too (by another
          // function, a parameter), stay.
          {"function f(a: any, b: any, c: any = 1, d: any) { return a; }\nf(null, 1, undefined, ...xs);\n"
           "function g(q: any) {}\nfunction h(g) { g(null); function k(r: any) {} k(1); }\nfunction k(s: any) {}\nk(null);",
           "fun f(a: Any?, b: Any, c: Any? = 1, d: Any) {\n    return a\n}\nf(null, 1, undefined, *xs.toTypedArray())\n"
           "fun g(q: Any) {}\nfun h(g) {\n    g(null)\n    fun k(r: Any) {}\n    k(1)\n}\nfun k(s: Any) {}\nk(null)\n"},
          // So is one of an arrow or function expression a `const` or an unassigned `let` of no
          // type holds; a result typed `any` that returns such a parameter takes null too.
          {"const f = (a: any, b: any) => a;\nf(null, 1);\nlet g = function (c: any): any { return c; };\ng(undefined);\n"
           "function h(d: any): any { return (d); }\nh(null);",
           "val f = fun(a: Any?, b: Any) = a\nf(null, 1)\nvar g = fun(c: Any?): Any? {\n    return c\n}\ng(undefined)\n"
           "fun h(d: Any?): Any? {\n    return (d)\n}\nh(null)\n"},
          // A variable assigned, bound twice, of a type, or by `var`, keeps its function's Any, and
          // so does a result that returns another name.
          {"let f = (a: any) => a;\nf = (b: any) => b;\nf(null);\nconst g = (c: any) => c;\nfunction k(g: any) {}\ng(null);\n"
           "const h: (d: any) => any = (d: any) => d;\nh(null);\nvar i = (e: any) => e;\ni(null);\n"
           "function j(p: any): any { const q = 1; return q; }\nj(null);",
           "var f = fun(a: Any) = a\nf = fun(b: Any) = b\nf(null)\nval g = fun(c: Any) = c\nfun k(g: Any) {}\ng(null)\n"
           "val h: (d: Any) -> Any = fun(d: Any) = d\nh(null)\nvar i = fun(e: Any) = e\ni(null)\n"
           "fun j(p: Any?): Any {\n    val q = 1\n    return q\n}\nj(null)\n"},
          // A name an import, a function, a class or an enum binds too is bound twice, wherever
          // the other declaration stands: a call of the name may be one of that, and the held
          // function keeps its Any; the one held under a name of its own takes null.
          {"import { a } from 'lib.m';\nfunction f() { const a = (p: any) => p; a(null); const b = (q: any) => q; b(null); "
           "const c = (r: any) => r; c(null); const d = (s: any) => s; d(null); const e = (t: any) => t; e(null); }\n"
           "function g() { function b() {} class c {} enum d { X } }",
           "import lib.m.a\nfun f() {\n    val a = fun(p: Any) = p\n    a(null)\n    val b = fun(q: Any) = q\n    b(null)\n"
           "    val c = fun(r: Any) = r\n    c(null)\n    val d = fun(s: Any) = s\n    d(null)\n"
           "    val e = fun(t: Any?) = t\n    e(null)\n}\nfun g() {\n    fun b() {}\n    open class c {\n    }\n"
           "    enum class d(override val value: Int) : ZEKEnumInt {\n        X\n    }\n}\n"},
      },
      nullable_any, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
