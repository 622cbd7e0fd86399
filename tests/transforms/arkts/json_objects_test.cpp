/*
 * Checks the two steps that give object literals a type ArkTS accepts: insert_json_object_casts
 * marks literals in certain places with a cast to ZEKJSONObject, and construct_json_objects turns
 * such casts into `new ZEKJSONObject(...)`. The tests run the first step before the second on the
 * same module. The early rows cover which places are cast at all; the later ones cover arguments,
 * which stay plain where the module's own declarations type the parameter. To tell that, the step
 * has to find the function, constructor or method being called, and most of the tables are about
 * when it can.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/json_objects.h"

namespace zek::arkts {
namespace {

// Casts the literal that is the value of an untyped name or an untyped class property, or an
// argument of a call or a `new`. The list is changed in place. It has to be the full list of the
// module's items, because the types of parameters are looked up among the declarations in it.
const pass_test::Pass kCasts([](ast::Module& m) { insert_json_object_casts(m.body); });
// Works from casts and not from bare literals: a literal without a cast, as in `x = {a: 1}`,
// passes through unchanged. Casts of arrays to `ZEKJSONObject[]` stay casts, since there is no
// single object to construct.
const pass_test::Pass kConstruct([](ast::Module& m) { construct_json_objects(m.body); });

// A literal that is a property's value in another literal is left plain, so `{x: {y: 1}}` gives
// one construction, while `{x: f({y: 1})}` gives two because the inner one is an argument. An
// array is cast when it has elements and each is an object literal or a spread of one; a number or
// a hole among them leaves the array as it is. For a cast in the source, a union with null counts
// in either order, but an intersection, a type in parentheses, a qualified name, or a literal in
// parentheses does not.
const pass_test::Row kBoth[] = {
    {"untyped names", "let a = {x: 1};\nlet e = {};", "let a = new ZEKJSONObject({\n    x: 1\n});\nlet e = new ZEKJSONObject({});\n"},
    {"inner literals first; property values stay plain",
     "let a = {x: f({y: 1})};\nlet b = {x: {y: 1}};",
     "let a = new ZEKJSONObject({\n    x: f(new ZEKJSONObject({\n        y: 1\n    }))\n});\n"
     "let b = new ZEKJSONObject({\n    x: {\n        y: 1\n    }\n});\n"},
    {"typed names and patterns stay", "const b: Foo = {x: 1};\nlet {x} = {x: 1};",
     "const b: Foo = {\n    x: 1\n};\nlet { x  } = {\n    x: 1\n};\n"},
    {"arrays of object literals keep a cast",
     "let l = [{x: 1}, {y: 2}];\nlet s = [...{x: 1}];\nlet e = [];\nlet m = [{x: 1}, 2];\nlet h = [, {x: 1}];",
     "let l = [\n    {\n        x: 1\n    },\n    {\n        y: 2\n    }\n] as ZEKJSONObject[];\n"
     "let s = [\n    ...{\n        x: 1\n    }\n] as ZEKJSONObject[];\nlet e = [];\n"
     "let m = [\n    {\n        x: 1\n    },\n    2\n];\nlet h = [\n    ,\n    {\n        x: 1\n    }\n];\n"},
    {"call and new arguments", "f({x: 1}, [{y: 2}], 3);\nnew Foo({x: 1});\nnew Foo;",
     "f(new ZEKJSONObject({\n    x: 1\n}), [\n    {\n        y: 2\n    }\n] as ZEKJSONObject[], 3);\n"
     "new Foo(new ZEKJSONObject({\n    x: 1\n}));\nnew Foo;\n"},
    {"untyped class properties only",
     "class C { p = {x: 1}; q: T = {x: 1}; #r = {x: 1}; }",
     "class C {\n    p = new ZEKJSONObject({\n        x: 1\n    });\n    q: T = {\n        x: 1\n    };\n"
     "    #r = {\n        x: 1\n    };\n}\n"},
    {"no other place is cast", "x = {a: 1};\nfunction g() { return {a: 1}; }\nconst h = () => ({a: 1});\nf?.({x: 1});",
     "x = {\n    a: 1\n};\nfunction g() {\n    return {\n        a: 1\n    };\n}\nconst h = ()=>({\n        a: 1\n    });\n"
     "f?.({\n    x: 1\n});\n"},
    {"casts written in the source", "let a = {x: 1} as ZEKJSONObject;\nlet b = {x: 1} as ZEKJSONObject | null;\n"
     "let c = {x: 1} as null | ZEKJSONObject;\nlet d = {x: 1} as ZEKJSONObject<T>;",
     "let a = new ZEKJSONObject({\n    x: 1\n});\nlet b = new ZEKJSONObject({\n    x: 1\n});\n"
     "let c = new ZEKJSONObject({\n    x: 1\n});\nlet d = new ZEKJSONObject({\n    x: 1\n});\n"},
    {"casts the type rewriter leaves",
     "g({x: 1} as ZEKJSONObject & T);\ng({x: 1} as (ZEKJSONObject | null));\ng({x: 1} as ns.ZEKJSONObject);\n"
     "g(({x: 1}) as ZEKJSONObject);\ng(v as ZEKJSONObject);\ng({x: 1} satisfies ZEKJSONObject);",
     "g({\n    x: 1\n} as ZEKJSONObject & T);\ng({\n    x: 1\n} as (ZEKJSONObject | null));\n"
     "g({\n    x: 1\n} as ns.ZEKJSONObject);\ng(({\n    x: 1\n}) as ZEKJSONObject);\ng(v as ZEKJSONObject);\n"
     "g({\n    x: 1\n} satisfies ZEKJSONObject);\n"},
};

// The order of the two passes matters. Were the construction to run first, it would find the casts
// written in the source alone, and those inserted afterwards would be printed as `as
// ZEKJSONObject`.
TEST(JsonObjectTyping, CastThenConstruct) { pass_test::expect_rows(kBoth, {kCasts, kConstruct}, kArkTsRoad); }

// The typed parameters are read as the walk enters the module's items: a literal argument
// whose parameter the module's own interface or object alias types (or an array or an optional
// one of it) stays a literal, which ArkTS types by the parameter; every other argument,
// those after a spread, and the calls of what the module does not declare are cast as before.
const pass_test::Row kTyped[] = {
    {"a parameter of an interface, an array, an optional and an untyped one",
     "interface O { n: number }\nfunction f(o: O, l: O[], p?: O, q?: object) {}\nf({n: 1}, [{n: 2}], {n: 3}, {n: 4});",
     "interface O {\n    n: number;\n}\nfunction f(o: O, l: O[], p?: O, q?: object) {}\nf({\n    n: 1\n}, [\n    {\n        n: 2\n    }\n], {\n"
     "    n: 3\n}, new ZEKJSONObject({\n    n: 4\n}));\n"},
    {"a constructor's parameters, an alias's type, a parameter property; a class's type is cast",
     "type P = { x: number };\nclass B {}\nexport class C { constructor(public p: P, b: B) {} }\nnew C({x: 1}, {});",
     "type P = {\n    x: number;\n};\nclass B {\n}\nexport class C {\n    constructor(public p: P, b: B){}\n}\nnew C({\n    x: 1\n}, "
     "new ZEKJSONObject({}));\n"},
    {"after a spread, and a rest parameter",
     "interface O { n: number }\nfunction f(a: O, ...r: O[]) {}\nf(...xs, {n: 1});\nf({n: 1}, {n: 2});",
     "interface O {\n    n: number;\n}\nfunction f(a: O, ...r: O[]) {}\nf(...xs, new ZEKJSONObject({\n    n: 1\n}));\nf({\n    n: 1\n}, "
     "new ZEKJSONObject({\n    n: 2\n}));\n"},
    {"overloads keep what each types; a member call and an unknown callee are cast",
     "interface O { n: number }\nexport function f(a: O, b: O): void;\nexport function f(a: O, b: object) {}\n"
     "f({n: 1}, {n: 2});\no.f({n: 3});\ng({n: 4});",
     "interface O {\n    n: number;\n}\nexport function f(a: O, b: O): void;\nexport function f(a: O, b: object) {}\nf({\n    n: 1\n}, "
     "new ZEKJSONObject({\n    n: 2\n}));\no.f(new ZEKJSONObject({\n    n: 3\n}));\ng(new ZEKJSONObject({\n    n: 4\n}));\n"},
    {"a type of another module", "import { O } from './o';\nfunction f(o: O) {}\nf({n: 1});",
     "import { O } from './o';\nfunction f(o: O) {}\nf(new ZEKJSONObject({\n    n: 1\n}));\n"},
};

// A method of the module's own top-level class types its parameters as a function does, where
// the text tells the receiver's class: `this` in the class's members (an arrow keeps it; a
// `function` or an object literal's method has its own), a name bound with the class's type
// (or with no type, to `new C()`) and read where that binding holds, `new C()`, and `C` itself for the static methods. Where a
// scope between binds the name (or the class's name) again, a function binds it twice (once
// in a block inside it), or the name is read outside the binding's scope, nothing is known and
// the argument is cast as before. The expected texts
// are read as source: what counts here is which argument is cast, not how ArkTS prints it.
const pass_test::Road kAsSource{.loose = true, .printer = pass_test::Printer::ArkTs};
// The declarations put before each source of kMethodSources. `put` takes one parameter of the
// interface O and one of type `object`, so a call shows both outcomes: in `b.put({n: 1}, {})` the
// second argument is cast in any case, and the first stays a literal just where b is known to be a
// Box. `make` is static, which lets the sources tell the class itself from its instances.
constexpr std::string_view kBox =
    "interface O { n: number }\n"
    "class Box { put(o: O, x: object): number { return 0 } static make(o: O): Box { return new Box() } }\n";
// Both the source and the wanted text go through here, so the declarations stand at the head of
// each and compare equal.
std::string box(std::string_view rest) { return std::string(kBox) + std::string(rest); }
// Each pair is a source and its wanted text, both without the declarations of kBox. The numbers
// tell the calls of one source apart. In the second pair, `d` and `e` take their class from `new
// Box()`, in parentheses or not, while `f` is bound to the result of `h()`, so its call has both
// arguments cast. In the last pair a class Box inside the function hides the outer one for `new
// Box()` and `Box.make`, yet the parameter b still has the outer class, as its annotation lies
// outside the body. A type parameter named Box hides the class as well.
const std::string kMethodSources[][2] = {
    {"function g(b: Box, c: Box = new Box()) { let d: Box = b; b.put({n: 1}, {}); c.put({n: 2}, {}); d.put({n: 3}, {}); }",
     "function g(b: Box, c: Box = new Box()) { let d: Box = b; b.put({n: 1}, new ZEKJSONObject({})); "
     "c.put({n: 2}, new ZEKJSONObject({})); d.put({n: 3}, new ZEKJSONObject({})); }"},
    {"function g() { const d = new Box(); d.put({n: 1}, {}); let e = (new Box()); e.put({n: 2}, {}); "
     "const f = h(); f.put({n: 3}, {}); }",
     "function g() { const d = new Box(); d.put({n: 1}, new ZEKJSONObject({})); let e = (new Box()); "
     "e.put({n: 2}, new ZEKJSONObject({})); const f = h(); f.put(new ZEKJSONObject({n: 3}), new ZEKJSONObject({})); }"},
    {"new Box().put({n: 1}, {});\n(new Box).put({n: 2}, {});\nBox.make({n: 3});\nBox.put({n: 4}, {});\nnew Box().make({n: 5});",
     "new Box().put({n: 1}, new ZEKJSONObject({}));\n(new Box).put({n: 2}, new ZEKJSONObject({}));\nBox.make({n: 3});\n"
     "Box.put(new ZEKJSONObject({n: 4}), new ZEKJSONObject({}));\nnew Box().make(new ZEKJSONObject({n: 5}));"},
    {"let top: Box = new Box();\ntop.put({n: 1}, {});\nfunction g(b: Box) {}\nb.put({n: 2}, {});",
     "let top: Box = new Box();\ntop.put({n: 1}, new ZEKJSONObject({}));\nfunction g(b: Box) {}\n"
     "b.put(new ZEKJSONObject({n: 2}), new ZEKJSONObject({}));"},
    {"function g(b: Box) { { b.put({n: 1}, {}); let b = h(); } try {} catch (b) { b.put({n: 2}, {}); } "
     "if (c) { var b = h(); } b.put({n: 3}, {}); }",
     "function g(b: Box) { { b.put(new ZEKJSONObject({n: 1}), new ZEKJSONObject({})); let b = h(); } try {} catch (b) { "
     "b.put(new ZEKJSONObject({n: 2}), new ZEKJSONObject({})); } if (c) { var b = h(); } "
     "b.put(new ZEKJSONObject({n: 3}), new ZEKJSONObject({})); }"},
    {"function g(b: Box) { const f = (b) => b.put({n: 1}, {}); switch (k) { case 1: let c: Box = b; c.put({n: 2}, {}); } "
     "if (k) { const d: Box = b; d.put({n: 3}, {}); } b.put({n: 4}, {}); }\n"
     "function h(b: Box) { for (const b of l) b.put({n: 5}, {}); b.put({n: 6}, {}); }",
     "function g(b: Box) { const f = (b) => b.put(new ZEKJSONObject({n: 1}), new ZEKJSONObject({})); switch (k) { case 1: "
     "let c: Box = b; c.put({n: 2}, new ZEKJSONObject({})); } if (k) { const d: Box = b; d.put({n: 3}, new ZEKJSONObject({})); } "
     "b.put({n: 4}, new ZEKJSONObject({})); }\n"
     "function h(b: Box) { for (const b of l) b.put(new ZEKJSONObject({n: 5}), new ZEKJSONObject({})); "
     "b.put(new ZEKJSONObject({n: 6}), new ZEKJSONObject({})); }"},
    {"function g(b: Box) { class Box { put(o: object, x: object) {} static make(o: object) {} } "
     "b.put({n: 1}, {}); new Box().put({n: 2}, {}); Box.make({n: 3}); }\nfunction k<Box>(b: Box) { b.put({n: 4}, {}); }",
     "function g(b: Box) { class Box { put(o: object, x: object) {} static make(o: object) {} } "
     "b.put({n: 1}, new ZEKJSONObject({})); new Box().put(new ZEKJSONObject({n: 2}), new ZEKJSONObject({})); "
     "Box.make(new ZEKJSONObject({n: 3})); }\nfunction k<Box>(b: Box) { b.put(new ZEKJSONObject({n: 4}), new ZEKJSONObject({})); }"},
};

// `this` in the members of the class itself.
const pass_test::Row kThis[] = {
    {"this in methods, an arrow, a property, a static method and block; a function and a literal's method have their own",
     "interface O { n: number }\nclass Box {\n  put(o: O): number { return 0 }\n  static make(o: O) {}\n"
     "  m() { this.put({n: 1}); [1].map(() => this.put({n: 2})); function f() { this.put({n: 3}); } "
     "const l = { k() { this.put({n: 4}); }, get v() { return this.put({n: 5}); } }; }\n"
     "  p = () => this.put({n: 6});\n  static s() { this.make({n: 7}); this.put({n: 8}); }\n  static { this.make({n: 9}); }\n"
     "  constructor() { this.put({n: 10}); }\n}\nthis.put({n: 12});",
     "interface O { n: number }\nclass Box {\n  put(o: O): number { return 0 }\n  static make(o: O) {}\n"
     "  m() { this.put({n: 1}); [1].map(() => this.put({n: 2})); function f() { this.put(new ZEKJSONObject({n: 3})); } "
     "const l = new ZEKJSONObject({ k() { this.put(new ZEKJSONObject({n: 4})); }, get v() { return this.put(new ZEKJSONObject({n: 5})); } }); }\n"
     "  p = () => this.put({n: 6});\n  static s() { this.make({n: 7}); this.put(new ZEKJSONObject({n: 8})); }\n"
     "  static { this.make({n: 9}); }\n  constructor() { this.put({n: 10}); }\n}\n"
     "this.put(new ZEKJSONObject({n: 12}));"},
    {"outside the methods, a static value or a computed key among the members leaves `this` unknown",
     "interface O { n: number }\nclass F { put(o: O) {} static s = 1; q = () => this.put({n: 1}); m() { this.put({n: 2}); } }\n"
     "class G { put(o: O) {} q = () => this.put({n: 3}); [this.put({n: 4})]() {} }",
     "interface O { n: number }\nclass F { put(o: O) {} static s = 1; q = () => this.put(new ZEKJSONObject({n: 1})); "
     "m() { this.put({n: 2}); } }\n"
     "class G { put(o: O) {} q = () => this.put(new ZEKJSONObject({n: 3})); [this.put(new ZEKJSONObject({n: 4}))]() {} }"},
    {"a class merged with an interface, one inside a function, a class expression",
     "interface O { n: number }\nclass M { put(o: O) {} }\ninterface M { put(o: object): void }\n"
     "class E { put(o: O) {} m() { new M().put({n: 2}); "
     "return class E { put(o: object) {} m() { this.put({n: 3}); new E().put({n: 4}); } }; } }",
     "interface O { n: number }\nclass M { put(o: O) {} }\ninterface M { put(o: object): void }\n"
     "class E { put(o: O) {} m() { "
     "new M().put(new ZEKJSONObject({n: 2})); return class E { put(o: object) {} m() { this.put(new ZEKJSONObject({n: 3})); "
     "new E().put(new ZEKJSONObject({n: 4})); } }; } }"},
    {"overloads of a method keep what each types",
     "interface O { n: number }\nclass Box { put(o: O, p: O): void; put(o: O, p: object) {} m() { this.put({n: 1}, {n: 2}); } }",
     "interface O { n: number }\nclass Box { put(o: O, p: O): void; put(o: O, p: object) {} m() { "
     "this.put({n: 1}, new ZEKJSONObject({n: 2})); } }"},
};

// What a class takes from the top-level class it extends (at any depth) is read as that class
// declares it: its methods, static ones, its constructor, and `super` calls of them.
const pass_test::Row kInherited[] = {
    {"an inherited method, however the receiver is told, two bases up too",
     "interface O { n: number }\nclass B { put(o: O) {} }\nclass C extends B { m() { this.put({n: 1}); } }\n"
     "class D extends C {}\nfunction f(c: C) { c.put({n: 2}); new D().put({n: 3}); }",
     "interface O { n: number }\nclass B { put(o: O) {} }\nclass C extends B { m() { this.put({n: 1}); } }\n"
     "class D extends C {}\nfunction f(c: C) { c.put({n: 2}); new D().put({n: 3}); }"},
    {"an inherited static method and constructor; `super` calls of a method and of the constructor",
     "interface O { n: number }\nclass B { constructor(o: O) {} static make(o: O) {} put(o: O) {} }\n"
     "class C extends B { constructor() { super({n: 1}); } m() { super.put({n: 2}); } static s() { this.make({n: 3}); } }\n"
     "class D extends C {}\nC.make({n: 4}); new D({n: 5});",
     "interface O { n: number }\nclass B { constructor(o: O) {} static make(o: O) {} put(o: O) {} }\n"
     "class C extends B { constructor() { super({n: 1}); } m() { super.put({n: 2}); } static s() { this.make({n: 3}); } }\n"
     "class D extends C {}\nC.make({n: 4}); new D(new ZEKJSONObject({n: 5}));"},
    {"what the class declares itself hides the base's: a method, a property, a parameter property, a constructor",
     "interface O { n: number }\nclass B { constructor(o: O) {} put(o: O) {} get(o: O) {} set(o: O) {} }\n"
     "class C extends B { put(o: object) {} get = (o: object) => 1; constructor(public set: (o: object) => void) { super({n: 0}); } }\n"
     "function f(c: C) { c.put({n: 1}); c.get({n: 2}); c.set({n: 3}); new C({n: 4}); }",
     "interface O { n: number }\nclass B { constructor(o: O) {} put(o: O) {} get(o: O) {} set(o: O) {} }\n"
     "class C extends B { put(o: object) {} get = (o: object) => 1; constructor(public set: (o: object) => void) { super({n: 0}); } }\n"
     "function f(c: C) { c.put(new ZEKJSONObject({n: 1})); c.get(new ZEKJSONObject({n: 2})); "
     "c.set(new ZEKJSONObject({n: 3})); new C(new ZEKJSONObject({n: 4})); }"},
    {"a base that is no top-level class of the module, and classes that extend each other",
     "interface O { n: number }\nimport { B } from 'b';\nclass K { put(o: O) {} }\nclass C extends B { m() { this.put({n: 1}); } }\n"
     "class X extends Y {}\nclass Y extends X {}\nfunction f(x: X) { x.put({n: 2}); }",
     "interface O { n: number }\nimport { B } from 'b';\nclass K { put(o: O) {} }\n"
     "class C extends B { m() { this.put(new ZEKJSONObject({n: 1})); } }\n"
     "class X extends Y {}\nclass Y extends X {}\nfunction f(x: X) { x.put(new ZEKJSONObject({n: 2})); }"},
};

// Runs the three tables about methods: receivers told by a name or by `new`, `this` inside a
// class, and members taken from a base class.
TEST(JsonObjectTyping, ArgumentsOfTypedMethods) {
  std::vector<std::string> texts;
  std::vector<pass_test::Row> rows;
  // Room for two strings per pair is reserved up front, so adding one moves none of the earlier
  // ones. The vector is also complete before a row is made from it, and it is declared before
  // `rows` and so destroyed after it. A row that merely refers to its text thus finds it in place
  // for the whole run.
  texts.reserve(std::size(kMethodSources) * 2);
  for (const auto& [src, want] : kMethodSources) {
    texts.push_back(box(src));
    texts.push_back(box(want));
  }
  // The strings lie in pairs, the source at an even index and its wanted text right after it: 0
  // and 1 make the first row, 12 and 13 the seventh and last. The step of two and the order of the
  // two calls above belong together.
  for (size_t i = 0; i < texts.size(); i += 2) rows.push_back({"a method's receiver", texts[i], texts[i + 1]});
  pass_test::expect_rows(rows, {kCasts, kConstruct}, kAsSource);
  // These sources declare their own interface and classes, since the class's members are what they
  // are about; they go in without the text of kBox.
  pass_test::expect_rows(kThis, {kCasts, kConstruct}, kAsSource);
  // The nearest declaration decides: D extends C and C has a constructor without parameters, so in
  // `new D({n: 5})` nothing types the argument and it is cast, although the constructor of B
  // further up takes an O. The classes X and Y, which extend each other, check that the search up
  // the bases comes to an end; it finds no `put`, and the argument is cast.
  pass_test::expect_rows(kInherited, {kCasts, kConstruct}, kAsSource);
}

// With two overloads an argument stays a literal where both type its parameter: for `f(a: O, b:
// O)` and `f(a: O, b: object)` the first argument stays and the second is cast. A rest parameter
// `...r: O[]` types none of the arguments it collects, so `f({n: 1}, {n: 2})` keeps the first and
// casts the second.
TEST(JsonObjectTyping, ArgumentsOfTypedParameters) { pass_test::expect_rows(kTyped, {kCasts, kConstruct}, kArkTsRoad); }

// A namespace's body reads its own functions and classes; the items after it read the module's
// again, whatever the namespace declared. The dialect reads no namespaces: the items of `body`
// after the first three become one's body (module A.B), and the items of `after` follow it.
TEST(JsonObjectTyping, NamespaceTables) {
  // The first three items, O, f and C, stay at the top level; P, g, the two calls, D and `new D`
  // move into the namespace. Inside it `g({n: 1})` stays a literal, while `f({n: 2})` is cast
  // because f is declared outside the body. The argument of `new D` is cast too, as D declares no
  // constructor that could type it.
  const char* body =
      "interface O { n: number }\nfunction f(o: O) {}\nclass C { constructor(o: O) {} }\n"
      "interface P { n: number }\nfunction g(p: P) {}\ng({n: 1});\nf({n: 2});\nclass D {}\nnew D({n: 3});";
  // Reads the tables after the namespace has ended: f and C belong to the module and type their
  // arguments again, while g was declared in the namespace, so the argument of `g({n: 6})` is
  // cast.
  const char* after = "f({n: 4});\nnew C({n: 5});\ng({n: 6});";
  pass_test::expect_pass(body,
                         "interface O {\n    n: number;\n}\nfunction f(o: O) {}\nclass C {\n    constructor(o: O){}\n}\n"
                         "module A.B {\n    interface P {\n        n: number;\n    }\n    function g(p: P) {}\n"
                         "    g({\n        n: 1\n    });\n    f(new ZEKJSONObject({\n        n: 2\n    }));\n"
                         "    class D {\n    }\n    new D(new ZEKJSONObject({\n        n: 3\n    }));\n}\n"
                         "f({\n    n: 4\n});\nnew C({\n    n: 5\n});\ng(new ZEKJSONObject({\n    n: 6\n}));\n",
                         pass_test::Pass([&](ast::Module& m) {
                           // The 3 is the number of leading items that stay outside, and it must
                           // match the declarations at the start of `body`. With another number, f
                           // or C would land in the namespace and the wanted text would no longer
                           // fit.
                           pass_test::wrap_in_namespace(m, 3);
                           // Parsed on its own and added after the wrapping, because the wrapping
                           // takes in all items from the fourth on. As part of `body` these calls
                           // would end up inside the namespace.
                           ast::Module tail = pass_test::parse_module(after, kArkTsRoad);
                           // The items are moved out of `tail`, which is not read again.
                           for (ast::ModuleItem& item : tail.body) m.body.push_back(std::move(item));
                           // Both passes wait until the module is whole, so that one walk goes
                           // into the namespace and out of it again. That passage is what the test
                           // is about.
                           insert_json_object_casts(m.body);
                           construct_json_objects(m.body);
                         }),
                         kArkTsRoad);
}

// The printed text shows no positions, so this test reads them from the tree. Its two declarations
// take the two ways to a construction: the first has its cast in the source, the second gets one
// from the inserting pass.
TEST(JsonObjectTyping, PositionsOfConstructions) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("let a = {x: 1} as ZEKJSONObject;\nlet b = {y: 2};", kArkTsRoad);
    insert_json_object_casts(m.body);
    construct_json_objects(m.body);
    // Reaches the initializer of the i-th declaration, which must be a variable declaration with a
    // value, as both are here. It returns a reference into `m`, read while the module is alive and
    // after both passes have finished changing it. The checks then read it as a `new` expression,
    // which holds once the second pass has replaced the casts.
    auto init = [&](size_t i) -> const ast::Expr& {
      return **m.body[i].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].init;
    };
    // A cast written in the source gives its place to the construction; a made one has none.
    EXPECT_NE(init(0).as<ast::NewExpr>().span.lo.value, 0u);
    EXPECT_EQ(init(1).as<ast::NewExpr>().span.lo.value, 0u);
  });
}

}  // namespace
}  // namespace zek::arkts
