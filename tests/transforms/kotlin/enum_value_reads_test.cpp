// A member of a numeric enum read as a number: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/enum_value_reads.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(EnumValueReads, Table) {
  expect_table(
      {
          // Where a number is declared, and as an operand of arithmetic.
          {"enum E { a = 1, b = -2 } const n: number = E.a; class C { p: number = E.b; q: E = E.a; }\n"
           "function f(): number { return E.a * 2 + E.b + (E.a + E.b); } const g = (): number => E.a;",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    a(1),\n    b(-2)\n}\nval n: Number = E.a.value\n"
           "open class C {\n    open var p: Number = E.b.value\n    open var q: E = E.a\n}\n"
           "fun f(): Number {\n    return E.a.value * 2 + E.b.value + (E.a.value + E.b.value)\n}\n"
           "val g = fun(): Number = E.a.value\n"},
          // Values computed from numbers and earlier members are numbers too.
          {"enum Bits { A = 1 << 0, B = 1 << 1, AB = A | Bits.B, C }\n"
           "function f(): number { return Bits.AB; } const n: number = Bits.A + 1;",
           "enum class Bits(override val value: Int) : ZEKEnumInt {\n    A(1 shl 0),\n    B(1 shl 1),\n    AB(3),\n    C(4)\n}\n"
           "fun f(): Number {\n    return Bits.AB.value\n}\nval n: Number = Bits.A.value + 1\n"},
          // An entry compared or passed stays; joined with `+` to what may be a string, or in a
          // template, it is its number (Kotlin would join the entry's name).
          {"enum E { a = 1 } let m: E = E.a;\n"
           "if (m === E.a) log(E.a, 'k' + E.a, k + E.a, `${E.a}`);",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    a(1)\n}\n"
           "var m: E = E.a\nif (m === E.a) log(E.a, \"k\" + E.a.value, k + E.a.value, \"\"\"${E.a.value}\"\"\")\n"},
          // A member of an enum of strings read where a string is meant reads its string: declared
          // as one, joined with `+` (to anything), in a template, compared with a string.
          {"enum S { x = 'x', y = 'y' } const s: string = S.x; class C { p: string = S.y; q: S = S.x; }\n"
           "function f(k: string): string { k += S.y; return k + S.x + `${S.y}` + (S.x == 'x' ? 'a' : 'b'); }\n"
           "const g = (): string => S.y;",
           "enum class S(override val value: String) : ZEKEnumString {\n    x(\"x\"),\n    y(\"y\")\n}\n"
           "val s: String = S.x.value\nopen class C {\n    open var p: String = S.y.value\n    open var q: S = S.x\n}\n"
           "fun f(k: String): String {\n    k += S.y.value\n    return k + S.x.value + \"\"\"${S.y.value}\"\"\" + (S.x.value == \"x\" ? \"a\" : \"b\")\n}\n"
           "val g = fun(): String = S.y.value\n"},
          // An entry of an enum of strings compared with another entry, passed, or declared as
          // the enum stays; so does one of an enum whose name something else binds.
          {"enum S { x = 'x' } let m: S = S.x; if (m === S.x) log(S.x);\n"
           "function f(S: any): string { return S.x; }",
           "enum class S(override val value: String) : ZEKEnumString {\n    x(\"x\")\n}\n"
           "var m: S = S.x\nif (m === S.x) log(S.x)\nfun f(S: Any): String {\n    return S.x\n}\n"},
          // A name of an enum of strings is read as its string where a string is declared (through
          // the branches of a conditional) and where it is compared with a written string, as a
          // string; one that may be absent, or compared with an entry, stays.
          {"enum S { x = 'x', y = 'y' }\nfunction f(m: S, o?: S): string { const s: string = m; "
           "g(m === 'x', `y` !== m, o === 'x', m === S.y); return m === S.x ? (S.y) : (m); }",
           "enum class S(override val value: String) : ZEKEnumString {\n    x(\"x\"),\n    y(\"y\")\n}\n"
           "fun f(m: S, o: S?): String {\n    val s: String = m.value\n"
           "    g(m.value == \"x\", \"\"\"y\"\"\" != m.value, o === \"x\", m === S.y)\n"
           "    return m === S.x ? (S.y.value) : (m.value)\n}\n"},
          // A member read as its string is compared with a string, a declared string (absent or
          // not) or another member's string by value: Kotlin's `===` is identity.
          {"enum S { x = 'x', y = 'y' }\nfunction f(t: string, u?: string): boolean {\n"
           "  return S.x === 'x' && t !== S.y && S.x === u && S.x !== S.y && `${t}` === S.y; }",
           "enum class S(override val value: String) : ZEKEnumString {\n    x(\"x\"),\n    y(\"y\")\n}\n"
           "fun f(t: String, u: String?): Boolean {\n"
           "    return S.x.value == \"x\" && t != S.y.value && S.x.value == u && S.x.value != S.y.value && "
           "\"\"\"${t}\"\"\" == S.y.value\n}\n"},
          // Compared with a number or passed for a number parameter of the module's function, a
          // member is its number; compared with an entry or of no known type, it stays.
          {"enum E { a = 1 } function g(n: number, e: E) {} function f(n: number, e: E, u) {\n"
           "  g(E.a, E.a); return [n === E.a, E.a < n * 2, e == E.a, u == E.a]; }",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    a(1)\n}\nfun g(n: Number, e: E) {}\n"
           "fun f(n: Number, e: E, u) {\n    g(E.a.value, E.a)\n    return _zA(n === E.a.value, E.a.value < n * 2, e == E.a, u == E.a)\n}\n"},
          // An enum whose values read another numeric enum's members is numeric too.
          {"enum A { x = 2 } enum B { y = A.x, z } const n: number = B.z;",
           "enum class A(override val value: Int) : ZEKEnumInt {\n    x(2)\n}\nenum class B(override val value: Int) : "
           "ZEKEnumInt {\n    y(2),\n    z(3)\n}\nval n: Number = B.z.value\n"},
          // A name something else binds too is not read as the enum.
          {"enum E { a = 1 } function f(E: any): number { return E.a; }",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    a(1)\n}\nfun f(E: Any): Number {\n    return E.a\n}\n"},
      },
      kotlin::read_enum_values, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
