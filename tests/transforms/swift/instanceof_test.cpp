// Type tests become the runtime's test with the type's metatype.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/instanceof.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

// The left operand moves into the call as written, with any parentheses, and `.self` goes after
// the whole right operand, so `ns.Foo` gives `ns.Foo.self`. Only the test itself is replaced: in
// `a && b instanceof C` the `&&` binds more loosely, so `a` stays outside the call.
TEST(SwiftInstanceofRewriter, Table) {
  expect_table(
      {
          {"x instanceof Foo;", "ZEKiOS.instanceof(x, Foo.self);\n"},
          {"x instanceof Array;", "ZEKiOS.instanceof(x, Array.self);\n"},
          {"x instanceof ns.Foo;", "ZEKiOS.instanceof(x, ns.Foo.self);\n"},
          {"!(x instanceof Foo);", "!(ZEKiOS.instanceof(x, Foo.self));\n"},
          {"a && b instanceof C;", "a && ZEKiOS.instanceof(b, C.self);\n"},
          // The inner test first: it becomes the outer call's first argument.
          {"(a instanceof B) instanceof C;", "ZEKiOS.instanceof((ZEKiOS.instanceof(a, B.self)), C.self);\n"},
          {"f((x) => x instanceof A, function (y = z instanceof B) {});",
           "f((x)=>ZEKiOS.instanceof(x, A.self), function(y = ZEKiOS.instanceof(z, B.self)) {});\n"},
          {"class K { p = v instanceof A; m() { return `${w instanceof B}`; } }",
           "class K {\n    p = ZEKiOS.instanceof(v, A.self);\n    m() {\n        return `${ZEKiOS.instanceof(w, B.self)}`;\n    }\n}\n"},
          // Decorators are reached.
          {"@d(x instanceof A) class K { @e(y instanceof B) m() {} }",
           "@d(ZEKiOS.instanceof(x, A.self))\nclass K {\n    @e(ZEKiOS.instanceof(y, B.self))\n    m() {}\n}\n"},
          // Other operators stay.
          {"'k' in o; a < b;", "'k' in o;\na < b;\n"},
      },
      walk<swift::SwiftInstanceofRewriter>());
}

// A class of the module named as a value is its metatype; where the name is not a value, or
// may name something else, it stays.
TEST(SwiftInstanceofRewriter, ClassesAsValues) {
  // Output is compared as Swift text with this one pass in the list, so forms such as `func`,
  // `nil` and `ZEKJSONObject` in the expected strings come from the printer. What the pass adds is
  // `.self` and the `ZEKiOS.instanceof` call.
  const pass_test::Road swift{.loose = true, .printer = pass_test::Printer::Swift, .want = pass_test::Want::Text};
  const pass_test::Row rows[] = {
      {"returned, assigned, passed, in literals",
       "class A {}\nfunction f() { return A; }\nconst c = A;\ng(A, [A], { A, k: A }, x ? A : null);",
       "class A {\n}\nfunc f() {\n    return A.self\n}\nvar c = A.self\n"
       "g(A.self, [\n    A.self\n], ZEKJSONObject([\n    \"A\": A.self,\n    \"k\": A.self\n]), x ? A.self : nil)\n"},
      {"an exported class and one nested in a function",
       "export class A {}\nfunction f() { class B {} h(B); }\nh(A);",
       "class A {\n}\nfunc f() {\n    class B {\n    }\n    h(B.self)\n}\nh(A.self)\n"},
      {"not a value: new, members, calls, bases, tests, typeof, types",
       "class A { static n = 1; }\nclass B extends A implements A {}\n"
       "const a: A = new A(); A.n; A['n']; A(); x instanceof A; typeof A; let t: typeof A;\n@d(A, { A }) class E {}",
       "class A {\n    static var n = 1\n}\nclass B : A, A {\n}\n"
       "var a: A = A()\nA.n\nA[\"n\"]\nA()\nZEKiOS.instanceof(x, A.self)\nZEKiOS.typeof(A)\nvar t: typeof A\n"
       "@d(A, ZEKJSONObject([\n    A\n]))\nclass E {\n}\n"},
      {"a name bound otherwise, or not declared as a class, stays",
       "class A {}\nclass B {}\nfunction f(A: number) { return A; }\nimport { C } from './c';\nconst B = 1;\ng(A, B, C, D);",
       "class A {\n}\nclass B {\n}\nfunc f(_ A: NSNumber) {\n    return A\n}\nimport ./c\nvar B = 1\ng(A, B, C, D)\n"},
      // Whether a module needs the walk at all is read first: these need it for one name read
      // in one place, or for type tests alone.
      {"a class read only as a shorthand property, before its declaration",
       "const o = { A };\nclass A {}",
       "var o = ZEKJSONObject([\n    \"A\": A.self\n])\nclass A {\n}\n"},
      {"a class read only as a default value",
       "function g(k = B) {}\nclass B {}",
       "func g(_ k = B.self) {}\nclass B {\n}\n"},
      {"a class of a nested declaration read at the top",
       "h(B);\nfunction f() { class B {} }",
       "h(B.self)\nfunc f() {\n    class B {\n    }\n}\n"},
      {"type tests beside classes that no value reads",
       "class A {}\nclass B {}\nif (x instanceof A) { new B(); }",
       "class A {\n}\nclass B {\n}\nif (ZEKiOS.instanceof(x, A.self)) {\n    B()\n}\n"},
      {"a class read as a value beside reads of it that are none",
       "class A { static n = 1; }\nnew A(A); A.n; A(A); f(A);",
       "class A {\n    static var n = 1\n}\nA(A.self)\nA.n\nA(A.self)\nf(A.self)\n"},
      {"classes that no value reads, and no type test",
       "class A { m() { return A.n; } }\nconst a = new A();\nlet t: A;",
       "class A {\n    func m() {\n        return A.n\n    }\n}\nvar a = A()\nvar t: A\n"},
  };
  // Class names count for the module as a whole, not by scope. `h(B)` at the top gets `B.self`
  // although B is declared inside a function, and a parameter named A in one function is enough to
  // keep A unmarked in the call `g(A, B, C, D)` outside it. The names must also be known before
  // the first use is reached, since `const o = { A }` may stand above the class. In `new A(A)` the
  // callee stays and only the argument changes.
  pass_test::expect_rows(rows, {pass_test::walk<swift::SwiftInstanceofRewriter>()}, swift);
}

// Later messages about the call can only point into the source if the call takes over the span of
// the test it replaces.
TEST(SwiftInstanceofRewriter, CallKeepsTheTestsPosition) {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse("x instanceof Foo;");
  // Taken by value while the binary expression still exists; the walk puts a call in its place.
  const SourceSpan test_span = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<BinExpr>().span;
  swift::SwiftInstanceofRewriter pass;
  visit::visit_mut_with(m.body, pass);
  // The same path as before the walk now has to lead to a call expression, so it is followed anew
  // from the module body.
  const auto& call = m.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>();
  EXPECT_EQ(call.span, test_span);
  // Rules out that the two spans above are equal merely because both are empty.
  EXPECT_FALSE(call.span.is_dummy());
  // What the pass builds has no position.
  EXPECT_EQ(call.callee.as<Box<Expr>>()->as<MemberExpr>().span, SourceSpan());
}

}  // namespace
}  // namespace zek::swift_pass_test
