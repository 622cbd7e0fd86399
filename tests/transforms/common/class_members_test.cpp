/*
 * Exercises three passes over class bodies: one turns constructor parameter properties into
 * declared properties, one names anonymous class expressions after the property holding them, and
 * one folds getters and setters into a single property with accessor slots. The first two are
 * compared as source; the third needs a summary of the members or the Kotlin printer, because the
 * slots do not show in printed JavaScript. All three edit the module in place, so each row is
 * parsed afresh. The last test runs them one after another on the same module.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/class_members.h"

namespace zek::transforms {
namespace transforms_common_class_members_test {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// New properties go to the front of the class in parameter order, and the matching assignments go
// ahead of the statements already in the constructor. For `public a, protected b` that gives
// `public a; protected b;` before `m`, then `this.a = a; this.b = b;`. Defaults and decorators are
// written on both the property and the parameter, while visibility and `override` move to the
// property. A parameter with no modifier declares nothing.
TEST(ParamPropLowering, LowersParameterProperties) {
  HygieneHolder h;
  const Case cases[] = {
      {"private", "class C { constructor(private x: T) { f(); } }",
       "class C { private x: T; constructor(x: T) { this.x = x; f(); } }"},
      {"no modifier", "class C { constructor(x: T, y) {} }", "class C { constructor(x: T, y) {} }"},
      {"readonly default", "class C { constructor(readonly x: number = 1) {} }",
       "class C { x: number = 1; constructor(x: number = 1) { this.x = x; } }"},
      {"by delegate", "class C { constructor(@by('lazy') public x: T = 2) {} }",
       "class C { @by('lazy') public x: T = 2; constructor(@by('lazy') x: T) { this.x = x; } }"},
      {"order", "class C { m() {} constructor(public a, protected b) { super(); } }",
       "class C { public a; protected b; m() {} constructor(a, b) { this.a = a; this.b = b; super(); } }"},
      {"nested class", "function f() { return class { constructor(public a) {} }; }",
       "function f() { return class { public a; constructor(a) { this.a = a; } }; }"},
      {"override", "class C extends B { constructor(public override a) { super(); } }",
       "class C extends B { public override a; constructor(a) { this.a = a; super(); } }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_param_props(m.body);
    expect_module(m, c.want, c.name);
  }
}

// The name comes from an identifier key only, so the string key `'b'` leaves its class anonymous.
// In nested classes each one takes the name of its own property: the outer becomes `b` and the
// inner `c`. A class that already has a name keeps it.
TEST(ClassExprNamer, NamesAnonymousClasses) {
  HygieneHolder h;
  const Case cases[] = {
      {"static", "class A { static B = class {}; }", "class A { static B = class B {}; }"},
      {"named kept", "class A { b = class X {}; }", "class A { b = class X {}; }"},
      {"nested", "class A { b = class { c = class {}; }; }", "class A { b = class b { c = class c {}; }; }"},
      {"string key", "class A { 'b' = class {}; }", "class A { 'b' = class {}; }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    name_class_exprs(m.body);
    expect_module(m, c.want, c.name);
  }
}

// The JavaScript printer does not show a property's accessor slots, so each member is
// summed up as: name, "static" when static, the slots it carries, and its printed type.
std::string members_of(const ast::Module& m) {
  std::string out;
  // Assumes that the first item is a plain class declaration; an exported class would sit in
  // another kind of node and not match this chain.
  const auto& cls = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
  for (const auto& member : cls.body) {
    if (!out.empty()) out += "; ";
    const auto* prop = member.get_if<ast::ClassProp>();
    // Members that are not properties are shown by their node kind alone, such as `Method` or
    // `Constructor`, which is enough to check that they keep their places.
    if (!prop) {
      out += member.variant_name();
      continue;
    }
    const auto* key = prop->key.get_if<ast::Ident>();
    // Any key that is not an identifier prints as `[computed]`, so a string key like `'a-b'` looks
    // the same here as `[k]`.
    out += key ? key->sym.to_string() : std::string("[computed]");
    if (prop->is_static) out += " static";
    if (prop->is_override) out += " override";
    if (prop->is_abstract) out += " abstract";
    // The slots are printed in a fixed order, getter first, whichever accessor came first in the
    // source.
    if (prop->getter) out += " get";
    if (prop->setter) out += " set";
    if (prop->type_ann) {
      const auto* ref = prop->type_ann->get()->type_ann->get_if<ast::TsTypeRef>();
      const auto* kw = prop->type_ann->get()->type_ann->get_if<ast::TsKeywordType>();
      out += ": ";
      // A type reference prints its name, which must be unqualified for this read; other types are
      // reduced to `keyword` or `type`.
      out += ref ? ref->type_name.as<ast::Ident>().sym.to_string() : kw ? "keyword" : "type";
    }
  }
  return out;
}

// The type is settled by the first member that has one: with `set x(v: U)` ahead of `get x(): T`
// the result is `U`, a typed property keeps its `A`, and an untyped `x = 1` takes `N` from its
// setter. In the string key row four accessors become three members, since `'a-b'` and `['a-b']`
// pair up while the two `[k]` do not.
TEST(AccessorPropMerger, MergesAccessors) {
  HygieneHolder h;
  struct Row {
    const char* name;
    // Decides whether a property made from a static accessor is still marked static. Turning it
    // off removes the mark, not the distinction: static and instance accessors of one name still
    // become two properties.
    bool keep_static;
    const char* src;
    const char* want;
  } cases[] = {
      {"getter then setter", false, "class C { get x(): T { return 1; } set x(v) {} }", "x get set: T"},
      {"setter then getter", false, "class C { set x(v: U) {} get x(): T { return 1; } }", "x get set: U"},
      {"setter alone", false, "class C { set x(v: S) {} }", "x set: S"},
      {"static getter, kotlin", false, "class C { static get x(): T { return t; } }", "x get: T"},
      {"static getter, swift", true, "class C { static get x(): T { return t; } }", "x static get: T"},
      {"property first", false, "class C { x = 1; m() {} set x(v: N) {} }", "x set: N; Method"},
      {"typed property kept", false, "class C { x: A = 1; set x(v: N) {} }", "x set: A"},
      {"override", false, "class C { x: A; override get x(): A { return a; } }", "x override get: A"},
      // A static member and an instance accessor of one name are two members.
      {"static property, instance accessor", true, "class C { static x = 1; get x(): T { return 2; } }",
       "x static; x get: T"},
      {"static and instance accessors", false,
       "class C { static get x(): A { return 1; } get x(): B { return 2; } static set x(v: A) {} }",
       "x get set: A; x get: B"},
      {"abstract getter", false, "abstract class C { abstract get x(): T; }", "x abstract get: T"},
      {"abstract pair", false, "abstract class C { abstract get x(): T; abstract set x(v: T); }",
       "x abstract get set: T"},
      {"methods and constructor kept", false, "class C { constructor() {} m() {} }", "Constructor; Method"},
      // An accessor joins the first property of its name and kind, wherever it stands.
      {"first of two properties", false, "class C { x: A = 1; x: B = 2; set x(v: N) {} }", "x set: A; x: B"},
      {"a second getter takes the first's slot", false,
       "class C { get x(): A { return 1; } set x(v) {} get x(): B { return 2; } }", "x get set: A"},
      {"kinds kept apart with keep-static off", false,
       "class C { x: A = 1; static get x(): S { return 1; } m() {} set x(v: N) {} static set x(v: S) {} }",
       "x set: A; x get set: S; Method"},
      {"places kept", false,
       "class C { get a(): A { return 1; } m() {} set b(v: B) {} get b(): B { return 2; } set a(v) {} }",
       "a get set: A; Method; b get set: B"},
      {"string and computed string keys", false,
       "class C { get 'a-b'(): A { return 1; } get [k](): K { return 2; } set ['a-b'](v) {} set [k](v) {} }",
       "[computed] get set: A; [computed] get: K; [computed] set"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // The flag affects marking only, so in the row with kinds kept apart the setter typed `N`
    // joins the instance `x: A`, while the static setter joins the static getter typed `S`, giving
    // `x set: A; x get set: S`.
    merge_accessor_props(m.body, c.keep_static);
    EXPECT_EQ(members_of(m), c.want) << c.name;
  }
}

// What the Kotlin pipeline prints from the merged members: one property with its accessors.
TEST(AccessorPropMerger, PrintsAsKotlinProperties) {
  // The slots decide the Kotlin keyword: a property with a getter alone prints as `val`, one that
  // has a setter prints as `var`. The abstract pair shows that this holds without bodies too,
  // since its setter still makes it a `var`.
  HygieneHolder h;
  struct Row {
    const char* src;
    const char* want;
  } cases[] = {
      {"class C { get x(): T { return 1; } set x(v) {} }",
       "open class C {\n"
       "    open var x: T\n"
       "        get(): T {\n"
       "            return 1\n"
       "        }\n"
       "        set(v) {}\n"
       "}\n"},
      {"class C { x = 1; set x(v: N) {} }",
       "open class C {\n"
       "    open var x: N = 1\n"
       "        set(v: N) {}\n"
       "}\n"},
      {"class C { get y(): U { return u; } }",
       "open class C {\n"
       "    open val y: U\n"
       "        get(): U {\n"
       "            return u\n"
       "        }\n"
       "}\n"},
      // A property with its own getter has no backing field: no lateinit and no first value,
      // even in a JSON-object class.
      {"@JSONObject class J { get x(): String { return a; } get n(): boolean { return true; } }",
       "open class J {\n"
       "    open val x: String\n"
       "        get(): String {\n"
       "            return a\n"
       "        }\n"
       "    open val n: Boolean\n"
       "        get(): Boolean {\n"
       "            return true\n"
       "        }\n"
       "}\n"},
      // An accessor's visibility is the property's; a setter narrower than its getter keeps
      // its own, and a private one leaves the property final (Kotlin has no private setter
      // on an open property).
      {"class C { private get a(): T { return 1; } private set a(v: T) {} protected get b(): T { return 2; }"
       " get c(): T { return 3; } private set c(v: T) {} get d(): T { return 4; } protected set d(v: T) {} }",
       "open class C {\n"
       "    private var a: T\n"
       "        get(): T {\n"
       "            return 1\n"
       "        }\n"
       "        set(v: T) {}\n"
       "    protected open val b: T\n"
       "        get(): T {\n"
       "            return 2\n"
       "        }\n"
       "    var c: T\n"
       "        get(): T {\n"
       "            return 3\n"
       "        }\n"
       "        private set(v: T) {}\n"
       "    open var d: T\n"
       "        get(): T {\n"
       "            return 4\n"
       "        }\n"
       "        protected set(v: T) {}\n"
       "}\n"},
      // Accessors named by one literal, written alike or not, are one property; a key computed
      // at run time names none, and pairs with nothing.
      {"class C { get 'a-b'(): T { return 1; } set ['a-b'](v: T) {} get 4(): T { return 2; } set '4'(v: T) {} }",
       "open class C {\n"
       "    open var `a-b`: T\n"
       "        get(): T {\n"
       "            return 1\n"
       "        }\n"
       "        set(v: T) {}\n"
       "    open var `4`: T\n"
       "        get(): T {\n"
       "            return 2\n"
       "        }\n"
       "        set(v: T) {}\n"
       "}\n"},
      // Kotlin writes no accessor without a body: the abstract property declares its type.
      {"abstract class C { abstract get x(): T; abstract set x(v: T); }",
       "abstract class C {\n"
       "    abstract var x: T\n"
       "}\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // Statics are not kept here, the setting the summaries above use for their Kotlin row.
    merge_accessor_props(m.body, false);
    // The whole text is compared, indentation and final newline included, and the source serves as
    // the label because these rows have no name.
    EXPECT_EQ(print_kotlin(m), c.want) << c.src;
  }
}

// The inner class sits in the body of a getter that is itself moved into a property slot, so the
// merge has to reach into accessor bodies as well as ordinary functions.
TEST(AccessorPropMerger, NestedClassesAndBodies) {
  HygieneHolder h;
  auto m = parse("class C { get x(): T { return class { get y(): U { return 1; } }; } }");
  merge_accessor_props(m.body, false);
  const auto& cls = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_;
  // The outer getter is now read from the merged property; the casts that follow lead through its
  // return statement to the inner class.
  const auto& getter = *cls.body[0].as<ast::ClassProp>().getter;
  const auto& ret = getter.function->body->stmts[0].as<ast::ReturnStmt>();
  const auto& inner = *ret.arg->get()->as<ast::ClassExpr>().class_;
  // Stops the test if the count is wrong, since the next line reads element 0.
  ASSERT_EQ(inner.body.size(), 1u);
  EXPECT_TRUE(inner.body[0].as<ast::ClassProp>().getter.has_value());
}

// One class gives each pass something to do: two parameter properties to lower, an anonymous class
// under `D` to name, and a getter and setter of `x` to merge.
TEST(ClassMembers, Deterministic) {
  expect_deterministic("class C { constructor(public a: A, private b = 1) {} static D = class {}; get x(): T { return a; } set x(v) {} }",
                       [](ast::Module& m) {
                         // The lowering runs first, so the merge at the end already sees `a` and
                         // `b` as declared properties of the class.
                         lower_param_props(m.body);
                         name_class_exprs(m.body);
                         merge_accessor_props(m.body, true);
                       },
                       "class members");
}

}  // namespace
}  // namespace zek::transforms
