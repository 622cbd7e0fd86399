#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "pass_test_support.h"
#include "transforms/common/app_styles.h"
#include "transforms/common/interface_conformance.h"
#include "utils/prop_names.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

// The getter reads the App class of the build, whatever its prefix.
TEST(InsertAppStylesGetter, FirstItemNamesTheAppClass) {
  for (const auto& [app_class, expected] : std::vector<std::pair<std::string, std::string>>{
           {"GenApp", "__kivConfig.getAppStyles = (): Map<string, Map<string, Map<string, any>>> => GenApp.styles;"},
           {"KxApp", "__kivConfig.getAppStyles = (): Map<string, Map<string, Map<string, any>>> => KxApp.styles;"},
           {"App", "__kivConfig.getAppStyles = (): Map<string, Map<string, Map<string, any>>> => App.styles;"}}) {
    HygieneHolder h;
    auto m = parse("import a from 'a'; f();");
    insert_app_styles_getter(app_class, m.body);
    expect_module(m, expected + " import a from 'a'; f();", app_class);
  }
}

// Override marks are printed by the Kotlin printer only; the tests read them as a list of
// "Class.member" (and "Interface.member") names, with the parameter types printed as text.
std::string overrides(const Module& m) {
  std::string out;
  auto add = [&](std::string_view owner, std::string_view member) {
    out += (out.empty() ? "" : " ") + std::string(owner) + "." + std::string(member);
  };
  auto add_member = [&](std::string_view owner, const PropKey& key) {
    const auto name = utils::prop_key_name(key);
    add(owner, name ? name->str() : "[computed]");
  };
  for (const auto& item : m.body) {
    const Decl* decl = nullptr;
    if (const auto* s = item.get_if<Stmt>()) decl = s->get_if<Decl>();
    if (const auto* md = item.get_if<ModuleDecl>(); md && md->is<ExportDecl>()) decl = &md->as<ExportDecl>().decl;
    if (!decl) continue;
    if (const auto* c = decl->get_if<ClassDecl>()) {
      for (const auto& member : c->class_->body) {
        if (const auto* mm = member.get_if<ClassMethod>(); mm && mm->is_override)
          add_member(c->ident.sym.str(), mm->key);
        if (const auto* p = member.get_if<ClassProp>(); p && p->is_override)
          add_member(c->ident.sym.str(), p->key);
      }
    }
    if (const auto* i = decl->get_if<Box<TsInterfaceDecl>>()) {
      for (const auto& member : (*i)->body.body) {
        if (const auto* p = member.get_if<TsPropertySignature>(); p && p->is_override)
          add((*i)->id.sym.str(), p->key->as<Ident>().sym.str());
        if (const auto* p = member.get_if<TsMethodSignature>(); p && p->is_override)
          add((*i)->id.sym.str(), p->key->as<Ident>().sym.str());
      }
    }
  }
  return out;
}

