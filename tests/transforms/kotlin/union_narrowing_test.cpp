// Reads of a name of a union type after a test of the member it holds: the module in, the
// pass, the Kotlin text out.
#include <gtest/gtest.h>

#include <string>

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
          // another declaration binds with another type. A name declared `any` or `unknown` is
          // cast to what a typeof test names.
          {"function f(v: number | string, u: any, w: unknown) { if (typeof v === \"string\") { g(v, v.toString(), \"s\" + v, () => v.length); } "
           "if (typeof v === \"string\") { v = 1; g(v.length); } if (typeof u === \"string\") g(u.length); "
           "if (typeof w !== \"number\") return; g(-w); }",
           "fun f(v: Number | String, u: Any, w: Any?) {\n    if (ZEKAndroid.`typeof`(v) === \"string\") {\n"
           "        g(v, v.toString(), \"s\" + v, fun() = v.length)\n    }\n"
           "    if (ZEKAndroid.`typeof`(v) === \"string\") {\n        v = 1\n        g(v.length)\n    }\n"
           "    if (ZEKAndroid.`typeof`(u) === \"string\") g((u as String).length)\n"
           "    if (ZEKAndroid.`typeof`(w) !== \"number\") return\n    g(-(w as Number))\n}\n"},
      },
      kotlin::cast_narrowed_union_reads, kotlin_after);
}

// Member reads of names declared `any`: refused where no test narrows the name, "message @offset".
std::string any_refusals(const char* src) {
  std::string out;
  pass_test::run_in_hygiene_scope([&] {
    ast::Module m = pass_test::parse_module(src);
    for (const Diagnostic& d : kotlin::refuse_unnarrowed_any_member_reads(m)) {
      if (!out.empty()) out += "; ";
      const uint32_t at = d.span.primary_spans().front().lo.value - m.span.lo.value;
      out += std::string(d.first_message()) + " @" + std::to_string(at);
    }
  });
  return out;
}

TEST(NarrowedUnionReads, AnyMemberReadsRefusedWhereNoTestNarrows) {
  const std::string tail = " of a value of type `any` (Any in Kotlin, which has no such member; a test of its class or type first "
                           "narrows it) cannot be written as Kotlin";
  struct Row {
    const char* src;
    std::string want;
  } rows[] = {
      // A read, an optional read, a call, a write and a read by key of a name declared `any`
      // (optional or not), a variable's too.
      {"function f(o: any, p?: any) { let q: any = o; g(o.k, p?.k, q.m(), o[1]); o.k = 2; }",
       "the member `k`" + tail + " @48; the member `k`" + tail + " @53; the member `m`" + tail + " @59; a member by key" +
           tail + " @66; the member `k`" + tail + " @73"},
      // Where Kotlin's `is` narrows the name (an if, a conditional, the right of &&, what follows
      // an if that leaves when the test fails, a function declared in there), where a typeof
      // casts it, and Any's own members: nothing is refused.
      {"class C { k = 1 }\nfunction f(o: any) { if (o instanceof C) g(o.k); g(o instanceof C ? o.k : 0, o instanceof C && o.k, "
       "o.toString(), o.equals(o), o.hashCode()); if (typeof o === \"string\") g(o.length); "
       "if (o instanceof C) { const h = () => o.k; } if (!(o instanceof C)) return; g(o.k); }",
       ""},
      // A test of another name, or the branch where the test fails, narrows nothing; a name of
      // another type, and a top-level variable read in a function, are as declared.
      {"class C { k = 1 }\nlet top: any = 1;\nfunction f(o: any, p: C) { if (p instanceof C) g(o.k, p.k); else g(o.k); "
       "g(o instanceof C || o.k); } function h() { return top.k; }",
       "the member `k`" + tail + " @85; the member `k`" + tail + " @103; the member `k`" + tail + " @129; the member `k`" + tail +
           " @159"},
  };
  for (const Row& row : rows) EXPECT_EQ(any_refusals(row.src), row.want) << row.src;
}

}  // namespace
}  // namespace zek::kotlin_pass_test
