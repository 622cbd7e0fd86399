// Class references and number statics, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/class_refs.h"
#include "transforms/kotlin/number_statics.h"

namespace zek::kotlin_pass_test {
namespace {

// A call becomes a Kotlin reference only when its receiver, method name and single argument all
// fit; a near miss on one of them must print back as the same call, so the unchanged rows matter
// as much as the rewritten ones.
TEST(ClassRefRewriter, Table) {
  // The argument may be a name or a non-empty string, whose text is printed unquoted: "pkg.Bar"
  // gives pkg.Bar::class.java. The last row checks that calls nested in arguments and array
  // literals are reached too.
  expect_table(
      {
          {"v = ZEKAndroid.getKotlinClass(Foo);", "v = Foo::class\n"},
          {"v = ZEKAndroid.getJavaClass(\"pkg.Bar\");", "v = pkg.Bar::class.java\n"},
          {"v = ZEKAndroid.getKotlinFunction(doWork);", "v = ::doWork\n"},
          {"v = ZEKAndroidHelper.getKotlinClass(Foo);", "v = Foo::class\n"},
          {"v = other.getKotlinClass(Foo);", "v = other.getKotlinClass(Foo)\n"},
          {"v = ZEKAndroid.getKotlinClass(a, b);", "v = ZEKAndroid.getKotlinClass(a, b)\n"},
          {"v = ZEKAndroid.getKotlinClass(foo());", "v = ZEKAndroid.getKotlinClass(foo())\n"},
          {"v = ZEKAndroid.getKotlinClass(\"\");", "v = ZEKAndroid.getKotlinClass(\"\")\n"},
          {"v = ZEKAndroid.other(Foo);", "v = ZEKAndroid.other(Foo)\n"},
          {"reg(ZEKAndroid.getKotlinClass(A), [ZEKAndroid.getJavaClass(B)]);", "reg(A::class, _zA(B::class.java))\n"},
      },
      kotlin::rewrite_class_refs, kotlin_after);
}

// Only direct member reads on a bare Number move to ZEKNumber; prototype, bracket access and
// globalThis.Number stay.
TEST(NumberStaticsRewriter, Table) {
  // Under typeof, the sign counts before the width is chosen: 2147483648 exceeds Int and becomes
  // Long, yet -2147483648 still fits Int. Spelling matters as well, since 1e3 is cast but 1.0 is
  // not.
  expect_table(
      {
          {"v = Number.MAX_VALUE;", "v = ZEKNumber.MAX_VALUE;\n"},
          {"v = Number.isInteger(x);", "v = ZEKNumber.isInteger(x);\n"},
          {"v = Number.prototype;", "v = Number.prototype;\n"},
          {"v = Number[\"MAX_VALUE\"];", "v = Number[\"MAX_VALUE\"];\n"},
          {"v = globalThis.Number.MAX_VALUE;", "v = globalThis.Number.MAX_VALUE;\n"},
          {"v = Number?.isNaN(x);", "v = ZEKNumber?.isNaN(x);\n"},
          {"v = typeof 5;", "v = typeof (5 as Int);\n"},
          {"v = typeof 2147483647;", "v = typeof (2147483647 as Int);\n"},
          {"v = typeof 2147483648;", "v = typeof (2147483648 as Long);\n"},
          {"v = typeof -2147483648;", "v = typeof (-2147483648 as Int);\n"},
          {"v = typeof -3000000000;", "v = typeof (-3000000000 as Long);\n"},
          {"v = typeof (+7);", "v = typeof ((+7) as Int);\n"},
          {"v = typeof 1e3;", "v = typeof (1e3 as Int);\n"},
          {"v = typeof 1.0;", "v = typeof 1.0;\n"},
          {"v = typeof !5;", "v = typeof !5;\n"},
          {"v = typeof x;", "v = typeof x;\n"},
      },
      kotlin::rewrite_number_statics, ts_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
