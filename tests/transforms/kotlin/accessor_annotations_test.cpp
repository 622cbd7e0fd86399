// JVM accessor annotations, printed as Kotlin.
#include <gtest/gtest.h>

#include "kotlin_pass_support.h"
#include "transforms/common/class_members.h"
#include "transforms/kotlin/accessor_annotations.h"

namespace zek::kotlin_pass_test {
namespace {

TEST(KotlinAccessorAnnotator, ModuleLevel) {
  expect_table(
      {
          {"let name = 1; function getName() {}", "@JvmField\nvar name = 1\nfun getName() {}\n"},
          {"let name = f(); let Name = g();", "@JvmField\nvar name = f()\n@JvmField\nvar Name = g()\n"},
          {"let a = f(); let A = g(); let b = 1; let B = h();", "@JvmField\nvar a = f()\n@JvmField\nvar A = g()\nvar b = 1\n@JvmField\nvar B = h()\n"},
          {"let x: number = 1; let y = 2;", "var x: Number = 1\nvar y = 2\n"},
          // Types written alike at different places are one type.
          {"let name: string = a; let Name: string = b;", "@JvmField\nvar name: String = a\n@JvmField\nvar Name: String = b\n"},
          {"let name: string = a; let Name: number = b;", "var name: String = a\nvar Name: Number = b\n"},
          {"let name = 'a'; let Name = 'b';", "@JvmField\nvar name = \"a\"\n@JvmField\nvar Name = \"b\"\n"},
          {"let name: string = a, other = 1; let Name: string = b;", "var name: String = a\nvar other = 1\nvar Name: String = b\n"},
          {"export let name = f(); export function getName() {}", "@JvmField\nvar name = f()\nfun getName() {}\n"},
          {"let name = f(); function setName() {} function getname() {}", "@JvmField\nvar name = f()\nfun setName() {}\nfun getname() {}\n"},
          {"let name = f(); function getname() {} function get() {} let _a = g(); let _A = h();",
           "var name = f()\nfun getname() {}\nfun get() {}\nvar _a = g()\nvar _A = h()\n"},
          {"let \u00e9t\u00e9 = f(); let \u00c9t\u00e9 = g();", "var \u00e9t\u00e9 = f()\nvar \u00c9t\u00e9 = g()\n"},
      },
      kotlin::annotate_jvm_accessors, kotlin_after);
}

// A module with many top-level variables finds its clashes as a small one does.
TEST(KotlinAccessorAnnotator, ManyModuleLevelNames) {
  std::string src, plain;
  for (int i = 0; i < 40; ++i) {
    src += "let v" + std::to_string(i) + " = f(); ";
    plain += "var v" + std::to_string(i) + " = f()\n";
  }
  // `v` and the name that follows it marked as clashing.
  auto marked = [&](const std::string& name, const std::string& tail) {
    std::string out = plain + tail;
    out.replace(out.find("var " + name + " "), 4, "@JvmField\nvar ");
    return out;
  };
  const std::string with_v7 = src + "let V7 = g();", with_v7_out = marked("v7", "@JvmField\nvar V7 = g()\n");
  const std::string getter = src + "function getV39() {}", getter_out = marked("v39", "fun getV39() {}\n");
  const std::string lower = src + "function getv39() {}", lower_out = plain + "fun getv39() {}\n";
  expect_table(
      {
          {src.c_str(), plain.c_str()},
          {with_v7.c_str(), with_v7_out.c_str()},
          {getter.c_str(), getter_out.c_str()},
          {lower.c_str(), lower_out.c_str()},
      },
      kotlin::annotate_jvm_accessors, kotlin_after);
}

// A namespace body is analysed on its own: its variables clash with one another, never with
// the module's functions.
TEST(KotlinAccessorAnnotator, NamespaceBodies) {
  expect_table({{"function getName() {} let name = f(); let other = g(); let Other = h();", "function getName() {}\nmodule A.B {\n    let name = f();\n    @JvmField\n    let other = g();\n    @JvmField\n    let Other = h();\n}\n"}},
               [](ast::Module& m) {
                 wrap_in_namespace(m, 1);
                 kotlin::annotate_jvm_accessors(m);
               },
               ts_after);
}

TEST(KotlinAccessorAnnotator, ClassMembers) {
  expect_table(
      {
          {"class C { isOpen = f(); open = g(); }", "open class C {\n    @get:JvmName(\"getIsOpen0\")\n    @set:JvmName(\"setIsOpen0\")\n    open var isOpen = f()\n    @get:JvmName(\"getOpen1\")\n    @set:JvmName(\"setOpen1\")\n    open var open = g()\n}\n"},
          {"class C { readonly name = f(); Name = g(); }", "open class C {\n    @get:JvmName(\"getName0\")\n    open val name = f()\n    @get:JvmName(\"getName1\")\n    @set:JvmName(\"setName1\")\n    open var Name = g()\n}\n"},
          {"class C { static name = f(); static Name = g(); }", "open class C {\n    @JvmField\n    open var name = f()\n    @JvmField\n    open var Name = g()\n}\n"},
          {"class C { private name = f(); Name = g(); }", "open class C {\n    private var name = f()\n    open var Name = g()\n}\n"},
          {"class C { name: string; Name: string; }", "open class C {\n    @get:JvmName(\"getName0\")\n    @set:JvmName(\"setName0\")\n    open var name: String\n    @get:JvmName(\"getName1\")\n    @set:JvmName(\"setName1\")\n    open var Name: String\n}\n"},
          {"class C { name = f(); age = 1; }", "open class C {\n    open var name = f()\n    open var age = 1\n}\n"},
          {"class C { isS = f(); s = g(); is = h(); }", "open class C {\n    @get:JvmName(\"getIsS0\")\n    @set:JvmName(\"setIsS0\")\n    open var isS = f()\n    @get:JvmName(\"getS1\")\n    @set:JvmName(\"setS1\")\n    open var s = g()\n    open var `is` = h()\n}\n"},
          {"class C { is = f(); i = g(); Is = h(); }", "open class C {\n    open var `is` = f()\n    open var i = g()\n    open var Is = h()\n}\n"},
          {"v = class { name = f(); Name = g(); };", "v = object {\n    @get:JvmName(\"getName0\")\n    @set:JvmName(\"setName0\")\n    open var name = f()\n    @get:JvmName(\"getName1\")\n    @set:JvmName(\"setName1\")\n    open var Name = g()\n}\n"},
          // A method named like an accessor, with the accessor's parameters, gives the property
          // accessor names of its own; another number of parameters clashes with nothing.
          {"class C { size: number = 0; getSize(): number { return this.size; } }", "open class C {\n    @get:JvmName(\"getSize0\")\n    @set:JvmName(\"setSize0\")\n    open var size: Number = 0\n    open fun getSize(): Number {\n        return this.size\n    }\n}\n"},
          {"class C { open = false; setOpen(v: boolean) {} }", "open class C {\n    @get:JvmName(\"getOpen0\")\n    @set:JvmName(\"setOpen0\")\n    open var open = false\n    open fun setOpen(v: Boolean) {}\n}\n"},
          {"class C { size = 0; getSize(x: number) { return x; } setSize() {} }", "open class C {\n    open var size = 0\n    open fun getSize(x: Number) {\n        return x\n    }\n    open fun setSize() {}\n}\n"},
          // Delegated properties get their accessors written out, with the names on them.
          {"class C { @by(\"$setupState\") count: Foo; @by(\"$data\") Count: Foo; @by(x) other: number; Other: number; }", "open class C {\n    open var count: Foo\n        @JvmName(\"getCount0\")\n        get() {\n            return this.`$setupState`[\"count\"] as Foo\n        }\n        @JvmName(\"setCount0\")\n        set(value) {\n            this.`$setupState`[\"count\"] = value\n        }\n    open var Count: Foo\n        @JvmName(\"getCount1\")\n        get() {\n            return this.`$data`[\"Count\"] as Foo\n        }\n        @JvmName(\"setCount1\")\n        set(value) {\n            this.`$data`[\"Count\"] = value\n        }\n    @get:JvmName(\"getOther2\")\n    @set:JvmName(\"setOther2\")\n    open var other: Number by x\n    @get:JvmName(\"getOther3\")\n    @set:JvmName(\"setOther3\")\n    open var Other: Number\n}\n"},
      },
      kotlin::annotate_jvm_accessors, kotlin_after);
}

// An override that leaves an accessor to the base class of the module gets one calling the
// base's, before the class's accessor names are read; the accessors merged into properties as
// the chain merges them ahead of this pass.
TEST(KotlinAccessorAnnotator, OverridesWriteTheAccessorsTheyLeaveToTheBase) {
  auto pass = [](ast::Module& m) {
    transforms::merge_accessor_props(m.body, false);
    kotlin::annotate_jvm_accessors(m);
  };
  expect_table(
      {
          // A getter alone over a property the base writes (a field, a setter, or a getter alone
          // that itself overrides one), found up the chain of bases.
          {"class A { x = 1; get y(): T { return 1; } set y(v: T) {} }\n"
           "class B extends A { override get x(): T { return 2; } override get y(): T { return 3; } }\n"
           "class C extends B { override get y(): T { return 4; } }",
           "open class A {\n    open var x = 1\n    open var y: T\n        get(): T {\n            return 1\n        }\n"
           "        set(v: T) {}\n}\nopen class B : A {\n    override var x: T\n        get(): T {\n            return 2\n"
           "        }\n        set(value) {\n            super.x = value\n        }\n    override var y: T\n"
           "        get(): T {\n            return 3\n        }\n        set(value) {\n            super.y = value\n"
           "        }\n}\nopen class C : B {\n    override var y: T\n        get(): T {\n            return 4\n"
           "        }\n        set(value) {\n            super.y = value\n        }\n}\n"},
          // A setter alone over a property the base reads gets a getter of the property's type.
          {"class A { readonly x: T; } class B extends A { override set x(v: T) {} }",
           "open class A {\n    open val x: T\n}\nopen class B : A {\n    override var x: T\n        get(): T {\n"
           "            return super.x\n        }\n        set(v: T) {}\n}\n"},
          // Nothing to call: a base that cannot be written (readonly, a getter alone that
          // overrides nothing), an abstract base property, a base from elsewhere, a member that
          // overrides nothing or is static.
          {"class A { readonly x: T; get y(): T { return 1; } } abstract class D { abstract get z(): T; abstract set z(v: T); }\n"
           "class B extends A { override get x(): T { return 2; } override get y(): T { return 3; } }\n"
           "class E extends D { override get z(): T { return 4; } }\nclass F extends Ext { override get w(): T { return 5; } }",
           "open class A {\n    open val x: T\n    open val y: T\n        get(): T {\n            return 1\n        }\n}\n"
           "abstract class D {\n    abstract var z: T\n}\nopen class B : A {\n    override val x: T\n        get(): T {\n"
           "            return 2\n        }\n    override val y: T\n        get(): T {\n            return 3\n        }\n}\n"
           "open class E : D {\n    override val z: T\n        get(): T {\n            return 4\n        }\n}\n"
           "open class F : Ext {\n    override val w: T\n        get(): T {\n            return 5\n        }\n}\n"},
          // The accessor made is named with the others when the class's accessor names clash.
          {"class A { name = 1; } class B extends A { override get name(): T { return 2; } Name: T; }",
           "open class A {\n    open var name = 1\n}\nopen class B : A {\n    override var name: T\n"
           "        @JvmName(\"getName0\")\n        get(): T {\n            return 2\n        }\n"
           "        @JvmName(\"setName0\")\n        set(value) {\n            super.name = value\n        }\n"
           "    @get:JvmName(\"getName1\")\n    @set:JvmName(\"setName1\")\n    open var Name: T\n}\n"},
      },
      pass, kotlin_after);
}

}  // namespace
}  // namespace zek::kotlin_pass_test
