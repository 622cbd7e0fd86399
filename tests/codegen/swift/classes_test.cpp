// Classes, extensions and their members.
#include <gtest/gtest.h>

#include "swift_print_support.h"

namespace zek::swift_test {
namespace {

struct Case {
  const char* src;
  const char* want;
};

TEST(SwiftClasses, Declarations) {
  const Case cases[] = {
      {"class A extends B implements P, Q { m() {} }", "class A : B, P, Q {\n    func m() {}\n}\n"},
      {"class C implements P {}", "class C : P {\n}\n"},
      {"class D {}", "class D {\n}\n"},
      {"@extension class D extends B { x: number = 1; }", "extension D : B {\n    var x: NSNumber = 1\n}\n"},
      // Keyword calls are modifier words, the access level first and the last one kept.
      {"@keyword('final') class A {}", "final class A {\n}\n"},
      {"@keyword('open') @keyword('public') class B {}", "public class B {\n}\n"},
      {"@keyword('public') @keyword('final') class C {}", "public final class C {\n}\n"},
      {"@keyword('final') @keyword('public') class D {}", "public final class D {\n}\n"},
      {"@ZEKiOS.keyword('final') class E {}", "final class E {\n}\n"},
      // Markers are never attributes; the decorators after extension are dropped.
      {"@struct @throws @required @optional @SerializedName('x') @Foo class E {}", "@Foo\nclass E {\n}\n"},
      {"@Foo @extension @Bar class F {}", "@Foo\nextension F {\n}\n"},
      {"@Name({ a: 1, b: 'c' }) class G {}", "@Name( a = 1, b = \"c\" )\nclass G {\n}\n"},
      {"@Available() class H {}", "@Available()\nclass H {\n}\n"},
      // An exported class prints its decorators as attributes, and no modifier words.
      {"@Foo @keyword('final') @JSONObject @extension export class G { a: string; }",
       "@Foo\n@JSONObject\n@extension\nclass G {\n    var a: String\n}\n"},
      {"x = class {};", "x = class {\n}\n"},
      {"y = class extends B {};", "y = class : B {\n}\n"},
      {"z = class Named<T> { @JSONObject m() {} };", "z = class Named<T> {\n    @JSONObject\n    func m() {}\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  EXPECT_EQ(swift("@keyword('open') class A {}\nclass B {}", plugin_config()), "open class A {\n}\npublic class B {\n}\n");
}

TEST(SwiftClasses, Methods) {
  const Case cases[] = {
      {"class A { @required @optional public init(a: T) {} }", "class A {\n    required public init?(a: T) {}\n}\n"},
      {"class A { @required @optional m() {} }", "class A {\n    func m() {}\n}\n"},
      {"class A { subscript(i: number) {} }", "class A {\n    subscript(_ i: NSNumber) {}\n}\n"},
      {"class A { func() {} self() {} }", "class A {\n    func `func`() {}\n    func `self`() {}\n}\n"},
      {"class A { static m() {} static *g() {} static 'k'() {} }",
       "class A {\n    static func m() {}\n    static func *g() {}\n    static func k() {}\n}\n"},
      {"class A { async n(): Promise<void> {} }", "class A {\n    func n() async -> Promise<Void> {}\n}\n"},
      {"class A { @throws async t() {} }", "class A {\n    func t() async throws {}\n}\n"},
      {"class A { @keyword('final') @keyword('private') protected m() {} }",
       "class A {\n    private final func m() {}\n}\n"},
      {"class A { @Foo override m(): void {} }", "class A {\n    @Foo\n    override func m() -> Void {}\n}\n"},
      {"class A { get g(): number { return 1; } set s(v: number) {} }",
       "class A {\n    func get g() -> NSNumber {\n        return 1\n    }\n    func set s(_ v: NSNumber) {}\n}\n"},
      {"class A { m<T>(a: T, @argumentLabel('to') b: T) {} }", "class A {\n    func m<T>(_ a: T, to b: T) {}\n}\n"},
      {"class A { init(a: T, @argumentLabel('x') b: T) {} }", "class A {\n    init(a: T, x b: T) {}\n}\n"},
      // Swift has no bodiless methods: overload signatures go (the implementation stands for
      // them) and an abstract method gets a body that stops the program.
      {"class A { m(a: string): string; m(a: number): number; m(a: any): any { return a; } }",
       "class A {\n    func m(_ a: Any) -> Any {\n        return a\n    }\n}\n"},
      {"abstract class A { abstract area(): number; protected abstract m(a: number): void; }",
       "class A {\n    func area() -> NSNumber {\n        fatalError()\n    }\n"
       "    internal func m(_ a: NSNumber) -> Void {\n        fatalError()\n    }\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftClasses, Constructors) {
  const Case cases[] = {
      {"class A { constructor(a: number, public b: string) { super(a); } }",
       "class A {\n    init(_ a: NSNumber, public b: String){\n        super.init(a)\n    }\n}\n"},
      {"class A { constructor(private readonly c = 1) {} }", "class A {\n    init(private c = 1){}\n}\n"},
      {"class A { @keyword('public') @keyword('convenience') constructor() {} }",
       "class A {\n    public convenience init(){}\n}\n"},
      // An overload signature of the constructor goes; the implementation stands for it.
      {"class A { constructor(a: string); constructor(a: any) {} }", "class A {\n    init(_ a: Any){}\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftClasses, Properties) {
  const Case cases[] = {
      {"class A { x?: boolean = null; y: boolean; z?: boolean; w: string; q?: () => void; }",
       "class A {\n    var x: Bool? = nil\n    var y: Bool = false\n    var z: Bool = false\n    var w: String\n    var q: (() "
       "-> Void)?\n}\n"},
      {"class A { static x = 1; override y = 2; s = (1, 2); f = (a) => a; class: number; init: () => void; }",
       "class A {\n    static var x = 1\n    override var y = 2\n    var s = (1, 2)\n    var f = { (a) in\n        "
       "a\n    }\n    var `class`: NSNumber\n    var init: () -> Void\n}\n"},
      // A string key that is an identifier is the name, as if written bare.
      {"class A { d!: string; 'k' = 1; ['j'] = 2; ['class']: number; }",
       "class A {\n    var d: String!\n    var k = 1\n    var j = 2\n    var `class`: NSNumber\n}\n"},
      {"class A { JSON_PARSE_CODING_KEYS_ENUM = f(); }", "class A {\n    f()\n}\n"},
      {"class A { Inner = class { x = 1; }; }", "class A {\n    class {\n        var x = 1\n    }\n}\n"},
      {"class A { @Foo @keyword('weak') x: T; }", "class A {\n    @Foo\n    weak var x: T\n}\n"},
      {"class A { static { f(); } }", "class A {\n    init {\n        f()\n    }\n}\n"},
      // An initial value that reads the instance is a lazy property's; a class of its own names
      // its own instance, and a property the source gave modifiers keeps them alone.
      {"class A { f = () => this.x; o = { g: () => [this] }; k = [class { m() { return this; } }]; "
       "@keyword('lazy') l = this.x; }",
       "class A {\n    lazy var f = { () in\n        self.x\n    }\n    lazy var o = ZEKJSONObject([\n        \"g\": { () in\n"
       "            [\n                self\n            ]\n        }\n    ])\n    var k = [\n        class {\n"
       "            func m() {\n                return self\n            }\n        }\n    ]\n"
       "    lazy var l = self.x\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  EXPECT_EQ(swift("class A { x?: boolean = null; y: boolean; }", pure_swift_config()),
            "class A {\n    var x: Bool? = nil\n    var y: Bool\n}\n");
}

// Swift declares a member under an identifier known when the class is compiled; a key computed
// at run time stops the print at its bracket, and so does a literal key that is no identifier.
// A string in brackets that is one computes nothing and is the name.
TEST(SwiftClasses, ComputedMemberNamesFailWithTheirPlace) {
  constexpr const char* kComputed =
      "error: a class member with a computed name cannot be written as Swift; give it a name of its own";
  constexpr const char* kNoIdentifier =
      "error: a class member whose name is no identifier cannot be written as Swift; give it a name of its own";
  const struct {
    const char* src;
    const char* error;
    const char* at;
  } cases[] = {
      {"class A { x = 1; [k] = 2; }", kComputed, "1:18"},
      {"class A { [m]() {} }", kComputed, "1:11"},
      {"class A { get [g](): number { return 1; } }", kComputed, "1:15"},
      {"class A { static set [s.t](v) {} }", kComputed, "1:22"},
      {"class A { [`k`] = 1; }", kComputed, "1:11"},
      {"x = class { async [Symbol.iterator]() {} };", kComputed, "1:19"},
      {"class A { ['m']() {} [2] = 3; }", kNoIdentifier, "1:22"},
      {"class A { 'a-b' = 1; }", kNoIdentifier, "1:11"},
      {"class A { static ['a b']() {} }", kNoIdentifier, "1:18"},
      {"class A { get 1(): number { return 1; } }", kNoIdentifier, "1:15"},
      {"class A { [''] = 1; }", kNoIdentifier, "1:11"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), std::string(c.error) + " (at input.ts:" + c.at + ")") << c.src;
  EXPECT_EQ(swift("class A { ['m']() {} static ['in'] = 3; }"), "class A {\n    func m() {}\n    static var `in` = 3\n}\n");
}

// In a JSON object class every property without "?" or "!" gets "!", except for function and
// optional types; the flag ends with the class.
TEST(SwiftClasses, JsonObjectClasses) {
  EXPECT_EQ(swift("@JSONObject class J { a: string; b?: () => void; c: () => void; d!: string; e?: number; }"),
            "class J {\n    var a: String!\n    var b: (() -> Void)?\n    var c: () -> Void\n    var d: String!\n    var e: "
            "NSNumber?\n}\n");
  EXPECT_EQ(swift("@JSONObject class J { a: string; m() { class K { b: string; } } c: string; }\nclass L { d: string; }"),
            "class J {\n    var a: String!\n    func m() {\n        class K {\n            var b: String\n        }\n    }\n    var "
            "c: String!\n}\nclass L {\n    var d: String\n}\n");
}

}  // namespace
}  // namespace zek::swift_test
