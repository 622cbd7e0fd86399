// Class shape rewrites, printed as Kotlin (TypeScript where the Kotlin form hides the change).
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/kotlin/class_shapes.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(FnExprNameStripper, Table) {
  expect_table(
      {
          {"const f = function g() {};", "const f = function() {};\n"},
          {"f(function named() {});", "f(function named() {});\n"},
          {"class C { p = function q() {}; }", "class C {\n    p = function() {};\n}\n"},
          {"const a = function () { const b = function c() {}; };", "const a = function() {\n    const b = function() {};\n};\n"},
          {"const o = { k: function n() {} };", "const o = {\n    k: function n() {}\n};\n"},
      },
      kotlin::strip_fn_expr_names, ts_after);
}

TEST(ConstructorMethodRewriter, Table) {
  expect_table(
      {
          {"class A extends B { constructor() { a(); super(1); b(); } }", "open class A : B {\n    constructor() : super(1) {\n        a()\n        b()\n    }\n}\n"},
          {"class A extends B { constructor() { if (x) { super(1); } } }", "open class A : B {\n    constructor(){\n        if (x) {\n            super(1)\n        }\n    }\n}\n"},
          {"class A extends B { constructor() { super(1); super(2); } }", "open class A : B {\n    constructor() : super(2) {}\n}\n"},
          {"class A extends B { @d $constructor() { super(2); a(); } }", "open class A : B {\n    constructor() : super(2)  {\n        a()\n    }\n}\n"},
          {"class A extends B { @d $constructor() { a(); } }", "open class A : B {\n    constructor() : d  {\n        a()\n    }\n}\n"},
      },
      kotlin::rewrite_constructor_super_calls, kotlin_after);
}

TEST(StaticMembersToCompanion, Table) {
  expect_table(
      {
          {"class C { static x = 1; m() {} static m2() {} static #y = 2; static { a(); } static C2 = class {}; }", "open class C {\n    open fun m() {}\n    object {\n    }\n    companion object {\n        var x = 1\n        fun m2() {}\n        #y = 2\n        init {\n            a()\n        }\n    }\n}\n"},
          {"class C { static s = 1; inner = class { static t = 2; }; }", "open class C {\n    object {\n        companion object {\n            var t = 2\n        }\n    }\n    companion object {\n        var s = 1\n    }\n}\n"},
      },
      kotlin::move_statics_to_companion, kotlin_after);
}

TEST(SuperConstructorCall, Table) {
  expect_table(
      {
          {"class A extends B {}", "open class A : B() {\n}\n"},
          {"class A extends Base<number> {}", "open class A : Base<Number>() {\n}\n"},
          {"class A extends ns.Base {}", "open class A : ns.Base() {\n}\n"},
          {"class A extends B { constructor() { super(); } }", "open class A : B {\n    constructor(){\n        super()\n    }\n}\n"},
          {"class A extends mixin(B) {}", "open class A : mixin(B) {\n}\n"},
          {"class A extends ns[x] {}", "open class A : ns[x] {\n}\n"},
          {"v = class extends B {};", "v = object : B() {\n}\n"},
      },
      kotlin::write_super_constructor_calls, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
