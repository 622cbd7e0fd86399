// Record types as JSON objects: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/record_types.h"

namespace zek::kotlin_pass_test {
namespace {

void write_records(ast::Module& m) { kotlin::write_record_types_in_items(m, {}, "ZEKJSONObject"); }

TEST(RecordTypes, Table) {
  expect_table(
      {
          // Wherever a type stands, nested too.
          {"function f(p: Record<string, number>[], q: Map<string, Record<'a' | 'b', boolean>>): Record<string, number> { "
           "const o: Record<string, number> = p[0]; return o; }",
           "fun f(p: ZEKArray<ZEKJSONObject>, q: Map<String, ZEKJSONObject>): ZEKJSONObject {\n"
           "    val o: ZEKJSONObject = p[0]\n    return o\n}\n"},
          // The module's own Record, declared or imported, stays; so does one of other arity.
          {"interface Record<A, B> { a: A; }\nfunction f(p: Record<string, number>): void {}",
           "interface Record<A, B> {\n    var a: A\n}\nfun f(p: Record<String, Number>): Unit {}\n"},
          {"import { Record } from 'p.r';\nfunction f(p: Record<string, number>): void {}",
           "import p.r.Record\nfun f(p: Record<String, Number>): Unit {}\n"},
          {"function f(p: Record<string>): void {}", "fun f(p: Record<String>): Unit {}\n"},
      },
      write_records, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
