// Getters and setters on the Swift road: one computed property each, printed as a Swift
// accessor block, with a narrower setter's access word ahead of the property.
#include <gtest/gtest.h>

#include "tests/support/pass_harness.h"
#include "transforms/common/class_members.h"

namespace zek::transforms_swift_accessor_props_test {
namespace {

const pass_test::Road kSwift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};
const pass_test::Pass kMerge([](ast::Module& m) { transforms::merge_accessor_props(m.body, true); });

// An empty accessor body closes on its own line, and the property's brace stands below it.
const pass_test::Row kBodies[] = {
    {"an empty setter", "class A { get g(): number { return 1; } set g(x: number) {} }",
     "class A {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n        set(x) {}\n    }\n}\n"},
    {"an empty getter alone", "class A { get g(): number {} }",
     "class A {\n    var g: NSNumber {\n        get {}\n    }\n}\n"},
    {"both empty, static", "class A { static get g(): number {} static set g(x: number) {} }",
     "class A {\n    static var g: NSNumber {\n        get {}\n        set(x) {}\n    }\n}\n"},
    {"in a class expression", "const K = class { get g(): number {} set g(x: number) {} };",
     "var K = class {\n    var g: NSNumber {\n        get {}\n        set(x) {}\n    }\n}\n"},
};

TEST(SwiftAccessorProps, EmptyBodies) { pass_test::expect_rows(kBodies, {kMerge}, kSwift); }

// Swift gives a setter less access than its property as `private(set)` (or `fileprivate(set)`,
// `internal(set)`) ahead of it; protected is internal on this road.
const pass_test::Row kAccess[] = {
    {"a private setter",
     "class P { private _v: number = 0; get v(): number { return this._v; } private set v(x: number) { this._v = x; } }",
     "class P {\n    private var _v: NSNumber = 0\n    private(set) var v: NSNumber {\n        get {\n"
     "            return self._v\n        }\n        set(x) {\n            self._v = x\n        }\n    }\n}\n"},
    {"narrower than a protected or public getter",
     "class A { protected get a(): number { return 1; } private set a(x: number) {} "
     "public get b(): number { return 2; } protected set b(x: number) {} }",
     "class A {\n    internal private(set) var a: NSNumber {\n        get {\n            return 1\n        }\n"
     "        set(x) {}\n    }\n    public internal(set) var b: NSNumber {\n        get {\n            return 2\n"
     "        }\n        set(x) {}\n    }\n}\n"},
    {"an access word of the setter's keyword call",
     "class A { get c(): number { return 3; } @keyword('fileprivate') set c(x: number) {} }",
     "class A {\n    fileprivate(set) var c: NSNumber {\n        get {\n            return 3\n        }\n"
     "        set(x) {}\n    }\n}\n"},
    {"a static property, and one in a class expression",
     "class S { static get s(): number { return 1; } private static set s(x: number) {} }\n"
     "const K = class { get k(): number { return 1; } private set k(x: number) {} };",
     "class S {\n    private(set) static var s: NSNumber {\n        get {\n            return 1\n        }\n"
     "        set(x) {}\n    }\n}\nvar K = class {\n    private(set) var k: NSNumber {\n        get {\n"
     "            return 1\n        }\n        set(x) {}\n    }\n}\n"},
    // No word where the setter is as visible as the property, and a setter naming a wider level
    // than a getter without a word takes the property's.
    {"as visible as the property",
     "class A { private get d(): number { return 4; } private set d(x: number) {} "
     "get e(): number { return 5; } public set e(x: number) {} }",
     "class A {\n    private var d: NSNumber {\n        get {\n            return 4\n        }\n        set(x) {}\n"
     "    }\n    var e: NSNumber {\n        get {\n            return 5\n        }\n        set(x) {}\n    }\n}\n"},
    // Swift has no setter more visible than its getter.
    {"a setter more visible than its private getter",
     "class A { private get v(): number { return 1; } set v(x: number) {} }",
     "<print error: the setter of `v` is more visible than its getter, which Swift cannot write; give the setter "
     "at most the getter's access>"},
    {"a public setter of an internal getter",
     "class A { protected get v(): number { return 1; } public set v(x: number) {} }",
     "<print error: the setter of `v` is more visible than its getter, which Swift cannot write; give the setter "
     "at most the getter's access>"},
};

TEST(SwiftAccessorProps, SetterAccess) { pass_test::expect_rows(kAccess, {kMerge}, kSwift); }

}  // namespace
}  // namespace zek::transforms_swift_accessor_props_test