TEST(ErrorCodeDeclRewriter, MarksOverridesAndRetypes) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;       // the module printed after the pass
    const char* marks;      // Kotlin override marks
    const char* swift_marks;
  } cases[] = {
      {"default IKivError entry", "class E implements IKivError { errCode: number = 0; static errCode2 = 1; }",
       "class E implements IKivError { errCode: number = 0; static errCode2 = 1; }", "E.errCode", ""},
      {"own interface replaces the default",
       "interface IKivError { msg: string } class E implements IKivError { errCode = 0; msg = ''; }",
       "interface IKivError { msg: string } class E implements IKivError { errCode = 0; msg = ''; }", "E.msg", ""},
      {"static members and qualified names", "interface I { m(): void } class A implements I { static m() {} }"
       " class B implements ns.I { m() {} }",
       "interface I { m(): void } class A implements I { static m() {} } class B implements ns.I { m() {} }", "", ""},
      {"interfaces extending", "export interface I { a: number; b(): void } interface J extends I, ns.I { a: number; c: string }",
       "export interface I { a: number; b(): void } interface J extends I, ns.I { a: number; c: string }", "J.a", ""},
      // Accessor signatures declare members the class overrides, by a property or an accessor.
      {"accessor signatures", "interface I { get a(): number; set b(v: number); } class A implements I { a = 1; get b(): number { return 1; } }",
       "interface I { get a(): number; set b(v: number); } class A implements I { a = 1; get b(): number { return 1; } }",
       "A.a A.b", ""},
      // A class implementing an interface overrides what the interfaces it extends declare.
      {"inherited interface members", "interface I { a(): void } interface J extends I { b(): void } class C implements J { a() {} b() {} }",
       "interface I { a(): void } interface J extends I { b(): void } class C implements J { a() {} b() {} }", "C.a C.b", ""},
      // A subclass overrides its module bases' non-private, non-static members (an abstract
      // one too), a method only one of the same parameter count, and Any's toString().
      {"base class members", "abstract class S { abstract area(): number; f(a) {} g(a) {} private p() {} static s() {} x = 1; get y(): number { return 1; } }"
       " class Q extends S { area() { return 1; } f(a) {} g(a, b) {} p() {} s() {} x = 2; get y(): number { return 2; } toString() { return ''; } }",
       "abstract class S { abstract area(): number; f(a) {} g(a) {} private p() {} static s() {} x = 1; get y(): number { return 1; } }"
       " class Q extends S { area() { return 1; } f(a) {} g(a, b) {} p() {} s() {} x = 2; get y(): number { return 2; } toString() { return ''; } }",
       "Q.area Q.f Q.x Q.y Q.toString", ""},
      // Up the chain of bases, through a made super call, and to what a base implements.
      {"bases of bases", "interface I { m(): void } class A implements I { m() {} n() {} } class B extends A {} class C extends B() { m() {} n() {} o() {} }",
       "interface I { m(): void } class A implements I { m() {} n() {} } class B extends A {} class C extends B() { m() {} n() {} o() {} }",
       "A.m C.m C.n", ""},
      {"a cycle of bases ends", "class A extends B { m() {} } class B extends A { m() {} }",
       "class A extends B { m() {} } class B extends A { m() {} }", "A.m B.m", ""},
      {"a cycle of three bases", "class A extends C { m() {} } class B extends A { n() {} } class C extends B { m() {} n() {} }",
       "class A extends C { m() {} } class B extends A { n() {} } class C extends B { m() {} n() {} }",
       "A.m B.n C.m C.n", ""},
      // The nearest base that declares the name decides: B's m() hides A's m(x) from C.
      {"the nearest of three levels", "class A { m(x) {} n() {} } class B extends A { m() {} } class C extends B { m(y) {} n() {} }",
       "class A { m(x) {} n() {} } class B extends A { m() {} } class C extends B { m(y) {} n() {} }", "C.n", ""},
      // Subclasses before their bases, the top one implementing an interface it leaves to them.
      {"bases declared after, an interface at the top",
       "class C extends B { q(a) {} r() {} } class B extends A {} class A implements I {} interface I { q(): void }",
       "class C extends B { q(a) {} r() {} } class B extends A {} class A implements I {} interface I { q(): void }", "C.q",
       ""},
      // An interface has what the interfaces it extends have, at any depth and in any order.
      {"a chain of three interfaces",
       "interface I { a(): void } interface J extends I { b(): void } interface K extends J { a(): void; c(): void }"
       " class C implements K { a() {} b() {} c() {} d() {} }",
       "interface I { a(): void } interface J extends I { b(): void } interface K extends J { a(): void; c(): void }"
       " class C implements K { a() {} b() {} c() {} d() {} }",
       "K.a C.a C.b C.c", ""},
      {"interfaces declared after", "class C implements K { a() {} c() {} } interface K extends J { c(): void } interface J extends I {}"
       " interface I { a(): void }",
       "class C implements K { a() {} c() {} } interface K extends J { c(): void } interface J extends I {} interface I { a(): void }",
       "C.a C.c", ""},
      {"a diamond of interfaces under a chain of classes",
       "interface I { a(): void } interface J extends I {} interface K extends I { k: number } interface L extends J, K { a(): void }"
       " class A implements L {} class B extends A {} class C extends B { a() {} k = 1; }",
       "interface I { a(): void } interface J extends I {} interface K extends I { k: number } interface L extends J, K { a(): void }"
       " class A implements L {} class B extends A {} class C extends B { a() {} k = 1; }",
       "L.a C.a C.k", ""},
      // Each interface of a cycle has what the others declare.
      {"a cycle of interfaces ends", "interface A extends B { a(): void } interface B extends A { b(): void } class C implements A { a() {} b() {} c() {} }",
       "interface A extends B { a(): void } interface B extends A { b(): void } class C implements A { a() {} b() {} c() {} }",
       "A.a B.b C.a C.b", ""},
      // A cycle of three, with a base outside it that only B extends (X has e() from there), and
      // K above it.
      {"a cycle of three between others",
       "interface D { d(): void; e(): void } interface A extends C { a(): void } interface B extends A, D { b(): void; a(): void }"
       " interface C extends B { c(): void; d(): void } interface K extends A { k(): void; b(): void }"
       " class X implements K { a() {} b() {} c() {} d() {} k() {} e() {} }",
       "interface D { d(): void; e(): void } interface A extends C { a(): void } interface B extends A, D { b(): void; a(): void }"
       " interface C extends B { c(): void; d(): void } interface K extends A { k(): void; b(): void }"
       " class X implements K { a() {} b() {} c() {} d() {} k() {} e() {} }",
       "A.a B.b B.a C.c C.d K.b X.a X.b X.c X.d X.k X.e", ""},
      // Two cycles, the second reaching the first; a class under each.
      {"a cycle above a cycle",
       "interface A extends B { a(): void } interface B extends A {} interface C extends D, B {} interface D extends C { d(): void }"
       " class X implements B { a() {} d() {} } class Y implements C { a() {} d() {} }",
       "interface A extends B { a(): void } interface B extends A {} interface C extends D, B {} interface D extends C { d(): void }"
       " class X implements B { a() {} d() {} } class Y implements C { a() {} d() {} }",
       "A.a D.d X.a Y.a Y.d", ""},
      // A class far down a chain overrides what an interface its top implements declares, while
      // a class of another chain, higher and declared first, implements the interface too.
      {"the lowest class implementing the interface",
       "class X extends W implements I { m() {} } class W extends V {} class V extends U {} class U {} interface I { m(): void }"
       " class A implements I {} class B extends A {} class C extends B { m() {} }",
       "class X extends W implements I { m() {} } class W extends V {} class V extends U {} class U {} interface I { m(): void }"
       " class A implements I {} class B extends A {} class C extends B { m() {} }",
       "X.m C.m", ""},
      // A base implementing one interface of a cycle has what the others declare.
      {"a base implementing a cycle",
       "interface A extends B { a(): void } interface B extends A { b(): void } class X implements B {} class Y extends X { a() {} b() {} }",
       "interface A extends B { a(): void } interface B extends A { b(): void } class X implements B {} class Y extends X { a() {} b() {} }",
       "A.a B.b Y.a Y.b", ""},
      // A literal names a member as a bare name does: "a-b" and ["a-b"], 4 and 0x4, "c" and c.
      {"members named by literals", "class A { 'a-b' = 1; 4() {} 'c'() {} } class B extends A { ['a-b'] = 2; 0x4() {} c() {} }",
       "class A { 'a-b' = 1; 4() {} 'c'() {} } class B extends A { ['a-b'] = 2; 0x4() {} c() {} }", "B.a-b B.4 B.c", ""},
  };
  for (const auto& c : cases) {
    for (TargetLanguage target : {TargetLanguage::Kotlin, TargetLanguage::Swift}) {
      const bool swift = target == TargetLanguage::Swift;
      auto m = parse(c.src);
      rewrite_interface_conformance(m.body, target);
      std::string label = std::string(c.name) + (swift ? " (swift)" : "");
      expect_module(m, c.want, label);
      EXPECT_EQ(overrides(m), swift ? c.swift_marks : c.marks) << label;
    }
  }
  // An `any` parameter where the interface has ZEKUnionTypeObject takes that type, its optional
  // form when the class allowed null; other types and missing parameters stay. On both targets,
  // but only Kotlin looks through the interfaces extended.
  struct Retyped {
    const char* name;
    const char* src;
    const char* kotlin;  // the module printed after the pass
    const char* swift;
    const char* marks;   // Kotlin override marks
  } retyped[] = {
      {"retyped",
       "interface H { on(a: ZEKUnionTypeObject, b: ZEKUnionTypeObject | null, c: ZEKUnionTypeObject, d: ZEKUnionTypeObject,"
       " e: ZEKUnionTypeObject, f: string): void; }"
       " class K implements H { on(a: any, b: any | null, c: string, d, e: (any), f: any) {} }",
       "interface H {\n    on(a: ZEKUnionTypeObject, b: null | ZEKUnionTypeObject, c: ZEKUnionTypeObject, "
       "d: ZEKUnionTypeObject, e: ZEKUnionTypeObject, f: string): void;\n}\n"
       "class K implements H {\n    on(a: ZEKUnionTypeObject, b: ZEKUnionTypeObject?, c: string, d, "
       "e: ZEKUnionTypeObject, f: any) {}\n}\n",
       nullptr, "K.on"},
      {"through a diamond",
       "interface A { on(a: ZEKUnionTypeObject): void; } interface B extends A {} interface C extends A {}"
       " interface D extends B, C {} class K implements D { on(a: any) {} }",
       "interface A {\n    on(a: ZEKUnionTypeObject): void;\n}\ninterface B extends A {\n}\ninterface C extends A {\n}\n"
       "interface D extends B, C {\n}\nclass K implements D {\n    on(a: ZEKUnionTypeObject) {}\n}\n",
       "interface A {\n    on(a: ZEKUnionTypeObject): void;\n}\ninterface B extends A {\n}\ninterface C extends A {\n}\n"
       "interface D extends B, C {\n}\nclass K implements D {\n    on(a: any) {}\n}\n",
       "K.on"},
      // Interfaces extended that declare the member with other parameters: D takes A's, the
      // first to reach it as the interfaces take what those they extend have, in module order
      // (X has nothing yet when D is met, as X comes after it)...
      {"the first declaration to reach it",
       "interface D extends X, A {} interface X extends B {} interface B { on(a: string): void; }"
       " interface A { on(a: ZEKUnionTypeObject): void; } class K implements D { on(a: any) {} }",
       "interface D extends X, A {\n}\ninterface X extends B {\n}\ninterface B {\n    on(a: string): void;\n}\n"
       "interface A {\n    on(a: ZEKUnionTypeObject): void;\n}\nclass K implements D {\n    on(a: ZEKUnionTypeObject) {}\n}\n",
       "interface D extends X, A {\n}\ninterface X extends B {\n}\ninterface B {\n    on(a: string): void;\n}\n"
       "interface A {\n    on(a: ZEKUnionTypeObject): void;\n}\nclass K implements D {\n    on(a: any) {}\n}\n",
       "K.on"},
      // ... and B's when X comes first.
      {"the first declaration to reach it, X first",
       "interface X extends B {} interface D extends X, A {} interface B { on(a: string): void; }"
       " interface A { on(a: ZEKUnionTypeObject): void; } class K implements D { on(a: any) {} }",
       "interface X extends B {\n}\ninterface D extends X, A {\n}\ninterface B {\n    on(a: string): void;\n}\n"
       "interface A {\n    on(a: ZEKUnionTypeObject): void;\n}\nclass K implements D {\n    on(a: any) {}\n}\n",
       nullptr, "K.on"},
      // Y comes before W, which takes A's in the first round: Y takes them in the second, when
      // D, before both, has taken B's through X.
      {"a later round",
       "interface D extends Y, X {} interface Y extends W {} interface W extends A {} interface X extends B {}"
       " interface A { on(a: string): void; } interface B { on(a: ZEKUnionTypeObject): void; } class K implements D { on(a: any) {} }",
       "interface D extends Y, X {\n}\ninterface Y extends W {\n}\ninterface W extends A {\n}\ninterface X extends B {\n}\n"
       "interface A {\n    on(a: string): void;\n}\ninterface B {\n    on(a: ZEKUnionTypeObject): void;\n}\n"
       "class K implements D {\n    on(a: ZEKUnionTypeObject) {}\n}\n",
       "interface D extends Y, X {\n}\ninterface Y extends W {\n}\ninterface W extends A {\n}\ninterface X extends B {\n}\n"
       "interface A {\n    on(a: string): void;\n}\ninterface B {\n    on(a: ZEKUnionTypeObject): void;\n}\n"
       "class K implements D {\n    on(a: any) {}\n}\n",
       "K.on"},
  };
  for (const auto& r : retyped) {
    for (TargetLanguage target : {TargetLanguage::Kotlin, TargetLanguage::Swift}) {
      const bool swift = target == TargetLanguage::Swift;
      auto m = parse(r.src);
      rewrite_interface_conformance(m.body, target);
      std::string label = std::string(r.name) + (swift ? " (swift)" : "");
      expect_printed(m, swift && r.swift ? r.swift : r.kotlin, label);
      EXPECT_EQ(overrides(m), swift ? "" : r.marks) << label;
    }
  }
}

