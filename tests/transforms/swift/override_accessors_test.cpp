// Overriding properties read and write a private stored property through accessors.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "swift_pass_support.h"
#include "transforms/common/class_members.h"
#include "transforms/swift/override_accessors.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

// Covers overrides that the source writes out, printed as Kotlin, where the accessors stand under
// the property. The base B is not declared in these sources, so the written override alone decides
// which properties are rewritten. The class itself must be reached by the walk, as a declaration
// or as a class expression.
TEST(SwiftGetSetRewriter, Table) {
  // In the first row count has the value 1: the property keeps its place before m but loses the
  // value, its getter returns this.__count, its setter assigns it, and private __count = 1 is
  // added after m. A readonly property gets a getter and no setter. Where the source gives no
  // value the stored property is printed lateinit, as __count in the second row and __a in the
  // third, while __b takes over "x". With several overrides the stored properties follow at the
  // end in the order of their owners.
  expect_table(
      {
          {"class A extends B { override count: number = 1; m() {} }",
           "open class A : B {\n    override var count: Number\n        get(): Number {\n            return this.__count\n        }\n        set(value) {\n            this.__count = value\n        }\n    open fun m() {}\n    private var __count: Number = 1\n}\n"},
          {"class A extends B { override readonly count: number; }",
           "open class A : B {\n    override val count: Number\n        get(): Number {\n            return this.__count\n        }\n    private lateinit val __count: Number\n}\n"},
          {"class A extends B { override a: string; override b?: string = 'x'; }",
           "open class A : B {\n    override var a: String\n        get(): String {\n            return this.__a\n        }\n        set(value) {\n            this.__a = value\n        }\n    override var b: String?\n        get(): String {\n            return this.__b\n        }\n        set(value) {\n            this.__b = value\n        }\n    private lateinit var __a: String\n    private var __b: String? = \"x\"\n}\n"},
          // Keys that are no identifier, methods and properties without override stay.
          {"class A extends B { override 'a-b': number = 1; override m() {} p: number = 1; }",
           "open class A : B {\n    override var `a-b`: Number = 1\n    override fun m() {}\n    open var p: Number = 1\n}\n"},
          // A string key that is an identifier is the property's name.
          {"class A extends B { override ['k']: number = 1; }",
           "open class A : B {\n    override var k: Number\n        get(): Number {\n            return this.__k\n        }\n        set(value) {\n            this.__k = value\n        }\n    private var __k: Number = 1\n}\n"},
          {"class A extends B { static override s: number = 1; }",
           "open class A : B {\n    override var s: Number\n        get(): Number {\n            return this.__s\n        }\n        set(value) {\n            this.__s = value\n        }\n    private var __s: Number = 1\n}\n"},
          // A class nested in a method is not visited.
          {"class A extends B { m() { class C extends D { override x: number = 1; } } }",
           "open class A : B {\n    open fun m() {\n        open class C : D {\n            override var x: Number = 1\n        }\n    }\n}\n"},
          {"const K = class extends B { override x: number = 1; };",
           "val K = object : B {\n    override var x: Number\n        get(): Number {\n            return this.__x\n        }\n        set(value) {\n            this.__x = value\n        }\n    private var __x: Number = 1\n}\n"},
      },
      walk<swift::SwiftGetSetRewriter>(), kotlin_after);
}

