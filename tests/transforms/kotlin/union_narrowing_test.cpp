// Reads of a name of a union type after a test of the member it holds: the module in, the
// pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/union_narrowing.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(NarrowedUnionReads, Table) {
  expect_table(
      {
          // A typeof test: the branch reads the member it names, what follows a branch that
          // leaves reads the other member of a union of two.
          {"function f(v: number | string) { if (typeof v === \"string\") return v.length; return v * 2; }",
           "fun f(v: Number | String) {\n    if (ZEKAndroid.`typeof`(v) === \"string\") return (v as String).length\n"
           "    return (v as Number) * 2\n}\n"},
          // Either operand order, !== and !, a conditional and the right of && and ||; a union
          // of three has no other member.
          {"function f(v: number | string, w: number | string | boolean) { g(\"number\" !== typeof v ? v.trim() : -v); "
           "g(!(typeof w == \"boolean\") || w.x, typeof w === \"string\" && w.length > 1 ? 1 : w + 1); }",
           "fun f(v: Number | String, w: Number | String | Boolean) {\n"
           "    g(\"number\" !== ZEKAndroid.`typeof`(v) ? (v as String).trim() : -(v as Number))\n"
           "    g(!(ZEKAndroid.`typeof`(w) == \"boolean\") || (w as Boolean).x, "
           "ZEKAndroid.`typeof`(w) === \"string\" && (w as String).length > 1 ? 1 : w + 1)\n}\n"},
          // Stretches within stretches: an else holding another test, and what follows a branch
          // that throws, to the end of its block.
          {"function f(v: number | string) { if (typeof v === \"string\") { g(v.length); } else if (v > 1) { g(-v); } "
           "if (typeof v === \"number\") throw e; { g(v.trim()); } }",
           "fun f(v: Number | String) {\n    if (ZEKAndroid.`typeof`(v) === \"string\") {\n        g((v as String).length)\n"
           "    } else if ((v as Number) > 1) {\n        g(-(v as Number))\n    }\n"
           "    if (ZEKAndroid.`typeof`(v) === \"number\") throw e\n    g((v as String).trim())\n}\n"},
          // An instanceof: Kotlin narrows to the class itself, the else reads the other member.
          {"class A { a() {} }\nclass B { b() {} }\nfunction f(x: A | B) { if (x instanceof A) { x.a(); } else { x.b(); } }",
           "open class A {\n    open fun a() {}\n}\nopen class B {\n    open fun b() {}\n}\n"
           "fun f(x: A | B) {\n    if (x is A) {\n        x.a()\n    } else {\n        (x as B).b()\n    }\n}\n"},
          // Reads Kotlin makes of an Any stay as written; nor is a stretch that assigns the name,
          // or a function declared in it, read so; nor a name of no union type, or one that
          // another declaration binds with another type.
          {"function f(v: number | string, u: any) { if (typeof v === \"string\") { g(v, v.toString(), \"s\" + v, () => v.length); } "
           "if (typeof v === \"string\") { v = 1; g(v.length); } if (typeof u === \"string\") g(u.length); }",
           "fun f(v: Number | String, u: Any) {\n    if (ZEKAndroid.`typeof`(v) === \"string\") {\n"
           "        g(v, v.toString(), \"s\" + v, fun() = v.length)\n    }\n"
           "    if (ZEKAndroid.`typeof`(v) === \"string\") {\n        v = 1\n        g(v.length)\n    }\n"
           "    if (ZEKAndroid.`typeof`(u) === \"string\") g(u.length)\n}\n"},
      },
      kotlin::cast_narrowed_union_reads, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
