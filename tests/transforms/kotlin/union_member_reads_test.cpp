// Member reads of names of a union alias that Kotlin writes as Any: source in, refusals out.
#include <gtest/gtest.h>

#include <string>

#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/type_annotations.h"
#include "transforms/kotlin/union_member_reads.h"

namespace zek::kotlin_pass_test {
namespace {

// The refusals of `src` once its types are written as Kotlin's: "message @offset", joined.
std::string refusals(const char* src) {
  std::string out;
  pass_test::run_in_hygiene_scope([&] {
    ast::Module m = pass_test::parse_module(src);
    transforms::rewrite_type_annotations(m.body, "ZEKJSONObject");
    for (const Diagnostic& d : kotlin::refuse_union_member_reads_in_items(m, {})) {
      if (!out.empty()) out += "; ";
      const uint32_t at = d.span.primary_spans().front().lo.value - m.span.lo.value;
      out += std::string(d.first_message()) + " @" + std::to_string(at);
    }
  });
  return out;
}

TEST(UnionMemberReads, Table) {
  const char* kDecls = "interface A { k: string; a: number; } interface B { k: string; b: number; } type U = A | B;\n";
  struct Row {
    const char* src;
    const char* want;
  } rows[] = {
      // A read by name of a parameter or variable of the alias, optional or not, is refused.
      {"function f(u: U, v?: U) { let w: U = u; return u.k + v.a + w.b; }",
       "the member `k` of a value of the union type `U` (Any in Kotlin, which has no such member) cannot be written as "
       "Kotlin @139; the member `a` of a value of the union type `U` (Any in Kotlin, which has no such member) cannot be "
       "written as Kotlin @145; the member `b` of a value of the union type `U` (Any in Kotlin, which has no such "
       "member) cannot be written as Kotlin @151"},
      // Any's own members, a read of a cast, a name an instanceof tests, a computed read, an
      // alias of one type or of one made optional by null, and a generic alias are read as
      // written.
      {"class C { c = 1; } class D { d = 2; } type P = C | D; type S = \"a\" | \"b\"; type N = A | null;\n"
       "type G<T> = T | A; function g(u: U, p: P, s: S, n: N, x: G<B>) { if (p instanceof C) p.c;\n"
       "return u.toString() + (u as A).a + u[\"k\"] + s.length + n.a + x.a; }",
       ""},
  };
  for (const Row& r : rows) EXPECT_EQ(refusals((std::string(kDecls) + r.src).c_str()), r.want) << r.src;
}

}  // namespace
}  // namespace zek::kotlin_pass_test