// Swift has no abstract properties and no stored property without a value: an abstract one is
// computed, its accessors stop the program, and an override of it replaces them.
TEST(SwiftGetSetRewriter, AbstractProperties) {
  // The Swift printer is used here because the stopping accessors are Swift code: a property with
  // accessors is printed as one computed var, and fatalError() shows in its get and set blocks. In
  // this print the type number comes out as NSNumber.
  const pass_test::Road swift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};
  // The abstract count gets both accessors and the abstract readonly name a getter alone, so a
  // read-only property does not become assignable. In the second row S.n holds no storage at all,
  // while T.n reads and writes self.__n, which starts at 1; a read through T therefore gives 1 and
  // never reaches the fatalError() of S. In the last row neither property is abstract or an
  // override, so no accessors and no backing property appear, even for b, which has no value.
  const pass_test::Row rows[] = {
      {"read-write and read-only",
       "abstract class S { abstract count: number; abstract readonly name: string; }",
       "class S {\n    var count: NSNumber {\n        get {\n            fatalError()\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n"
       "    var name: String {\n        get {\n            fatalError()\n        }\n    }\n}\n"},
      {"an override of it",
       "abstract class S { abstract n: number; }\nclass T extends S { override n: number = 1; }",
       "class S {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class T : S {\n    override var n: NSNumber {\n        get {\n            return self.__n\n        }\n"
       "        set(value) {\n            self.__n = value\n        }\n    }\n    private var __n: NSNumber = 1\n}\n"},
      // A property with a value, or one that is not abstract, stays stored.
      {"others stay", "abstract class S { a: number = 1; b?: string; }", "class S {\n    var a: NSNumber = 1\n    var b: String?\n}\n"},
  };
  // The rewriter runs alone, so the computed properties in the expected text are its own work and
  // not that of a later merge of accessors.
  pass_test::expect_rows(rows, {pass_test::walk<swift::SwiftGetSetRewriter>()}, swift);
}

