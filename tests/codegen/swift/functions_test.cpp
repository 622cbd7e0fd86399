// Closures, function signatures, capture lists with their guard lines, and patterns.
#include <gtest/gtest.h>

#include "swift_print_support.h"

namespace zek::swift_test {
namespace codegen_swift_functions_test {

using namespace zek::ast;

struct Case {
  const char* src;
  const char* want;
};

TEST(SwiftFunctions, Closures) {
  const Case cases[] = {
      {"x = function () {};", "x = { () -> Void in\n}\n"},
      {"x = async function (a, b): number { return 1; };", "x = { (a, b) async -> NSNumber in\n    return 1\n}\n"},
      {"x = () => {};", "x = { () -> Void in\n}\n"},
      {"x = async (a: number): Promise<T> => { f(); };", "x = { (_ a: NSNumber) async -> Promise<T> in\n    f()\n}\n"},
      // In an initializer the parameters take the function form; as an argument, the pattern's.
      // A closure whose body is an expression gives its value: Swift infers the result type.
      {"x = (a) => a;", "x = { (a) in\n    a\n}\n"},
      {"f((a) => a);", "f({ (a) in\n    a\n})\n"},
      {"let g = f((a, b) => a);", "var g = f({ (a, b) in\n    a\n})\n"},
      // The body's statements stand one level in from the code around the closure.
      {"function h() { f(() => { g(); }); }", "func h() {\n    f({ () -> Void in\n        g()\n    })\n}\n"},
      {"x = () => a\n  .b();", "x = { () in\n    a.b()\n}\n"},
      // Without a written result type, a body that returns a value leaves the type to Swift;
      // the returns of nested functions and closures are their own.
      {"x = (a) => { if (a) { return 1; } return 2; };",
       "x = { (a) in\n    if (a) {\n        return 1\n    }\n    return 2\n}\n"},
      {"x = function () { while (a) { try { return b; } catch { } } };",
       "x = { () in\n    while(a){\n        do {\n            return b\n        } catch {}\n    }\n}\n"},
      {"x = () => { const g = () => { return 1; }; function k() { return 2; } return; };",
       "x = { () -> Void in\n    var g = { () in\n        return 1\n    }\n    func k() {\n        return 2\n    }\n    return\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftFunctions, CaptureLists) {
  const Case cases[] = {
      {"x = () => { '[weak this]'; this.f(); };",
       "x = { [weak self] () -> Void in\n    guard let self = self else { return }\n    self.f()\n}\n"},
      {"x = () => { '[weak this]'; this?.f(); };", "x = { [weak self] () -> Void in\n    self?.f()\n}\n"},
      {"x = (): number => { '[weak this]'; return 1; };", "x = { [weak self] () -> NSNumber in\n    return 1\n}\n"},
      {"x = (): void => { '[weak this]'; f(); };",
       "x = { [weak self] () -> Void in\n    guard let self = self else { return }\n    f()\n}\n"},
      {"x = () => { '[weak this, unowned foo]'; foo?.x(); };",
       "x = { [weak self, unowned foo] () -> Void in\n    guard let self = self, let foo = foo else { return }\n    foo?.x()\n}\n"},
      {"x = () => { '[weak a, weak b]'; a?.x(); };", "x = { [weak a, weak b] () -> Void in\n    a?.x()\n}\n"},
      {"x = () => { '[weak q]'; f(); };", "x = { [weak q] () -> Void in\n    guard let q = q else { return }\n    f()\n}\n"},
      // A capture list that names nothing weak or unowned is printed, with no guard line.
      {"x = () => { '[weak , strong a]'; f(); };", "x = { [weak , strong a] () -> Void in\n    f()\n}\n"},
      {"x = () => { '[a]'; f(); };", "x = { () -> Void in\n    \"[a]\"\n    f()\n}\n"},
      // A body that returns a value gets no guard line, whose bare return would give none.
      {"x = () => { '[weak this]'; return this?.v; };", "x = { [weak self] () in\n    return self?.v\n}\n"},
      // Every marker is left out of the body; the first one is the capture list.
      {"x = () => { '[weak this]'; '[weak that]'; f(); };",
       "x = { [weak self] () -> Void in\n    guard let self = self else { return }\n    f()\n}\n"},
      {"x = function () { '[unowned this]'; f(); };",
       "x = { [unowned self] () -> Void in\n    guard let self = self else { return }\n    f()\n}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

TEST(SwiftFunctions, Signatures) {
  const Case cases[] = {
      {"function f(a?: T, b: T | undefined, ...rest: number[]) {}",
       "func f(_ a: T?, _ b: Any? | T, _ rest: [NSNumber]...) {}\n"},
      // A leading `this: T` types the receiver, no argument.
      {"function f(this: W, a: number) {}", "func f(_ a: NSNumber) {}\n"},
      {"function f(...rest) {}", "func f(_ rest) {}\n"},
      {"function h(@argumentLabel('lbl') a: number, @argumentLabel('b') b: number, @argumentLabel('') c: number) {}",
       "func h(lbl a: NSNumber, b: NSNumber, c: NSNumber) {}\n"},
      {"function k(@escaping cb: () => void, cb2: Escaping<() => void>, @escaping cb3: Escaping<() => void>) {}",
       "func k(_ cb: @escaping () -> Void, _ cb2: @escaping () -> Void, _ cb3: @escaping () -> Void) {}\n"},
      // An untyped parameter leaves the escaping mark to the next typed one.
      {"function k(@escaping a, b: () => void) {}", "func k(_ a: Any, _ b: () -> Void) {}\n"},
      {"function f(a: number = 1) {}", "func f(_ a: NSNumber = 1) {}\n"},
      {"function f(a?: T | null) {}", "func f(_ a: Any? | T?) {}\n"},
      {"function f(@throws a) {}", "func f(_ a: Any) {}\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
}

// A property's setter takes its parameter's type from the property: none is printed.
TEST(SwiftFunctions, PropertyAccessors) {
  const Printed p = print_module("class A { x: number; get g(): number { return 1; } set s(v: number) { f(v); } }", {},
                                 false, [](Module& m, CommentStore*) {
                                   auto& members = m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_->body;
                                   auto& prop = members[0].as<ClassProp>();
                                   prop.getter = members[1].as<ClassMethod>();
                                   prop.setter = members[2].as<ClassMethod>();
                                   members.resize(1);
                                 });
  EXPECT_EQ(p.text,
            "class A {\n    var x: NSNumber {\n        get {\n            return 1\n        }\n        set(v) {\n            f(v)\n        "
            "}\n    }\n}\n");
  // The same setter function printed as a method shows the type.
  EXPECT_EQ(swift("class A { set s(v: number) { f(v); } }"), "class A {\n    func set s(_ v: NSNumber) {\n        f(v)\n    }\n}\n");
}

TEST(SwiftPatterns, Patterns) {
  const Case cases[] = {
      {"x += 1; x <<= 2; x >>>= 3; x &&= y;", "x += 1\nx <<= 2\nx >>>= 3\nx &&= y\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(swift(c.src), c.want) << c.src;
  // Function types name no argument labels, except in the parameters of a method named init.
  EXPECT_EQ(swift("let f: (a: number, b: string) => void;"), "var f: (_ a: NSNumber, _ b: String) -> Void\n");
  EXPECT_EQ(swift("class A { init(f: (a: number) => void) {} }"), "class A {\n    init(f: (a: NSNumber) -> Void) {}\n}\n");
}

TEST(SwiftPatterns, DestructuringBindingsFailWithTheirPlace) {
  // Swift binds or assigns no elements or members by position or name in a declaration, a loop
  // head, a parameter, a catch clause or an assignment; the print stops at the pattern.
  constexpr const char* kArray = "error: an array destructuring pattern cannot be written as Swift; bind its elements one by one";
  constexpr const char* kObject = "error: an object destructuring pattern cannot be written as Swift; bind its members one by one";
  const struct {
    const char* src;
    const char* message;
    const char* at;
  } cases[] = {
      {"let [a, b]: number[] = xs;", kArray, "1:5"},
      {"let x = 1, [a] = xs;", kArray, "1:12"},
      {"for (const [k, v] of m) {}", kArray, "1:12"},
      {"for (let [k] in o) {}", kArray, "1:10"},
      {"for ([k, v] of m) {}", kArray, "1:6"},
      {"for ({ a } of xs) {}", kObject, "1:6"},
      {"function g({ a, b }: P) {}", kObject, "1:12"},
      {"function g(x = 1, [a] = d) {}", kArray, "1:19"},
      {"function g(...[a, b]) {}", kArray, "1:15"},
      {"class A { m({ a }: P) {} }", kObject, "1:13"},
      {"class A { constructor(x: number, [a]: T[]) {} }", kArray, "1:34"},
      {"x = ({ a }) => a;", kObject, "1:6"},
      {"let f = ([a]: T[]) => a;", kArray, "1:10"},
      {"x = function ([a]) {};", kArray, "1:15"},
      {"x = { set s({ a }) {} };", kObject, "1:13"},
      // A function exposed to Objective-C is a function like the others.
      {"function fooByJs(a: number, { x, y }: P) {}", kObject, "1:29"},
      {"function fooByJs(a: F = ([b]) => b) {}", kArray, "1:26"},
      {"function fooByJs() { function g({ a }) {} }", kObject, "1:33"},
      {"[a, , b] = xs;", kArray, "1:1"},
      {"({ a: x, b = 1 } = o);", kObject, "1:2"},
      {"({ 'k': x, ...rest } = o);", kObject, "1:2"},
      {"x = [a, b] = xs;", kArray, "1:5"},
      {"f(() => { [a] = xs; });", kArray, "1:11"},
      {"try {} catch ({ message }) {}", kObject, "1:15"},
      {"try {} catch ([a]: E[]) {} finally {}", kArray, "1:15"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(swift(c.src), std::string(c.message) + " (at input.ts:" + c.at + ")") << c.src;
}

}  // namespace
}  // namespace zek::swift_test
