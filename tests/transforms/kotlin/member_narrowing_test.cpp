// Reads of a nullable member after its test: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/member_narrowing.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(NarrowedMemberReads, Table) {
  const std::string decl = "class L { note?: string; n: number = 0; }\n";
  auto body = [&](const char* fn) { return decl + fn; };
  expect_table(
      {
          // The branch, the consequent and the right of && read the tested member asserted.
          {body("function f(l: L) { if (l.note != null) { g(l.note); } else { g(l.note); } }").c_str(),
           "open class L {\n    open var note: String? = null\n    open var n: Number = 0\n}\n"
           "fun f(l: L) {\n    if (l.note != null) {\n        g(l.note!!)\n    } else {\n        g(l.note)\n    }\n}\n"},
          {body("function f(l: L) { return null !== l.note ? l.note.length : 0; }").c_str(),
           "open class L {\n    open var note: String? = null\n    open var n: Number = 0\n}\n"
           "fun f(l: L) {\n    return null !== l.note ? l.note!!.length : 0\n}\n"},
          {body("class M { note?: string; m() { return this.note != null && this.note.length > 1 && ok(l.note); } }").c_str(),
           "open class L {\n    open var note: String? = null\n    open var n: Number = 0\n}\nopen class M {\n"
           "    open var note: String? = null\n    open fun m() {\n"
           "        return this.note != null && this.note!!.length > 1 && ok(l.note)\n    }\n}\n"},
          // An assignment to the member or its object ends the narrowing; another member, one
          // that is not nullable, or a read already asserted stays as it is.
          {body("function f(l: L, k: L) { if (l.note != null) { g(l.note); l.note = h(); g(l.note); } "
                "if (l.note != null && l.n != null) { g(k.note, l.n, l.note!); l = k; g(l.note); } }").c_str(),
           "open class L {\n    open var note: String? = null\n    open var n: Number = 0\n}\n"
           "fun f(l: L, k: L) {\n    if (l.note != null) {\n        g(l.note!!)\n        l.note = h()\n        g(l.note)\n    }\n"
           "    if (l.note != null && l.n != null) {\n        g(k.note, l.n, l.note!!)\n        l = k\n        g(l.note)\n    }\n}\n"},
          // A member tested as it stands, or against null through an optional chain, is
          // asserted where an object is read through it, and there alone; an assignment to it
          // ends that too.
          {"class C { v = 0; next?: C; }\nfunction f(c?: C) { if (c?.next) { c.next.v = 1; g(c.next); } "
           "if (c?.next != null) { c.next.m(); } if (c && c.next) { c.next = h(); c.next.v = 2; } }",
           "open class C {\n    open var v = 0\n    open var next: C? = null\n}\n"
           "fun f(c: C?) {\n    if (c?.next) {\n        c.next!!.v = 1\n        g(c.next)\n    }\n"
           "    if (c?.next != null) {\n        c.next!!.m()\n    }\n"
           "    if (c && c.next) {\n        c.next = h()\n        c.next.v = 2\n    }\n}\n"},
      },
      kotlin::assert_narrowed_member_reads, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