// Abstract members are printed with bodies, so a member implementing one is an override in
// Swift whether or not the source says so, as is a method redeclaring a base's method; the bases
// are followed through the module's classes.
TEST(SwiftGetSetRewriter, ImplementedAbstractMembers) {
  // These rows turn on the lookup of a member's name through the bases. A hit on an inherited
  // method adds the override mark, and a hit on an abstract property also gives a field accessors
  // and a backing property. A name found in no base of the module leaves the member as written,
  // which is why several rows carry an extra member such as k or d that must stay unmarked.
  const pass_test::Road swift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};
  // In the row with four levels, D.m finds no m in C or B and is marked because of A.m, D.n stops
  // at the abstract n of B, and k finds nothing. Bases may stand later in the source than the
  // classes under them, so the lookup cannot depend on source order. In the cycles the lookup has
  // to end although A leads back to A; on the way round it meets A's own m, so that m is marked
  // too. With two classes named A, n of the second one is not seen from T.
  const pass_test::Row rows[] = {
      {"method and property of the base",
       "abstract class S { abstract m(): void; abstract n: number; }\n"
       "class T extends S { m() {} n: number = 1; }",
       "class S {\n    func m() -> Void {\n        fatalError()\n    }\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class T : S {\n    override func m() {}\n    override var n: NSNumber {\n        get {\n            return self.__n\n        }\n        set(value) {\n            self.__n = value\n        }\n    }\n    private var __n: NSNumber = 1\n}\n"},
      {"members named by string keys that are identifiers",
       "abstract class S { abstract ['m'](): void; abstract 'n': number; }\n"
       "class T extends S { 'm'() {} get ['n'](): number { return 1; } }",
       "class S {\n    func m() -> Void {\n        fatalError()\n    }\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class T : S {\n    override func m() {}\n    override var n: NSNumber {\n        get {\n            return 1\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n}\n"},
      {"through a middle class, exported",
       "export abstract class S { abstract m(): void; abstract readonly n: string; }\n"
       "export abstract class M extends S { k() {} }\n"
       "export default class T extends M { m() {} n: string = 'a'; k() {} static m() {} }",
       "class S {\n    func m() -> Void {\n        fatalError()\n    }\n    var n: String {\n        get {\n            fatalError()\n        }\n    }\n}\n"
       "class M : S {\n    func k() {}\n}\n"
       "class T : M {\n    override func m() {}\n    override var n: String {\n        get {\n            return self.__n\n        }\n        set(value) {\n            self.__n = value\n        }\n    }\n    override func k() {}\n    static func m() {}\n    private var __n: String = \"a\"\n}\n"},
      {"redeclared abstract in a middle class",
       "abstract class S { abstract m(): void; }\nabstract class M extends S { abstract m(): void; }\n"
       "class T extends M { m() {} }",
       "class S {\n    func m() -> Void {\n        fatalError()\n    }\n}\n"
       "class M : S {\n    override func m() -> Void {\n        fatalError()\n    }\n}\n"
       "class T : M {\n    override func m() {}\n}\n"},
      {"written override stays single",
       "abstract class S { abstract m(): void; }\nclass T extends S { override m() {} }",
       "class S {\n    func m() -> Void {\n        fatalError()\n    }\n}\n"
       "class T : S {\n    override func m() {}\n}\n"},
      {"a base outside the module stays as written",
       "import { S } from './s';\nclass T extends S { m() {} n: number = 1; }",
       "import ./s\nclass T : S {\n    func m() {}\n    var n: NSNumber = 1\n}\n"},
      {"a cycle of bases stops",
       "abstract class A extends B { abstract m(): void; }\nabstract class B extends A { abstract n(): void; }\n"
       "class T extends A { m() {} n() {} }",
       "class A : B {\n    override func m() -> Void {\n        fatalError()\n    }\n}\n"
       "class B : A {\n    override func n() -> Void {\n        fatalError()\n    }\n}\n"
       "class T : A {\n    override func m() {}\n    override func n() {}\n}\n"},
      {"bases declared after the class, four levels down",
       "class D extends C { m(): void {} n: number = 1; k(): void {} }\nclass C extends B {}\n"
       "abstract class B extends A { abstract n: number; }\nclass A { m(): void {} }",
       "class D : C {\n    override func m() -> Void {}\n    override var n: NSNumber {\n        get {\n"
       "            return self.__n\n        }\n        set(value) {\n            self.__n = value\n"
       "        }\n    }\n    func k() -> Void {}\n    private var __n: NSNumber = 1\n}\n"
       "class C : B {\n}\n"
       "class B : A {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class A {\n    func m() -> Void {}\n}\n"},
      {"a cycle of three bases, with a class under it",
       "abstract class A extends C { abstract a(): void; }\nabstract class B extends A { abstract b(): void; }\n"
       "abstract class C extends B { c(): void {} }\nclass T extends B { a() {} b() {} c() {} d() {} }",
       "class A : C {\n    override func a() -> Void {\n        fatalError()\n    }\n}\n"
       "class B : A {\n    override func b() -> Void {\n        fatalError()\n    }\n}\n"
       "class C : B {\n    override func c() -> Void {}\n}\n"
       "class T : B {\n    override func a() {}\n    override func b() {}\n    override func c() {}\n"
       "    func d() {}\n}\n"},
      {"the first of two classes of one name is the base",
       "class A { m(): void {} }\nclass A { n(): void {} }\nclass M extends A {}\n"
       "class T extends M { m() {} n() {} }",
       "class A {\n    func m() -> Void {}\n}\n"
       "class A {\n    func n() -> Void {}\n}\n"
       "class M : A {\n}\n"
       "class T : M {\n    override func m() {}\n    func n() {}\n}\n"},
      {"a class in a function over a chain of the module's classes",
       "abstract class A { abstract m(): void; }\nclass B extends A { m(): void {} }\nclass M extends B {}\n"
       "function f() { class L extends M { m() {} n() {} } }",
       "class A {\n    func m() -> Void {\n        fatalError()\n    }\n}\n"
       "class B : A {\n    override func m() -> Void {}\n}\n"
       "class M : B {\n}\n"
       "func f() {\n    class L : M {\n        override func m() {}\n        func n() {}\n    }\n}\n"},
      {"a class in a function over a module class that no class of the module extends",
       "abstract class A { abstract m(): void; n(): void {} }\nfunction f() { class L extends A { m() {} n() {} k() {} } }",
       "class A {\n    func m() -> Void {\n        fatalError()\n    }\n    func n() -> Void {}\n}\n"
       "func f() {\n    class L : A {\n        override func m() {}\n        override func n() {}\n        func k() {}\n    }\n}\n"},
      // The module's classes are read as they stood before the walk, whichever the walk met first:
      // a base's abstract property given accessors, and the backing property a written override
      // added, change nothing a subclass met later inherits.
      {"a class in a function over a base the walk rewrote first",
       "abstract class A { abstract n: number; abstract override k: number = 1; }\n"
       "function f() { class L extends A { n: number = 2; __k: number = 3; } }",
       "class A {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n"
       "    override var k: NSNumber {\n        get {\n            return self.__k\n        }\n        set(value) {\n            self.__k = value\n        }\n    }\n"
       "    private var __k: NSNumber = 1\n}\n"
       "func f() {\n    class L : A {\n        override var n: NSNumber {\n            get {\n                return self.__n\n            }\n"
       "            set(value) {\n                self.__n = value\n            }\n        }\n        var __k: NSNumber = 3\n"
       "        private var __n: NSNumber = 2\n    }\n}\n"},
      // Swift overrides a property only with a property: accessors implementing an abstract
      // property are one computed property, typed by the getter, else the setter.
      {"getter and setter of an abstract property",
       "abstract class S { abstract n: number; }\n"
       "class T extends S { private v = 0; get n(): number { return this.v; } m() {} set n(x: number) { this.v = x; } }",
       "class S {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class T : S {\n    private var v = 0\n    override var n: NSNumber {\n        get {\n            return self.v\n        }\n"
       "        set(x) {\n            self.v = x\n        }\n    }\n    func m() {}\n}\n"},
      {"a lone setter is typed by its parameter and a read-write base's missing getter stops",
       "abstract class S { abstract n: number; }\nabstract class M extends S {}\n"
       "class T extends M { set n(x: number) { g(x); } }",
       "class S {\n    var n: NSNumber {\n        get {\n            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class M : S {\n}\n"
       "class T : M {\n    override var n: NSNumber {\n        get {\n            fatalError()\n        }\n"
       "        set(x) {\n            g(x)\n        }\n    }\n}\n"},
      {"a lone getter of a read-write property gets a stopping setter, of a read-only one none",
       "abstract class S { abstract a: string; abstract readonly b: string; }\n"
       "class T extends S { override get a(): string { return 'a'; } get b(): string { return 'b'; } }",
       "class S {\n    var a: String {\n        get {\n            fatalError()\n        }\n        set(value) {\n            fatalError()\n        }\n    }\n"
       "    var b: String {\n        get {\n            fatalError()\n        }\n    }\n}\n"
       "class T : S {\n    override var a: String {\n        get {\n            return \"a\"\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n"
       "    override var b: String {\n        get {\n            return \"b\"\n        }\n    }\n}\n"},
      // Accessors of an abstract method's name, a static accessor and one of a base outside
      // the module keep the printer's form of a lone accessor.
      {"other accessors stay",
       "abstract class S { abstract m(): number; }\nclass T extends S { get m(): number { return 1; } static get n(): number { return 2; } }",
       "class S {\n    func m() -> NSNumber {\n        fatalError()\n    }\n}\n"
       "class T : S {\n    override func get m() -> NSNumber {\n        return 1\n    }\n    static func get n() -> NSNumber {\n        return 2\n    }\n}\n"},
      // A method replaces the base's method of its name where the source runs, whatever their
      // parameters; the bases' static and private methods are none of a subclass's.
      {"a method of the base that is not abstract is marked, whatever its parameters",
       "class B { m(a: number): number { return a; } n(): void {} }\n"
       "class C extends B { m(a: number): number { return 2; } n(): void { super.n(); } }",
       "class B {\n    func m(_ a: NSNumber) -> NSNumber {\n        return a\n    }\n    func n() -> Void {}\n}\n"
       "class C : B {\n    override func m(_ a: NSNumber) -> NSNumber {\n        return 2\n    }\n"
       "    override func n() -> Void {\n        super.n()\n    }\n}\n"},
      {"a method of a base's base, through a middle class that does not redeclare it",
       "export class A { protected m(): void {} }\nexport class M extends A {}\n"
       "export default class C extends M { protected m(): void {} }",
       "class A {\n    internal func m() -> Void {}\n}\nclass M : A {\n}\n"
       "class C : M {\n    internal override func m() -> Void {}\n}\n"},
      {"static methods of the base and of the subclass stay",
       "class B { static s(): void {} t(): void {} }\nclass C extends B { static s(): void {} static t(): void {} }",
       "class B {\n    static func s() -> Void {}\n    func t() -> Void {}\n}\n"
       "class C : B {\n    static func s() -> Void {}\n    static func t() -> Void {}\n}\n"},
      {"a private method of the base is none of the subclass's",
       "class B { private p(): void {} }\nclass C extends B { p(): void {} }",
       "class B {\n    private func p() -> Void {}\n}\nclass C : B {\n    func p() -> Void {}\n}\n"},
  };
  // No merge of accessors follows here. A getter and a setter that implement an abstract property
  // must therefore leave the rewriter as one computed property, placed where the first of the two
  // stood: in T the property n comes before m although its setter was written after m. Accessors
  // that implement no abstract property remain separate members, which explains expected lines
  // such as static func get n().
  pass_test::expect_rows(rows, {pass_test::walk<swift::SwiftGetSetRewriter>()}, swift);
}