// hashCode(): number would hide Kotlin's Any.hashCode(): Int with another result type: on
// Kotlin it overrides it, returning Int, each of its own returns converted (not those of the
// functions inside it). Any other hashCode, and Swift, are left alone.
TEST(ErrorCodeDeclRewriter, NumberHashCodeOverridesAnyHashCode) {
  HygieneHolder h;
  struct Row {
    const char* src;
    const char* kotlin;
    const char* marks;
  } rows[] = {
      {"class K { hashCode(): number { const f = (): number => { return 2; }; if (a) return 1; return this.id + 1; } }",
       "class K { hashCode(): Int { const f = (): number => { return 2; }; if (a) return (1).toInt(); return (this.id + 1).toInt(); } }",
       "K.hashCode"},
      {"class K { hashCode(x: number): number { return x; } static hashCode(): number { return 1; } }"
       " class L { hashCode(): string { return ''; } }",
       "class K { hashCode(x: number): number { return x; } static hashCode(): number { return 1; } }"
       " class L { hashCode(): string { return ''; } }",
       ""},
  };
  for (const auto& r : rows) {
    for (TargetLanguage target : {TargetLanguage::Kotlin, TargetLanguage::Swift}) {
      const bool swift = target == TargetLanguage::Swift;
      auto m = parse(r.src);
      rewrite_interface_conformance(m.body, target);
      expect_module(m, swift ? r.src : r.kotlin, swift ? "swift" : "kotlin");
      EXPECT_EQ(overrides(m), swift ? "" : r.marks) << r.src;
    }
  }
}

