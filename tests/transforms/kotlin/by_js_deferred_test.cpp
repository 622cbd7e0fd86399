// Functions and methods named "...ByJs" that return ZEKPromise<T> return Deferred<T>; a second
// run over the rewritten tree changes nothing (every printing of a module sees one tree).
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/by_js_deferred.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(ByJsDeferred, Table) {
  expect_table(
      {
          {"export function loadByJs(): ZEKPromise<number> { return g(); }",
           "export function loadByJs(): Deferred<number> {\n    return g();\n}\n"},
          {"class A { getByJs(): ZEKPromise<string> { return g(); } }",
           "class A {\n    getByJs(): Deferred<string> {\n        return g();\n    }\n}\n"},
          // Another name, another result, or no type arguments: as written.
          {"function load(): ZEKPromise<number> { return g(); }",
           "function load(): ZEKPromise<number> {\n    return g();\n}\n"},
          {"function loadByJs(): Promise<number> { return g(); }",
           "function loadByJs(): Promise<number> {\n    return g();\n}\n"},
          {"function loadByJs(): ZEKPromise { return g(); }", "function loadByJs(): ZEKPromise {\n    return g();\n}\n"},
      },
      [](ast::Module& m) {
        kotlin::promote_by_js_deferred(m);
        kotlin::promote_by_js_deferred(m);
      },
      ts_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
