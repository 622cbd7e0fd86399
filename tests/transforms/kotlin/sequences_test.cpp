// Comma sequences as Kotlin statements: the module in, the pass, the Kotlin text out.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "pass_test_support.h"
#include "transforms/kotlin/sequences.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(SequenceStatements, Table) {
  expect_table(
      {
          // A statement, a return, a throw and a declaration of one name take their steps first.
          {"function f() { a++, b++; return a, a + 1; }",
           "fun f() {\n    a++\n    b++\n    a\n    return a + 1\n}\n"},
          {"function f() { throw (g(), e); }", "fun f() {\n    g()\n    throw e\n}\n"},
          {"function f() { const x = (g(), h(), 1); let y = (1, 2), z = 3; }",
           "fun f() {\n    g()\n    h()\n    val x = 1\n    var y = (run { 1; 2 })\n    var z = 3\n}\n"},
          // Nested sequences are flattened; one in a single-statement slot becomes a block.
          {"function f() { ((a(), b()), c()); if (x) a(), b(); else c(); }",
           "fun f() {\n    a()\n    b()\n    c()\n    if (x) {\n        a()\n        b()\n    } else c()\n}\n"},
          {"a(), b();", "a()\nb()\n"},
          // A sequence read as a value elsewhere is a run block.
          {"function f() { g((a(), b)); }", "fun f() {\n    g((run { a(); b }))\n}\n"},
          // A bare temporary takes the value the next statement assigns it; other names and
          // statements that are not right after stay.
          {"function f() { var _ref; _ref = [b, a], a = _ref[0], b = _ref[1], _ref; }",
           "fun f() {\n    var _ref = _zA(b, a)\n    a = _ref[0]\n    b = _ref[1]\n    _ref\n}\n"},
          // So in a list with no sequence at all, at any depth.
          {"function f() { var t; t = g(); h(); if (x) { let u; u = 1; } }",
           "fun f() {\n    var t = g()\n    h()\n    if (x) {\n        var u = 1\n    }\n}\n"},
          {"function f() { var t; g(); t = 1; let u: number; u = 2; var v; w = 3; }",
           "fun f() {\n    var t\n    g()\n    t = 1\n    var u: Number\n    u = 2\n    var v\n    w = 3\n}\n"},
          // At the top of the module the statements stand in run blocks: a bare temporary that a
          // block opens by assigning, and that no other item names, is declared there.
          {"var _ref; { _ref = [b, a], a = _ref[0], _ref; }",
           "{\n    var _ref = _zA(b, a)\n    a = _ref[0]\n    _ref\n}\n"},
          {"var _ref; { _ref = [b, a], a = _ref[0]; }\nfunction g() { return _ref; }",
           "var _ref\n{\n    _ref = _zA(b, a)\n    a = _ref[0]\n}\nfun g() {\n    return _ref\n}\n"},
      },
      kotlin::split_sequence_statements, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
