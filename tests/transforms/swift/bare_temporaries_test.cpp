// A declaration without a type or a value takes the value the statement after it assigns first,
// where it is assigned; what the statement does besides stays, in its order.
#include <gtest/gtest.h>

#include "swift_pass_support.h"
#include "transforms/swift/bare_temporaries.h"

namespace zek::swift_pass_test {
namespace {

TEST(SwiftBareTemporaries, Table) {
  expect_table(
      {
          // A bundle's swap, at the top of the module and in a function.
          {"var _ref; _ref = [y, x], x = _ref[0], y = _ref[1], _ref;",
           "var _ref = [\n    y,\n    x\n];\nx = _ref[0], y = _ref[1], _ref;\n"},
          {"function f() { var _ref; _ref = [q, p], p = _ref[0]; return p; }",
           "function f() {\n    var _ref = [\n        q,\n        p\n    ];\n    p = _ref[0];\n    return p;\n}\n"},
          // Nested patterns: each temporary declared where it is first assigned.
          {"var _ref, _ref1; _ref = [c, [a, b]], a = _ref[0], _ref1 = _ref[1], b = _ref1[0], _ref;",
           "var _ref = [\n    c,\n    [\n        a,\n        b\n    ]\n];\na = _ref[0];\nvar _ref1 = _ref[1];\n"
           "b = _ref1[0], _ref;\n"},
          // The source's own: a name no step assigns stays declared before.
          {"let s, t; s = 'x'; log(s, t);", "let t;\nlet s = 'x';\nlog(s, t);\n"},
          // Not the statement right after, a typed name, or an assignment inside another
          // expression: left as they are.
          {"var u; g(); u = 1; let v: number; v = 2; var w; h(w = 3);",
           "var u;\ng();\nu = 1;\nlet v: number;\nv = 2;\nvar w;\nh(w = 3);\n"},
      },
      swift::declare_bare_temporaries);
}

}  // namespace
}  // namespace zek::swift_pass_test
