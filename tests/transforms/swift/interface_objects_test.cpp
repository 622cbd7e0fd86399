// An object literal typed by an interface, made an object implementing it by the object-literal
// lowering, becomes a class declared before its item and constructed in place; a binding of a
// class expression declares the class. What cannot move to the top level is refused at its place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "tests/support/pass_harness.h"
#include "transforms/common/object_literals.h"
#include "transforms/swift/completion_handlers.h"
#include "transforms/swift/interface_objects.h"

namespace zek::swift_pass_test {
namespace {

// The object-literal lowering as the chain runs it (no object-type aliases), then the pass; its
// refusals, in order.
std::vector<Diagnostic> lower_and_declare(ast::Module& m) {
  transforms::ObjectLitLowering lower({}, swift::swift_make_class_instance);
  lower.collect_interfaces(m.body);
  lower.collect_signatures(m.body);
  visit::visit_mut_with(m.body, lower);
  return swift::declare_interface_objects(m, std::vector<char>(m.body.size(), 1));
}

TEST(SwiftInterfaceObjects, Table) {
  expect_table(
      {
          {"interface P { x: number; y?: string }\nfunction mk(x: number): P { return { x }; }",
           "interface P {\n    x: number;\n    y?: string;\n}\nclass PObject implements P {\n    x: number;\n"
           "    y: string?;\n    constructor(x: number){\n        this.x = x;\n    }\n}\n"
           "function mk(x: number): P {\n    return new PObject(x);\n}\n"},
          // The values stay where the literal stood, in its order; a closure the object keeps
          // escapes; a method keeps `this`, the object, and takes the signature's types.
          {"interface Q { n: number; cb: () => void; get(k: number): number }\n"
           "const q: Q = { n: f(), cb: () => g(), get(k) { return this.n + k; } };",
           "interface Q {\n    n: number;\n    cb: () => void;\n    get(k: number): number;\n}\nclass QObject implements Q {\n"
           "    n: number;\n    cb: () => void;\n    constructor(n: number, \n    @escaping\n    cb: () => void){\n        this.n = n;\n"
           "        this.cb = cb;\n    }\n    get(k: number): number {\n        return this.n + k;\n    }\n}\n"
           "const q: Q = new QObject(f(), ()=>g());\n"},
          // One class for literals of one shape, and a name the module has is not taken.
          {"interface P { x: number }\nclass PObject {}\nconst a: P = { x: 1 }; const b: P = { x: 2 };",
           "interface P {\n    x: number;\n}\nclass PObject {\n}\nclass PObject1 implements P {\n    x: number;\n"
           "    constructor(x: number){\n        this.x = x;\n    }\n}\nconst a: P = new PObject1(1);\n"
           "const b: P = new PObject1(2);\n"},
          // An array literal's type, moved by the lowering into a cast of it, is the property's.
          {"interface T { tags: string[] }\nconst t: T = { tags: [\"a\"] };",
           "interface T {\n    tags: string[];\n}\nclass TObject implements T {\n    tags: string[];\n"
           "    constructor(tags: string[]){\n        this.tags = tags;\n    }\n}\n"
           "const t: T = new TObject([\n    \"a\"\n] as string[]);\n"},
          {"const K = class { n = 1; };\nfunction f() { let L = class M { m() { return 1; } }; }",
           "class K {\n    n = 1;\n}\nfunction f() {\n    class L {\n        m() {\n            return 1;\n        }\n    }\n}\n"},
          // A class property's class expression is a nested class.
          {"class A { inner = class { v = 1; }; }", "class A {\n    inner = class {\n        v = 1;\n    };\n}\n"},
      },
      [](ast::Module& m) {
        for (const auto& e : lower_and_declare(m)) ADD_FAILURE() << e.first_message();
      });
}

TEST(SwiftInterfaceObjects, WhatCannotMoveToTheTopLevelIsRefused) {
  struct Refusal {
    const char* src;
    const char* message;
    const char* at;  // the source text the error's place starts with
  };
  const Refusal cases[] = {
      {"interface Q { get(): number }\nfunction make(k: number): Q { return { get() { return k; } }; }",
       "a method of an object typed by the interface `Q` that reads `k` of the code around it cannot be written as "
       "Swift: the object is a class declared at the file's top level",
       "k; }"},
      {"interface B<T> { v: T }\nfunction box<T>(v: T): B<T> { return { v }; }",
       "an object typed by the interface `B` whose property `v` has the type parameter `T` of the code around it "
       "cannot be written as Swift",
       "v }"},
      {"interface S extends Remote { b: number }\nconst s: S = { b: 1, c: g() };",
       "a property of an object typed by the interface `S` that the interface does not type cannot be written as "
       "Swift; give the property its type in the interface",
       "c: g()"},
      // A cast the source writes does not type a member the interface leaves untyped.
      {"interface S extends Remote { b: number }\nconst s: S = { b: 1, c: [1] as number[] };",
       "a property of an object typed by the interface `S` that the interface does not type cannot be written as "
       "Swift; give the property its type in the interface",
       "c: [1]"},
      {"function f() { return class { }; }", "a class expression used as a value cannot be written as Swift; declare the class",
       "class { }"},
  };
  for (const auto& c : cases) {
    pass_test::HygieneHolder hygiene;
    const std::string src = c.src;
    ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
    const auto errors = lower_and_declare(m);
    ASSERT_EQ(errors.size(), 1u) << c.src;
    EXPECT_EQ(errors[0].first_message(), c.message) << c.src;
    const auto span = errors[0].span.primary_span();
    ASSERT_TRUE(span) << c.src;
    EXPECT_TRUE(src.substr(span->lo.value - 1).starts_with(c.at)) << c.src << " at " << src.substr(span->lo.value - 1);
  }
}

}  // namespace
}  // namespace zek::swift_pass_test
