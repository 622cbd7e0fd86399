// Assignments read as values on the Kotlin road: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/assignment_values.h"

namespace zek::kotlin_pass_test {
namespace {

Pass assignment_values(std::vector<std::string>* refused = nullptr) {
  return [refused](ast::Module& m) {
    kotlin::AssignmentValues pass;
    visit::prime_walk(pass);
    pass.visit_mut_module_items(m.body);
    for (const Diagnostic& d : pass.errors) {
      if (refused) refused->emplace_back(d.first_message());
      else ADD_FAILURE() << "refused: " << d.first_message();
    }
  };
}

TEST(AssignmentValues, Table) {
  expect_table(
      {
          // The whole value of a return, a throw, a declaration of one name or an assignment
          // statement: the assignment first, then its value read.
          {"function f() { return n = 5; }", "fun f() {\n    n = 5\n    return n\n}\n"},
          {"function f() { throw e = new E(); }", "fun f() {\n    e = E()\n    throw e\n}\n"},
          {"function f() { const w = (y += 2); y = x = 1; }", "fun f() {\n    y += 2\n    val w = y\n    x = 1\n    y = x\n}\n"},
          // A member's value is kept before it is written; so are the parts of a target that the
          // value could change, as the source evaluates them first.
          {"class C { m(v) { return this.x = v; } n() { return this.x = g(); } }",
           "open class C {\n    open fun m(v) {\n        this.x = v\n        return v\n    }\n"
           "    open fun n() {\n        val _assigned = g()\n        this.x = _assigned\n        return _assigned\n    }\n}\n"},
          {"function f() { o.a = o.b = 0; p.a = (p = q).b = 1; }",
           "fun f() {\n    o.b = 0\n    o.a = 0\n    val _target = p\n    (run { p = q; p }).b = 1\n    _target.a = 1\n}\n"},
          // A compound assignment with effects in its target: each part once, in the source's order.
          {"function f() { y = (x[i++] |= 1); const z = (o.n += 2); }",
           "fun f() {\n    val _target = i++\n    val _assigned = x[_target] or 1\n    x[_target] = _assigned\n    y = _assigned\n"
           "    val _assigned1 = o.n + 2\n    o.n = _assigned1\n    val z = _assigned1\n}\n"},
          // The temporaries take names the module does not use.
          {"function f() { const _target = 1; y = (x[i++] |= _target); }",
           "fun f() {\n    val _target = 1\n    val _target1 = i++\n    val _assigned = x[_target1] or _target\n"
           "    x[_target1] = _assigned\n    y = _assigned\n}\n"},
          // Anywhere else an assignment to a name is a run block ending in the name.
          {"function f() { g(y = 3); while ((m = r.exec(s)) != null) {} return h(a ?" "?= 1); }",
           "fun f() {\n    g(run { y = 3; y })\n    while((run { m = r.exec(s); m }) != null){}\n"
           "    return h(run { a ?" "?= 1; a })\n}\n"},
          {"const f = () => n = 1; const h = (): void => n = 2; const k = (v) => this.x = v;",
           "val f = fun() = run { n = 1; n }\nval h = fun(): Unit {\n    n = 2\n}\nval k = fun(v){\n    this.x = v\n"
           "    return v\n}\n"},
          // What is a statement already stays, but for parentheses around an assignment.
          {"function f() { (x = 1); c ? (x = 1) : (y = 2); c && (x = 3); for (i = 0; i < 2; i = i + 1) {} a = 1, b = 2; }",
           "fun f() {\n    x = 1\n    c ? x = 1 : y = 2\n    c && (x = 3)\n    for(i = 0; i < 2; i = i + 1){}\n"
           "    run { a = 1; b = 2 }\n}\n"},
          // A loop's step runs on every turn: what it assigns is read there, not before the loop
          // (its body is a statement as any other).
          {"function f() { for (; i < 2; i = (m = i + 1)) {} for (; j < 3; j++, n = m = j) {} for (; q < 2; q++) n = m = q; }",
           "fun f() {\n    for(; i < 2; i = (run { m = i + 1; m })){}\n    for(; j < 3; run { j++; n = run { m = j; m } }){}\n"
           "    for(; q < 2; q++){\n        m = q\n        n = m\n    }\n}\n"},
          // An annotation's arguments assign its parameters.
          {"@A({ n: 1 }) class C {} @B(k = 1) class D {}", "@A( n = 1 )\nopen class C {\n}\n@B(k = 1)\nopen class D {\n}\n"},
      },
      assignment_values(), kotlin_after);
}

TEST(AssignmentValues, Refusals) {
  for (const auto& [src, messages] : std::vector<std::pair<std::string, std::vector<std::string>>>{
           {"g(o.a = 1); h(x[i++] &= 3);",
            {"an assignment to a member read as a value cannot be written as Kotlin; assign it in a statement of its own",
             "an assignment to a member read as a value cannot be written as Kotlin; assign it in a statement of its own"}},
           {"function f() { return [a, b] = [b, a]; } g([c] = d);",
            {"a destructuring assignment read as a value cannot be written as Kotlin; assign it in a statement of its own",
             "a destructuring assignment read as a value cannot be written as Kotlin; assign it in a statement of its own"}},
       }) {
    std::vector<std::string> got;
    kotlin_after(src, assignment_values(&got));
    EXPECT_EQ(got, messages) << src;
  }
}

}  // namespace
}  // namespace zek::kotlin_pass_test
