// Expression rewrites, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/expression_rewrites.h"

namespace zek::kotlin_pass_test {
namespace {

// Parentheses written in the source are kept around the new `if`, so `(b ? 1 : 2)` stays wrapped
// while a bare conditional in a branch does not. The printer ends an `if` with a line break, which
// is why a closing parenthesis after one stands on its own line.
TEST(CondExprRewriter, Table) {
  expect_table(
      {
          {"f(c ? x : y);", "f(if (c) {\n    x\n} else {\n    y\n}\n)\n"},
          {"v = a ? (b ? 1 : 2) : 3;", "v = if (a) {\n    (if (b) {\n        1\n    } else {\n        2\n    }\n    )\n} else {\n    3\n}\n"},
          {"v = (c ? x : y) ? p : q;", "v = if ((if (c) {\n    x\n} else {\n    y\n}\n)) {\n    p\n} else {\n    q\n}\n"},
          // A conditional in the else branch continues a flat else-if chain; one in the
          // consequent nests.
          {"v = a ? 1 : b ? 2 : c ? 3 : 4;",
           "v = if (a) {\n    1\n} else if (b) {\n    2\n} else if (c) {\n    3\n} else {\n    4\n}\n"},
          {"v = a ? b ? 1 : 2 : 3;", "v = if (a) {\n    if (b) {\n        1\n    } else {\n        2\n    }\n} else {\n    3\n}\n"},
          {"v = a + b;", "v = a + b\n"},
      },
      kotlin::rewrite_cond_exprs, kotlin_after);
}

// Nested operators turn into chained calls from the inside out: in `~~x` the inner one gives
// `x.inv()` and the outer one adds a second `.inv()`. Other unary operators are left alone.
TEST(BitwiseNotLowering, Table) {
  expect_table(
      {
          {"v = ~5;", "v = 5.inv()\n"},
          {"v = ~a.b;", "v = a.b.inv()\n"},
          {"v = ~~x;", "v = x.inv().inv()\n"},
          {"v = -x;", "v = -x\n"},
      },
      kotlin::lower_bitwise_not, kotlin_after);
}

// The parentheses carry the meaning: Kotlin applies a call before a unary minus, so `-5.inv()`
// would be -(5.inv()), which is 6, while `(-5).inv()` is 4.
TEST(BitwiseNotLowering, NegativeLiteralIsParenthesised) {
  // A negative literal only comes from an earlier pass; build one in place of the 5.
  expect_table({{"v = ~5;", "v = (-5).inv();\n"}},
               [](ast::Module& m) {
                 // These casts follow the exact shape of `v = ~5;`: first statement, assignment,
                 // its right side, the operand of `~`. Another source text needs another path.
                 auto& e = *m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr;
                 auto& u = e.as<ast::AssignExpr>().right->as<ast::UnaryExpr>();
                 u.arg->as<ast::Lit>().as<ast::Number>().value = -5;
                 // The literal still holds its source spelling, 5; without it the printer has to
                 // write the new value.
                 u.arg->as<ast::Lit>().as<ast::Number>().raw.reset();
                 kotlin::lower_bitwise_not(m);
               },
               ts_after);
}

// Methods become function-valued properties, at any depth, and keep their `async`; a function
// expression loses its own name. Getters, arrow functions and shorthand properties stay as they
// are.
TEST(MethodPropLowering, Table) {
  expect_table(
      {
          {"v = { m(a) { return a; } };", "v = {\n    m: function(a) {\n        return a;\n    }\n};\n"},
          {"v = { k: function named() {} };", "v = {\n    k: function() {}\n};\n"},
          {"v = { get v() { return 1; } };", "v = {\n    get v () {\n        return 1;\n    }\n};\n"},
          {"v = { async m() { return { n() {} }; } };", "v = {\n    m: async function() {\n        return {\n            n: function() {}\n        };\n    }\n};\n"},
          {"v = { k: () => 1, s };", "v = {\n    k: ()=>1,\n    s\n};\n"},
      },
      kotlin::lower_method_props, ts_after);
}

// In the source, a null `a` skips the whole rest of `a?.b.c`. Kotlin's `?.` guards one step alone,
// so each later link needs its own. An index written as `?.[0]` becomes `get` at once, while one
// that this pass itself makes optional stays `?.[k]`.
TEST(OptionalChainRewriter, Table) {
  expect_table(
      {
          {"v = a?.[0];", "v = a?.get(0);\n"},
          {"v = a[k];", "v = a[k];\n"},
          {"v = a?.b.c;", "v = a?.b?.c;\n"},
          {"v = a?.b[k];", "v = a?.b?.[k];\n"},
          {"v = a?.f().g;", "v = a?.f()?.g;\n"},
      },
      kotlin::rewrite_optional_chains, ts_after);
}

TEST(OptionalIndexGetRewriter, AfterTheChainRewrite) {
  expect_table(
      {
          {"v = a?.[0];", "v = a?.get(0)\n"},
          {"v = a?.b[k];", "v = a?.b?.get(k)\n"},
          {"v = a[k];", "v = a[k]\n"},
      },
      [](ast::Module& m) {
        // The order matters for `a?.b[k]`: the chain pass first makes it `a?.b?.[k]`, and the
        // index pass then turns that optional index into `?.get(k)`.
        kotlin::rewrite_optional_chains(m);
        kotlin::rewrite_optional_index_gets(m);
      },
      kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
