// Type arguments left to a generic declaration's defaults: the module in, the pass, the Kotlin
// text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/generic_defaults.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(DefaultTypeArgs, Table) {
  expect_table(
      {
          // A class, an interface and an alias, referenced with none or some of the arguments,
          // anywhere a type stands; all given, or new without arguments, stays.
          {"class H<T = string> {}\ninterface P<A, B = number> { a: A; }\ntype L<T = boolean> = T[];\n"
           "function f(h: H, p: P<string>, q: P<string, string>, l: L, a: Array<H>): H<number> { return new H(); }",
           "open class H<T> {\n}\ninterface P<A, B> {\n    var a: A\n}\ntypealias L<T> = ZEKArray<T>\n"
           "fun f(h: H<String>, p: P<String, Number>, q: P<String, String>, l: L<Boolean>, a: Array<H<String>>): H<Number> {\n"
           "    return H()\n}\n"},
          // A default naming a parameter (or its own declaration), a parameter left without one,
          // and a name two declarations bind are left as written.
          {"class U<T, V = T> {}\nclass S<T = S> {}\nclass N<T, V = number> {}\n"
           "class D<T = string> {}\ninterface D<T = string> {}\nfunction f(u: U<number>, s: S, n: N, d: D): void {}",
           "open class U<T, V> {\n}\nopen class S<T> {\n}\nopen class N<T, V> {\n}\nopen class D<T> {\n}\n"
           "interface D<T> {\n}\nfun f(u: U<Number>, s: S, n: N, d: D): Unit {}\n"},
      },
      kotlin::fill_default_type_args, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