// Swift asks `override` of a property that redeclares a base's property, abstract or not: the
// getters and setters of its name are one computed override property (as the road merges them
// later), and a stored one reads and writes a backing property. A read-only override of a
// read-write property is no Swift: the setter the subclass lacks stops the program, as
// assigning the property throws where the source runs.
TEST(SwiftGetSetRewriter, OverriddenBaseProperties) {
  // The same road as in the tests above, but the sources now hold plain accessors in the base
  // classes too, and these need a second pass before they print as properties.
  const pass_test::Road swift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};
  // Joins the accessors that the rewriter left alone, such as the getter and setter of g in Base,
  // into computed properties. Without it they would be printed in the form of lone accessors, like
  // func get m() in the test above. It works on the whole module body, and the rows expect it to
  // leave alone the properties that already got their accessors from the rewriter.
  const pass_test::Pass merge([](Module& m) { transforms::merge_accessor_props(m.body, true); });
  // What an override prints depends on whether the nearest visible property of that name can be
  // written. In the row with four levels, C.q meets the field q of B before the getter q of A, so
  // it gets a stopping setter; had A decided, it would have a getter alone. In the row with a
  // private g in B, the lookup from T passes over it and ends at the getter in A, so no setter is
  // added. Round the cycle, A.p goes by way of C to the field p of B and counts as an override of
  // a read-write property.
  const pass_test::Row rows[] = {
      {"a getter alone over a getter and setter",
       "class Base { get g(): number { return 1; } set g(x: number) {} }\n"
       "class Sub extends Base { get g(): number { return 2; } }",
       "class Base {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n        set(x) {}\n    }\n}\n"
       "class Sub : Base {\n    override var g: NSNumber {\n        get {\n            return 2\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"},
      {"accessors over a stored property, a stored one over a getter, through a middle class",
       "export class B { n: number = 1; get r(): string { return 'b'; } }\nexport class M extends B {}\n"
       "export default class C extends M { set n(x: number) { f(x); } get n(): number { return 2; } r: string = 'c'; }",
       "class B {\n    var n: NSNumber = 1\n    var r: String {\n        get {\n            return \"b\"\n        }\n    }\n}\n"
       "class M : B {\n}\n"
       "class C : M {\n    override var n: NSNumber {\n        get {\n            return 2\n        }\n"
       "        set(x) {\n            f(x)\n        }\n    }\n    override var r: String {\n        get {\n"
       "            return self.__r\n        }\n        set(value) {\n            self.__r = value\n        }\n    }\n"
       "    private var __r: String = \"c\"\n}\n"},
      // Only where the base's property is read-write does a read-only field keep a setter.
      {"read-only fields over read-write and read-only properties",
       "class B { n: number = 1; get r(): number { return 1; } }\n"
       "class C extends B { readonly n: number = 2; readonly r: number = 3; }",
       "class B {\n    var n: NSNumber = 1\n    var r: NSNumber {\n        get {\n            return 1\n        }\n    }\n}\n"
       "class C : B {\n    override var n: NSNumber {\n        get {\n            return self.__n\n        }\n"
       "        set(value) {\n            self.__n = value\n        }\n    }\n"
       "    override var r: NSNumber {\n        get {\n            return self.__r\n        }\n    }\n"
       "    private var __n: NSNumber = 2\n    private var __r: NSNumber = 3\n}\n"},
      {"a getter over a getter stays read-only; a setter alone gets a stopping getter",
       "class B { get a(): number { return 1; } get b(): number { return 2; } set b(x: number) {} }\n"
       "class C extends B { get a(): number { return 3; } set b(x: number) { f(x); } }",
       "class B {\n    var a: NSNumber {\n        get {\n            return 1\n        }\n    }\n"
       "    var b: NSNumber {\n        get {\n            return 2\n        }\n        set(x) {}\n    }\n}\n"
       "class C : B {\n    override var a: NSNumber {\n        get {\n            return 3\n        }\n    }\n"
       "    override var b: NSNumber {\n        get {\n            fatalError()\n        }\n        set(x) {\n"
       "            f(x)\n        }\n    }\n}\n"},
      // A private property is none of the subclass's; static properties are the types' own.
      {"private and static properties of the base are not overridden",
       "class B { private p: number = 1; static s: number = 1; static get t(): number { return 1; } }\n"
       "class C extends B { p: number = 2; static s: number = 2; static get t(): number { return 2; } }",
       "class B {\n    private var p: NSNumber = 1\n    static var s: NSNumber = 1\n    static var t: NSNumber {\n"
       "        get {\n            return 1\n        }\n    }\n}\n"
       "class C : B {\n    var p: NSNumber = 2\n    static var s: NSNumber = 2\n    static var t: NSNumber {\n"
       "        get {\n            return 2\n        }\n    }\n}\n"},
      {"a class expression over a module class",
       "class B { get g(): number { return 1; } }\nconst K = class extends B { get g(): number { return 2; } };",
       "class B {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n    }\n}\n"
       "var K = class : B {\n    override var g: NSNumber {\n        get {\n            return 2\n        }\n    }\n}\n"},
      // The nearest base that declares a name holds: a read-write property over a read-only
      // one is read-write to the classes under it.
      {"the nearest base's property holds, four levels down",
       "class A { get q(): number { return 1; } }\nclass B extends A { q: number = 2; }\nclass M extends B {}\n"
       "class C extends M { get q(): number { return 3; } }",
       "class A {\n    var q: NSNumber {\n        get {\n            return 1\n        }\n    }\n}\n"
       "class B : A {\n    override var q: NSNumber {\n        get {\n            return self.__q\n"
       "        }\n        set(value) {\n            self.__q = value\n        }\n    }\n"
       "    private var __q: NSNumber = 2\n}\n"
       "class M : B {\n}\n"
       "class C : M {\n    override var q: NSNumber {\n        get {\n            return 3\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"},
      // A getter alone over a read-write property is printed read-write, so the getters under
      // it override a read-write property too.
      {"a getter under a getter that overrides a read-write property",
       "class A { get p(): number { return 1; } set p(x: number) {} }\nclass B extends A { get p(): number { return 2; } }\n"
       "class C extends B { get p(): number { return 3; } }",
       "class A {\n    var p: NSNumber {\n        get {\n            return 1\n        }\n        set(x) {}\n    }\n}\n"
       "class B : A {\n    override var p: NSNumber {\n        get {\n            return 2\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class C : B {\n    override var p: NSNumber {\n        get {\n            return 3\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"},
      {"the nearest base's property holds round a cycle of bases",
       "class A extends C { get p(): number { return 1; } }\nclass B extends A { p: number = 2; }\n"
       "class C extends B {}\nclass T extends C { get p(): number { return 3; } }",
       "class A : C {\n    override var p: NSNumber {\n        get {\n            return 1\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class B : A {\n    override var p: NSNumber {\n        get {\n            return self.__p\n"
       "        }\n        set(value) {\n            self.__p = value\n        }\n    }\n"
       "    private var __p: NSNumber = 2\n}\n"
       "class C : B {\n}\n"
       "class T : C {\n    override var p: NSNumber {\n        get {\n            return 3\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"},
      {"a class expression over a chain of the module's classes",
       "class A { get g(): number { return 1; } }\nclass B extends A {}\nclass M extends B {}\n"
       "const K = class extends M { get g(): number { return 2; } };",
       "class A {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n    }\n}\n"
       "class B : A {\n}\n"
       "class M : B {\n}\n"
       "var K = class : M {\n    override var g: NSNumber {\n        get {\n            return 2\n        }\n"
       "    }\n}\n"},
      // A private member is none of a subclass's: the bases past it are still read.
      {"a private property of a middle base, under a class and a class expression",
       "class A { get g(): number { return 1; } }\nclass B extends A { private g: number = 2; }\n"
       "class T extends B { get g(): number { return 3; } }\n"
       "const K = class extends B { get g(): number { return 4; } };",
       "class A {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n    }\n}\n"
       "class B : A {\n    private override var g: NSNumber {\n        get {\n            return self.__g\n"
       "        }\n        set(value) {\n            self.__g = value\n        }\n    }\n"
       "    private var __g: NSNumber = 2\n}\n"
       "class T : B {\n    override var g: NSNumber {\n        get {\n            return 3\n        }\n    }\n}\n"
       "var K = class : B {\n    override var g: NSNumber {\n        get {\n            return 4\n        }\n"
       "    }\n}\n"},
  };
  // The order of the passes matters. The rewriter must see the source's separate getters and
  // setters to tell what a subclass lacks and to add the stopping half; the merge then deals with
  // the accessors that override nothing. In the first row Sub.g is already complete after the
  // rewriter, with a getter that returns 2 and a setter that stops, while Base.g becomes one
  // property in the merge.
  pass_test::expect_rows(rows, {pass_test::walk<swift::SwiftGetSetRewriter>(), merge}, swift);
}

