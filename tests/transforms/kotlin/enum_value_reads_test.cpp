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
          // An entry compared, passed, added to what may be a string, or of an enum of strings, stays.
          {"enum E { a = 1 } enum S { x = 'x' } const s: string = S.x; let m: E = E.a;\n"
           "if (m === E.a) log(E.a, 'k' + E.a, k + E.a);",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    a(1)\n}\nenum class S(override val value: String) : "
           "ZEKEnumString {\n    x(\"x\")\n}\nval s: String = S.x\nvar m: E = E.a\nif (m === E.a) log(E.a, \"k\" + E.a, k + E.a)\n"},
          // A name something else binds too is not read as the enum.
          {"enum E { a = 1 } function f(E: any): number { return E.a; }",
           "enum class E(override val value: Int) : ZEKEnumInt {\n    a(1)\n}\nfun f(E: Any): Number {\n    return E.a\n}\n"},
      },
      kotlin::read_enum_values, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
