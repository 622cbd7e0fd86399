/*
 * Checks that erase_set_type_args drops the type arguments written after the name Set, in types
 * and in expressions alike, and leaves those of other names alone. The rows pair a TypeScript
 * source with the text wanted after the pass, and one test feeds the whole table to the shared
 * harness.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/swift/set_type_args.h"

namespace zek::swift {
namespace transforms_swift_set_type_args_test {

// The match is on the exact, unqualified name. The pass goes by that name and not by what it is
// bound to: with `class Set<T> {}` in the module, the declaration keeps its parameter while `new
// Set<number>()` still becomes `new Set()`.
const pass_test::Row kRows[] = {
    {"annotation and construction", "let s: Set<string> = new Set<string>();", "let s: Set = new Set();"},
    {"arguments stay", "const s = new Set<number>([1, 2]);", "const s = new Set([1, 2]);"},
    {"nested in other types' arguments", "let m: Map<string, Set<number>>;\nlet a: Array<Set<T>>;",
     "let m: Map<string, Set>;\nlet a: Array<Set>;"},
    {"casts", "const y = x as Set<string>;", "const y = x as Set;"},
    {"calls and instantiation expressions", "const a = Set<string>(items);\nconst b = Set<string>;",
     "const a = Set(items);\nconst b = Set;"},
    {"in parameters, returns, aliases and interfaces",
     "function f(s: Set<number>): Set<string> { return g(s); }\ntype T = Set<boolean>;\ninterface I { s: Set<number> }",
     "function f(s: Set): Set { return g(s); }\ntype T = Set;\ninterface I { s: Set }"},
    {"qualified names and members are other names", "let a: ns.Set<T>;\nconst b = a.Set<T>();",
     "let a: ns.Set<T>;\nconst b = a.Set<T>();"},
    {"other names and a bare Set stay", "let a: set<T>;\nlet b: SET<T>;\nlet c: Sets<T>;\nlet d: Set;",
     "let a: set<T>;\nlet b: SET<T>;\nlet c: Sets<T>;\nlet d: Set;"},
    {"a declared class keeps its parameters, its references lose their arguments",
     "class Set<T> {}\nconst s: Set<number> = new Set<number>();", "class Set<T> {}\nconst s: Set = new Set();"},
    {"a super call's arguments", "class A extends B { constructor() { super(new Set<number>()); } }",
     "class A extends B { constructor() { super(new Set()); } }"},
};

TEST(SwiftSetTypeArgEraser, SetTakesNoTypeArguments) {
  pass_test::expect_rows(kRows, {erase_set_type_args}, {.loose = true});
}

}  // namespace
}  // namespace zek::swift