// What the printers do not show: the flags of the stored properties, and the companion list.
TEST(SwiftGetSetRewriter, StoredPropertiesAndCompanion) {
  // This test parses and walks by hand instead of through a table of rows, so it holds the hygiene
  // state itself, from before the parse until the last check.
  pass_test::HygieneHolder h;
  // The six properties differ in what decides the flags of their stored counterparts: s is static
  // and has a value, a has neither a value nor an optional mark, o is optional, t has no value but
  // a type that admits undefined, and v and c have plain values. None of them is readonly, so all
  // of them should get a setter. B is not declared, so the written override is what selects them.
  Module m = pass_test::parse_module(
      "class A extends B { static override s: number = 1; override a: string; override o?: string; "
      "override t: string | undefined; override v: number = 0; override c: number = 2; }",
      pass_test::Road{.loose = true});
  // A reference into the tree, not a copy: the property is moved through it before the walk, and
  // the checks after the walk read the rewritten class through it again. It stays valid as long as
  // m lives and the class node is changed in place.
  Class& cls = *m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_;
  // The last property stands in the companion list.
  cls.companion.push_back(std::move(cls.body.back()));
  // The move above leaves an emptied element at the end of the body. It has to go before the walk,
  // or the pass would meet a member without content and the count below would be off by one. After
  // this the body holds s, a, o, t and v, and the companion holds c.
  cls.body.pop_back();
  // A fresh rewriter, called directly rather than through the walk helper, so that the tree is
  // still at hand for the checks afterwards.
  swift::SwiftGetSetRewriter pass;
  // The walk starts at the module's list of items and not at the class, as it would for a whole
  // module, and it comes after the property was moved so that both member lists are in their final
  // state when the pass reaches them.
  visit::visit_mut_with(m.body, pass);
  // The return type is written out because a lambda with a deduced type would return a copy of the
  // property instead of a reference to the node in the list. The member at that index must be a
  // property.
  auto prop = [](const List<ClassMember>& list, size_t i) -> const ClassProp& { return list[i].as<ClassProp>(); };
  // Holds for identifier keys, which is what this source and the generated names have. The result
  // is a std::string so that a comparison with the character pointers in stored compares the text
  // and not the addresses.
  auto name = [](const ClassProp& p) { return std::string(p.key.as<Ident>().sym.str()); };
  // Five overriding properties and their five stored ones; c is not among them because it left the
  // body. The test stops here on another count, since the loops below index up to 5 + 4 = 9.
  ASSERT_EQ(cls.body.size(), 10u);
  // The overriding properties keep their place, lose their values and get accessors.
  for (size_t i = 0; i < 5; ++i) {
    // The indexes 0 to 4 are s, a, o, t and v, in the order of the source.
    const ClassProp& p = prop(cls.body, i);
    // The value must have left the property, since a computed property cannot have an initial
    // value as well; for s and v this shows that it was taken away, while a, o and t had none from
    // the start.
    EXPECT_TRUE(p.is_override && !p.value && p.getter && p.setter) << name(p);
    // The accessors carry the override flag in addition to the property. The printed tables show
    // the word once, in front of the property, so a flag missing on an accessor would go unnoticed
    // there.
    EXPECT_TRUE(p.getter->is_override && p.setter->is_override) << name(p);
  }
  // The table's row for a static override prints nothing that tells a static property from an
  // instance one, so the flag is checked on the node.
  EXPECT_TRUE(prop(cls.body, 0).is_static);
  // The stored properties follow in the same order.
  const char* stored[] = {"__s", "__a", "__o", "__t", "__v"};
  // A stored property is definite when it has neither a value nor an optional mark, which is what
  // the lateinit in the Kotlin print goes with. So __s and __v are not, because of their values 1
  // and 0, and __o is not, because of its question mark. The type is not consulted: __t is
  // definite although undefined is part of its type.
  const bool definite[] = {false, true, false, true, false};
  // Pairs the stored property at 5 + i with its owner at i; for i = 3 that is __t at index 8 and t
  // at index 3.
  for (size_t i = 0; i < 5; ++i) {
    // This relies on the stored properties being added behind the whole body and not next to their
    // owners.
    const ClassProp& p = prop(cls.body, 5 + i);
    // The name is two underscores and the owner's name, the same name that the accessors read and
    // assign.
    EXPECT_EQ(name(p), stored[i]);
    // Compared one by one because the flag differs from property to property, unlike the access
    // and override flags below.
    EXPECT_EQ(p.definite, definite[i]) << stored[i];
    // Private keeps the backing property out of what subclasses inherit, so a subclass that
    // overrides the same name can have a backing property of the same name.
    EXPECT_EQ(p.accessibility, AccessModifier::Private) << stored[i];
    // The flag must not be carried over from the owner: the generated name is new in this class,
    // and marking it would claim a property of that name in the base.
    EXPECT_FALSE(p.is_override) << stored[i];
    // The new key stands where the old one stood.
    EXPECT_EQ(p.key.as<Ident>().span, prop(cls.body, i).key.as<Ident>().span) << stored[i];
  }
  // Index 5 is __s. It has to be static like s, since accessors that belong to the type reach
  // their storage through the type as well.
  EXPECT_TRUE(prop(cls.body, 5).is_static);
  // The companion's property and its stored property stay in the companion.
  ASSERT_EQ(cls.companion.size(), 2u);
  // The companion is treated as a list of its own: c keeps the first place and its stored property
  // is added behind it, instead of going to the end of the class body.
  EXPECT_EQ(name(prop(cls.companion, 0)), "c");
  // Shows that the pass rewrote the companion's property and did not just leave it where it was.
  EXPECT_TRUE(prop(cls.companion, 0).getter);
  // The same naming as in the body, at the end of the list that holds the owner.
  EXPECT_EQ(name(prop(cls.companion, 1)), "__c");
  // The value 2 of c must have moved along with the storage. The check is for its presence and not
  // for the number, and it ends the test if the value was lost.
  ASSERT_TRUE(prop(cls.companion, 1).value);
}

}  // namespace
}  // namespace zek::swift_pass_test
