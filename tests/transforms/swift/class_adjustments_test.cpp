/*
 * Checks three class passes by running each over small TypeScript sources. The pass that erases
 * type arguments is compared as printed source. The two that set access or override are compared
 * as one line per class, with members and their flags, because the TypeScript print would not show
 * the change.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "member_flags.h"
#include "transforms/swift/class_adjustments.h"

namespace zek::swift {
namespace {

using swift_member_flags::expect_member_flags;

const pass_test::Row kImplements[] = {
    {"type arguments go, except Ref's", "class A implements Comparable<A>, Ref<number>, Plain {}",
     "class A implements Comparable, Ref<number>, Plain {}"},
    {"nested and expression classes",
     "function f() { const K = class implements I<number> {}; }\n"
     "class O { m() { class N implements J<string> {} } }\nexport default class implements L<T> {}",
     "function f() { const K = class implements I {}; }\nclass O { m() { class N implements J {} } }\n"
     "export default class implements L {}"},
    {"a base class's type arguments stay", "class A extends B<number> implements I<number> {}",
     "class A extends B<number> implements I {}"},
};

// The rows cover class expressions, nested classes and default exports. Comparable<A> must become
// Comparable while Ref<number> in the same list keeps its argument, as does B<number> after
// extends.
TEST(SwiftImplementsRewriter, ImplementedInterfacesLoseTypeArguments) {
  pass_test::expect_rows(kImplements, {erase_implements_type_args}, {.loose = true});
}

// The access the TypeScript print leaves out (a public property), as member flags.
const pass_test::Row kMemberAccess[] = {
    {"members without access become public",
     "class C { constructor() {} run() {} x: number; private y: number; protected z() {} static s: number; }",
     "C: constructor public, run public, x public, y private, z protected, s public static\n"},
    {"exported classes and classes nested anywhere else stay",
     "export class D { m() {} }\nfunction f() { class E { m() {} } }",
     "D: m\nE: m\n"},
};

// Override constructors, which the TypeScript print leaves out, as member flags.
const pass_test::Row kWorkerTasks[] = {
    {"the parameterless first constructor overrides",
     "class T extends WorkerTaskImpl { constructor() { super(); } }", "T: constructor override\n"},
    {"a first constructor with parameters, another base",
     "class T extends WorkerTaskImpl { constructor(n: number) { super(); } }\n"
     "class U extends Other { constructor() { super(); } }",
     "T: constructor\nU: constructor\n"},
    {"classes at any depth, but not inside another class's members",
     "function f() { class T extends WorkerTaskImpl { constructor() {} } }\n"
     "class O { m() { class P extends WorkerTaskImpl { constructor() {} } } }",
     "T: constructor override\nO: m\nP: constructor\n"},
};

// For class C, x gains public and s becomes public static, while y stays private and z protected.
// D and E print a bare m, which shows that an exported or function-nested class is left alone.
TEST(SwiftDefaultMemberAccess, PluginMembersArePublic) { expect_member_flags(kMemberAccess, default_member_access); }

// An override needs both the WorkerTaskImpl base and an empty parameter list.
TEST(SwiftWorkerTaskInit, ParameterlessInitOverrides) { expect_member_flags(kWorkerTasks, override_worker_task_inits); }

}  // namespace
}  // namespace zek::swift
