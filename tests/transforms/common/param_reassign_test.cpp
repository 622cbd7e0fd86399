/*
 * Checks that a parameter assigned in its function's body is renamed and copied into a `var` of
 * the old name, so the body can stay as written. The table pins which writes count, which
 * parameters are left alone, and the order of the copies. Each source is parsed, changed in place
 * by copy_reassigned_params and compared with the expected module.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/param_reassign.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

TEST(ParamReassignRewriter, CopiesReassignedParams) {
  HygieneHolder h;
  // The new name is `reassigned` plus the old one with its first letter raised: a gives
  // reassignedA, and _x gives reassigned_x. A default stays on the renamed parameter, so `_x = 1`
  // still reaches the copy when no argument is passed. Writes are matched by name through nested
  // functions, which is why an outer `a` is copied even if only an inner parameter `a` is
  // assigned. Copies follow the first write found: `b = 1; a = 2;` declares b first. Patterns,
  // rest parameters, parameter properties and arrows with an expression body stay as they are.
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"assignment", "function f(a: number) { a = a + 1; return a; }",
       "function f(reassignedA: number) { var a = reassignedA; a = a + 1; return a; }"},
      {"updates and compound", "function f(a, b, c) { a++; --b; c += 1; }",
       "function f(reassignedA, reassignedB, reassignedC) { var a = reassignedA; var b = reassignedB; var c = reassignedC; a++; --b; c += 1; }"},
      {"order of first finding", "function f(a, b) { b = 1; a = 2; b = 3; }",
       "function f(reassignedA, reassignedB) { var b = reassignedB; var a = reassignedA; b = 1; a = 2; b = 3; }"},
      {"default and underscore", "function f(_x = 1) { _x = 2; }", "function f(reassigned_x = 1) { var _x = reassigned_x; _x = 2; }"},
      {"nested function by name", "function f(a) { return () => { a = 1; }; }",
       "function f(reassignedA) { var a = reassignedA; return () => { a = 1; }; }"},
      {"inside another assignment", "function f(a) { x = (a = 1); }", "function f(reassignedA) { var a = reassignedA; x = (a = 1); }"},
      {"destructured and rest never", "function f({a}, ...r) { a = 1; r = []; }", "function f({a}, ...r) { a = 1; r = []; }"},
      {"read only stays", "function f(a) { return a; }", "function f(a) { return a; }"},
      {"arrow with block", "const g = (n) => { n--; return n; };", "const g = (reassignedN) => { var n = reassignedN; n--; return n; };"},
      {"arrow with expression body", "const g = (n) => n = 1;", "const g = (n) => n = 1;"},
      {"method and constructor", "class C { m(v) { v = 1; } constructor(w, private p) { w = 2; p = 3; } }",
       "class C { m(reassignedV) { var v = reassignedV; v = 1; } constructor(reassignedW, private p) { var w = reassignedW; w = 2; p = 3; } }"},
      {"nested functions copy their own", "function f(a) { function g(b) { b = 1; a = 2; } }",
       "function f(reassignedA) { var a = reassignedA; function g(reassignedB) { var b = reassignedB; b = 1; a = 2; } }"},
      {"an inner parameter of the same name", "function f(a) { const g = (a) => { a = 1; }; }",
       "function f(reassignedA) { var a = reassignedA; const g = (reassignedA) => { var a = reassignedA; a = 1; }; }"},
      {"a default value is not the body", "function f(a, b: () => void = () => { a = 1; }) { return b; }",
       "function f(a, b: () => void = () => { a = 1; }) { return b; }"},
      {"a nested default is in the outer body", "function f(a) { function g(b: () => void = () => { a = 1; }) {} }",
       "function f(reassignedA) { var a = reassignedA; function g(b: () => void = () => { a = 1; }) {} }"},
      {"three levels, found in walk order", "function f(a, b) { const g = () => { const h = (c) => { c++; b = 1; }; a = 2; }; }",
       "function f(reassignedA, reassignedB) { var b = reassignedB; var a = reassignedA; const g = () => { const h = (reassignedC) => { var c = reassignedC; c++; b = 1; }; a = 2; }; }"},
      // An assignment written as a call's argument, or inside a called function expression, is
      // a reassignment like any other: callees and arguments are searched whole.
      {"in call arguments and callees", "function f(a, b) { g(a = 1); (() => { b = 2; })(); }",
       "function f(reassignedA, reassignedB) { var a = reassignedA; var b = reassignedB; g(a = 1); (() => { b = 2; })(); }"},
      {"member targets are no reassignment", "function f(o) { o.x = 1; o[0]++; }", "function f(o) { o.x = 1; o[0]++; }"},
  };
  // A write inside a function's own default value does not count for that function, but one in a
  // nested function's default counts for the outer function, whose body contains it.
  for (const auto& c : cases) {
    // Parsed inside the loop because the pass renames parameters in the module itself, so no row
    // can see another's changes.
    auto m = parse(c.src);
    copy_reassigned_params(m.body);
    expect_module(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
