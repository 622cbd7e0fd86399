// A `var` used outside the block that holds it is refused at its place, once per name; a `var`
// of a function's own body, one used only inside its block (closures there included), and a
// name that something else binds too are left as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_test_support.h"
#include "transforms/common/block_vars.h"

namespace zek::transforms {
namespace transforms_common_block_vars_test {

// A row with an empty list of names is a program that must come through with no diagnostic at all.
struct Case {
  const char* name;
  const char* src;
  std::vector<std::string> refused;  // the names refused, each at the place of its first `var`
};

// JavaScript hoists a `var` to its whole function, so these programs are valid there but change
// meaning once variables live in blocks. Writes count as uses just as reads do, whether by
// assignment, by pattern or through a shorthand property.
TEST(BlockVars, RefusesVarsUsedOutsideTheirBlock) {
  const Case cases[] = {
      {"read after an if block", "function f(c) { if (c) { var v = 1; } return v; }", {"v"}},
      {"read after the loop of its head", "function f(xs) { for (var i = 0; i < xs.length; i++) {} return i; }", {"i"}},
      {"read after a for-in head", "function f(o) { for (var k in o) {} return k; }", {"k"}},
      {"read after a for-of head", "function f(xs) { for (var x of xs) {} return x; }", {"x"}},
      {"read in finally", "function f() { try { var r = g(); } finally { h(r); } }", {"r"}},
      {"written after its block", "function f(c) { if (c) { var z = 1; } z = 2; }", {"z"}},
      {"written by a pattern after its block", "function f(c) { if (c) { var z = 1; } [z] = [2]; }", {"z"}},
      {"a shorthand property after its block", "function f(c) { if (c) { var s = 1; } return { s }; }", {"s"}},
      {"read by a closure outside its block", "function f(c) { if (c) { var w = 1; } return () => w; }", {"w"}},
      {"at the module's top level", "if (c) { var g = 1; } function f() { return g; }", {"g"}},
      {"declared in two blocks, read after both", "function f(c) { if (c) { var y = 1; } else { var y = 2; } return y; }",
       {"y"}},
      {"read in another case", "function f(k) { switch (k) { case 1: var a = 1; break; default: a = 2; } }", {"a"}},
      {"a single statement", "function f(c) { if (c) var b = 1; return b; }", {"b"}},
      {"once per name, each name", "function f(c) { { var p = 1, q = 2; } return p + q + p; }", {"p", "q"}},
      {"the function's own body", "function f() { var t = 0; [1].forEach((x) => { t += x; }); return t; }", {}},
      {"only inside its block", "function f(c) { if (c) { var q = 2; const g = () => q; return g() + q; } }", {}},
      {"in the block of a loop head", "function f(xs) { for (var i = 0; i < 2; i++) { xs.push(i); } }", {}},
      {"let and const", "function f(c) { if (c) { let l = 1; const k = 2; } return 0; }", {}},
      // Which binding such a read names is not told apart: nothing is refused.
      {"a name bound otherwise too", "function f(c) { if (c) { var n = 1; } const w = (n) => n; return n; }", {}},
      {"declared in two functions", "function f(c) { if (c) { var d = 1; } return d; } function g() { var d = 2; }", {}},
      {"a member and a key of the name", "function f(c, o) { if (c) { var m = 1; } return o.m + { m: 2 }.m; }", {}},
      {"read outside its function", "function f(c) { if (c) { var e = 1; } } const x = e;", {}},
      {"a declared var", "declare var dv: number; function f() { return dv; }", {}},
  };
  for (const auto& c : cases) {
    // Built anew for each row, ahead of the parse, so no hygiene state is carried from one program
    // to the next.
    pass_test::HygieneHolder h;
    // Kept as a string because the checks below search it and cut the reported span out of it.
    const std::string src = c.src;
    ast::Module m = pass_test::parse_module(src, {.loose = true});
    // The second argument is the language name that the expected message repeats after "in".
    std::vector<Diagnostic> errors = refuse_vars_read_outside_their_block(m.body, "ArkTS");
    // This has to stop the test on a mismatch: the loop below indexes `c.refused` by the position
    // of the error, and would run past its end if there were more errors than names.
    ASSERT_EQ(errors.size(), c.refused.size()) << c.name;
    for (size_t i = 0; i < errors.size(); ++i) {
      // Errors are matched by position, so their order is checked too: `return p + q + p` must
      // give one error for `p`, then one for `q`.
      EXPECT_EQ(errors[i].first_message(), "the `var` `" + c.refused[i] +
                                               "` is used outside the block that declares it; in ArkTS a variable "
                                               "lives in its block only: declare it with `let` before that block")
          << c.name;
      auto span = errors[i].span.primary_span();
      ASSERT_TRUE(span) << c.name;
      // The search finds the first `var` of the name, so for `y`, declared in two blocks, the
      // error must point at the first declaration.
      const size_t at = src.find("var " + c.refused[i]);
      // A later declarator has no `var` right before it, so it is looked for after a comma
      // instead.
      const size_t list = src.find(", " + c.refused[i]);
      // Span positions start at 1 and string offsets at 0, hence the `- 1`. In the `p`, `q` row
      // `var p` starts at offset 18, so `p` is at 22; the comma is at 27, so `q` is at 29.
      EXPECT_TRUE(span->lo.value - 1 == at + 4 || span->lo.value - 1 == list + 2) << c.name;
      // The end of the span is exclusive, and the span must cover the bare name without its
      // initializer.
      EXPECT_EQ(src.substr(span->lo.value - 1, span->hi.value - span->lo.value), c.refused[i]) << c.name;
    }
  }
}

}  // namespace transforms_common_block_vars_test
}  // namespace zek::transforms