// Kotlin requires every property of an interface to be implemented: an optional one that a
// class and its module bases leave out is added, starting as null, with the type the
// interface gives it (its type arguments put in). Swift adds nothing.
TEST(ErrorCodeDeclRewriter, AddsLeftOutOptionalProperties) {
  HygieneHolder h;
  struct Row {
    const char* src;
    const char* kotlin;
  } rows[] = {
      {"interface P { t?: string; n: number; readonly r?: number; } class A implements P { n = 1; t?: string = 'a'; }"
       " class C extends A implements P {}",
       "interface P {\n    var t: String?\n    var n: Number\n    val r: Number?\n}\nopen class A : P {\n"
       "    override var n = 1\n    override var t: String? = \"a\"\n    override var r: Number? = null\n}\n"
       "open class C : A, P {\n}\n"},
      {"interface B<T> { v?: T; } interface N extends B<string> { n?: number; } class K implements N {} class M<U> implements B<U> {}",
       "interface B<T> {\n    var v: T?\n}\ninterface N : B<String> {\n    var n: Number?\n}\nopen class K : N {\n"
       "    override var n: Number? = null\n    override var v: String? = null\n}\nopen class M<U> : B<U> {\n"
       "    override var v: U? = null\n}\n"},
      // A subclass before its base and one after it: both override what the base declares
      // in the source; the member the base is given is its interface's, overridden as such.
      {"class D extends A { m(x: number) {} k() {} } interface P { o?: number; } class A implements P { m(x: number) {} }"
       " class E extends A { m(x: number) {} o = 3; }",
       "open class D : A {\n    override fun m(x: Number) {}\n    open fun k() {}\n}\ninterface P {\n    var o: Number?\n}\n"
       "open class A : P {\n    open fun m(x: Number) {}\n    override var o: Number? = null\n}\nopen class E : A {\n"
       "    override fun m(x: Number) {}\n    override var o = 3\n}\n"},
      // Up a chain of three: a base that implements the interface (or one extending it) has
      // the property added itself.
      {"interface P { o?: number; } interface Q extends P { q?: string; } class A implements Q {}"
       " class B extends A implements P {} class C extends B implements P, Q { o = 2; }",
       "interface P {\n    var o: Number?\n}\ninterface Q : P {\n    var q: String?\n}\nopen class A : Q {\n"
       "    override var q: String? = null\n    override var o: Number? = null\n}\nopen class B : A, P {\n}\n"
       "open class C : B, P, Q {\n    override var o = 2\n}\n"},
      // Each class of a chain implements an interface extending its base's: it adds what its
      // own interface declares, then its bases' props are there; one two levels up counts too.
      // A, high through W, implements no interface of B's.
      {"interface P { p?: number; } interface Q extends P { q?: string; } interface R extends Q { r?: boolean; }"
       " interface X { x?: number; } interface W extends X {} class A implements P, W {} class B extends A implements Q {}"
       " class C extends B implements R {} class D extends C implements P, Q {}",
       "interface P {\n    var p: Number?\n}\ninterface Q : P {\n    var q: String?\n}\ninterface R : Q {\n    var r: Boolean?\n}\n"
       "interface X {\n    var x: Number?\n}\ninterface W : X {\n}\nopen class A : P, W {\n    override var p: Number? = null\n"
       "    override var x: Number? = null\n}\nopen class B : A, Q {\n    override var q: String? = null\n}\n"
       "open class C : B, R {\n    override var r: Boolean? = null\n}\nopen class D : C, P, Q {\n}\n"},
      // Two interfaces declare the same optional property: a class of a chain whose top
      // implements the one has it from there when it implements the other.
      {"class Z extends B implements P2 {} interface P { o?: number; } interface P2 { o?: number; } class A implements P {}"
       " class B extends A {}",
       "open class Z : B, P2 {\n}\ninterface P {\n    var o: Number?\n}\ninterface P2 {\n    var o: Number?\n}\n"
       "open class A : P {\n    override var o: Number? = null\n}\nopen class B : A {\n}\n"},
      // A base that implements one interface of a cycle has what all of them have.
      {"interface P extends Q { p?: number; } interface Q extends P { q?: string; } class A implements P {}"
       " class B extends A implements Q {}",
       "interface P : Q {\n    override var p: Number?\n}\ninterface Q : P {\n    override var q: String?\n}\nopen class A : P {\n"
       "    override var p: Number? = null\n    override var q: String? = null\n}\nopen class B : A, Q {\n}\n"},
  };
  for (const auto& r : rows) {
    auto m = parse(r.src);
    rewrite_interface_conformance(m.body, TargetLanguage::Kotlin);
    EXPECT_EQ(print_kotlin(m), r.kotlin) << r.src;
    auto swift = parse(r.src);
    rewrite_interface_conformance(swift.body, TargetLanguage::Swift);
    expect_module(swift, r.src, "swift adds nothing");
  }
}

}  // namespace
}  // namespace zek::transforms
