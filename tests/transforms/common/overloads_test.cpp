/*
 * Checks how overload signatures become functions that forward to their implementation, and how
 * optional parameters gain a null default. lower_overload_signatures takes the target language and
 * edits the body in place: each signature receives a body that calls the implementation with cast
 * and filled-in arguments, or the call returns a refusal holding a message and a source span. Most
 * results are compared as printed text; markers and constructor details are read from the tree,
 * because the printed text does not show them. default_optional_params is tested separately at the
 * end.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/diagnostics.h"
#include "pass_test_support.h"
#include "transforms/common/overloads.h"
#include "visit/visitors.h"

namespace zek::transforms {
namespace transforms_common_overloads_test {

using namespace zek::pass_test;
using ast::TargetLanguage;

// In the Defaults test want may also be a placeholder word that selects one of the constants above
// that test.
struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// How many functions carry the marker (the printers leave it out).
struct MarkerCounter : visit::Visit {
  int marked = 0;
  // Counts a function once per matching decorator, then goes on into its children, so marked
  // functions nested in others are found as well.
  void visit_function(const ast::Function& f) override {
    for (const auto& d : f.decorators) {
      // Only a bare identifier can match; for a decorator written as a call, get_if yields null
      // and it is passed over.
      const auto* id = d.expr->get_if<ast::Ident>();
      if (id && id->sym.str() == kOverloadMarker) ++marked;
    }
    // Without this call the walk would stop at the outermost function.
    visit::visit_children_with(f, *this);
  }
};

// One counter serves all items, so the result is the total for the module.
int markers(const ast::Module& m) {
  MarkerCounter c;
  for (const auto& item : m.body) visit::visit_with(item, c);
  return c.marked;
}

TEST(LowerOverloadSignatures, Kotlin) {
  HygieneHolder h;
  // Arguments are cast to the implementation's parameter types and results to the signature's
  // return type. For `f(a: string): string` over `f(a: any, b: number = 1): any` this gives `f(a
  // as any, 1) as string`. A missing parameter takes its default, or null without one, and a
  // trailing pattern gets no argument. No cast is written where the implementation's parameter is
  // untyped or names its own type parameter T, which means nothing inside the signature. Equal
  // `string` results stay uncast, yet equal `string[]` results are cast; two `Array` references
  // count as the same whatever their arguments.
  const Case cases[] = {
      {"module function", "function f(a: string): string; function f(a: number): number; function f(a: any, b: number = 1): any { return a; }",
       "function f(a: string): string { return f(a as any, 1) as string; } function f(a: number): number { return f(a as any, 1) as number; }"
       " function f(a: any, b: number = 1): any { return a; }"},
      {"equal return types", "function f(a: string): string[]; function f(a: any): string[] { return []; }",
       "function f(a: string): string[] { return f(a as any) as string[]; } function f(a: any): string[] { return []; }"},
      {"same reference ignores arguments", "function f(a: string): Array<string>; function f(a: any): Array<number> { return []; }",
       "function f(a: string): Array<string> { return f(a as any); } function f(a: any): Array<number> { return []; }"},
      {"void signature", "function f(a: string): void; function f(a: any): number { return 1; }",
       "function f(a: string): void { f(a as any); } function f(a: any): number { return 1; }"},
      {"missing parameters, rest and untyped", "function f(a); function f(a, b?: number, ...c: string[]) {}",
       "function f(a) { return f(a, null, null); } function f(a, b?: number, ...c: string[]) {}"},
      {"rest passed on", "function f(...c: string[]); function f(...c: string[]) {}",
       "function f(...c: string[]) { return f(...c as string[]); } function f(...c: string[]) {}"},
      {"destructured parameter gets nothing", "function f(a: number); function f(a: number, {b}: O) {}",
       "function f(a: number) { return f(a as number); } function f(a: number, {b}: O) {}"},
      {"own type parameters uncast", "function f(a: string); function f<T>(a: T, b: U) {}",
       "function f(a: string) { return f(a, null); } function f<T>(a: T, b: U) {}"},
      {"Overload decorator drops the group", "class C { m(a: string); @Overload() m(a: any) {} n(a); @Overload n(a) {} }",
       "class C { m(a: string); @Overload() m(a: any) {} n(a); @Overload n(a) {} }"},
      {"unfinished group stays", "function f(a: string); function f(a: number);", "function f(a: string); function f(a: number);"},
      {"declare signatures", "declare function f(a: string): void; declare function f(a: number): void;",
       "declare function f(a: string): void; declare function f(a: number): void;"},
      {"exported", "export function f(a: string): string; export function f(a: any): any { return a; }",
       "export function f(a: string): string { return f(a as any) as string; } export function f(a: any): any { return a; }"},
      {"methods", "class C { m(a: string): void; static m(a: number): string; m(a: any): string { return ''; } }",
       "class C { @ZEKOverloadDecl m(a: string): void { this.m(a as any); } @ZEKOverloadDecl static m(a: number): string { return this.m(a as any); }"
       " m(a: any): string { return ''; } }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_overload_signatures(TargetLanguage::Kotlin, m.body);
    // Sends want through the same parser and printer, so its one-line layout does not matter, only
    // its syntax.
    expect_printed(m, print(parse(c.want), false), c.name);
  }
}

// Four functions go in: two signatures of f, its implementation and g. A count of 3 would mean
// that a function with a real body of its own had been marked.
TEST(LowerOverloadSignatures, Markers) {
  HygieneHolder h;
  auto m = parse("function f(a: string); function f(a: number); function f(a: any) {} function g(): void {}");
  lower_overload_signatures(TargetLanguage::Kotlin, m.body);
  EXPECT_EQ(markers(m), 2);
}

TEST(LowerOverloadSignatures, Constructors) {
  HygieneHolder h;
  // Parsed twice below, since lowering for one language would leave no signature for the other.
  // The parameter `a: T` uses the class's type parameter, and `a` is forwarded without a cast.
  const char* src = "class C<T> { constructor(a: string); constructor(a: T, b: number = 2) {} }";
  auto k = parse(src);
  lower_overload_signatures(TargetLanguage::Kotlin, k.body);
  // Relies on the class being the first item and on the lowered signature keeping its place as the
  // first member.
  const auto& ctor = k.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_->body[0].as<ast::Constructor>();
  // Must be an ASSERT, as the next lines dereference the optional.
  ASSERT_TRUE(ctor.super_expr.has_value());
  // Kotlin delegates through super_expr with `this` as callee; the two arguments are `a` and the
  // default 2 of b.
  EXPECT_EQ(ctor.super_expr->args.size(), 2u);
  EXPECT_TRUE(ctor.super_expr->callee.as<ast::Box<ast::Expr>>()->is<ast::ThisExpr>());
  EXPECT_EQ(markers(k), 0);

  auto s = parse(src);
  // Swift puts the delegation into the constructor's body as `self.init(a, 2)` instead, so
  // super_expr has to stay empty.
  lower_overload_signatures(TargetLanguage::Swift, s.body);
  expect_printed(s, "class C<T> {\n    constructor(a: string){\n        self.init(a, 2);\n    }\n"
                    "    constructor(a: T, b: number = 2){}\n}\n", "swift constructor");
  const auto& sig = s.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::ClassDecl>().class_->body[0].as<ast::Constructor>();
  // The printed text still says `constructor`, so the changed key can only be checked here on the
  // tree.
  EXPECT_EQ(sig.key.as<ast::Ident>().sym.str(), "constructor__overload__");
  EXPECT_FALSE(sig.super_expr.has_value());
}

// A group the signatures cannot forward as written fails the compile at its place: the
// message, and the source text the place spans.
TEST(LowerOverloadSignatures, Refusals) {
  HygieneHolder h;
  // Names f even where the place is g: the message speaks of the group left open, the span of what
  // interrupted it.
  const std::string open = "the overload signatures of `f` are not followed at once by its implementation";
  const std::string pattern = "a destructuring parameter of an overloaded function cannot be forwarded; name the parameter";
  struct Refusal {
    const char* name;
    const char* src;
    std::string message;
    // The exact source text the refusal must point at, which may be less than the whole item: just
    // the name `g` for a function, but all of `let x = 1;`.
    const char* at;
  };
  // A pattern in a signature is refused wherever it stands, while one in the implementation is
  // refused only before a named parameter; the Kotlin table accepts `f(a: number, {b}: O)`, where
  // nothing follows it.
  const Refusal cases[] = {
      {"signature of another name", "function f(a); function g(b);", open, "g"},
      {"implementation of another name", "function f(a); function g(b) {}", open, "g"},
      {"statement inside a group", "function f(a); let x = 1; function f(a) {}", open, "let x = 1;"},
      {"member inside a group", "class C { f(a); p = 1; f(a) {} }", open, "p = 1;"},
      {"parameter property in the implementation", "class C { constructor(a); constructor(private a) {} }",
       "a parameter property in the implementation of an overloaded constructor cannot be forwarded; declare the "
       "property in the class",
       "private a"},
      {"parameter property in a signature", "class C { constructor(private a); constructor(a) {} }",
       "a parameter property is only allowed in a constructor's implementation, not in its overload signature",
       "private a"},
      {"pattern in a signature", "function f({a}); function f(a) {}", pattern, "{a}"},
      {"rest of a pattern in a signature", "function f(...[a]); function f(...a) {}", pattern, "...[a]"},
      {"pattern in a method signature", "class C { m([a]); m(a) {} }", pattern, "[a]"},
      {"pattern in a constructor signature", "class C { constructor({a}); constructor(a) {} }", pattern, "{a}"},
      // The implementation's parameters are passed in order: a named one after one without a
      // name would take the arguments of the one before it.
      {"pattern before a name in the implementation", "function f(a, b); function f(a, {x}, b) {}", pattern, "{x}"},
      {"defaulted pattern before a name in the implementation", "function f(a); function f([a] = [], b) {}", pattern,
       "[a] = []"},
      {"constructor pattern before a name", "class C { constructor(a); constructor({x}, b) {} }", pattern, "{x}"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    auto refusal = lower_overload_signatures(TargetLanguage::Kotlin, m.body);
    // Stops the test here if the pass accepted the source, since refusal is dereferenced next.
    ASSERT_TRUE(refusal.has_value()) << c.name;
    EXPECT_EQ(refusal->first_message(), c.message) << c.name;
    const auto span = refusal->span.primary_span();
    ASSERT_TRUE(span.has_value()) << c.name;
    const SourceSpan at = *span;
    // Span positions start at 1 and hi is exclusive. In `function f(a); function g(b);` the name g
    // has index 24, so lo is 25, hi is 26 and substr(24, 1) gives `g`. This needs every parse to
    // count its source from 1 again.
    EXPECT_EQ(std::string(c.src).substr(at.lo.value - 1, at.hi.value - at.lo.value), c.at) << c.name;
  }
}

// The parser takes no default after "?": the expected text is the printed one.
const char* const kDefaulted =
    "function f(a?: number = null) {}\nclass C {\n    m(b?: string = null) {}\n    constructor(c? = null){}\n}\n";

// The method's `b?` has no default while the nested `c?` has one, and the printer writes no
// `override`.
const char* const kOverride =
    "class D extends C {\n    m(b?: string) {\n        function k(c?: number = null) {}\n    }\n}\n";

TEST(OptionalParamDefaulter, Defaults) {
  HygieneHolder h;
  // PRINTED and OVERRIDE stand for results that cannot be parsed back, as they hold a default
  // after `?`. Function expressions and arrows keep their parameters unchanged.
  const Case cases[] = {
      {"function and method", "function f(a?: number) {} class C { m(b?: string) {} constructor(c?) {} }",
       "PRINTED"},
      {"function in a declaration", "const g = function (a?: number) {};", "const g = function (a?: number) {};"},
      {"arrow parameters stay", "const h = (a?: number) => a;", "const h = (a?: number) => a;"},
      {"required stay", "function f(a: number, b = 1) {}", "function f(a: number, b = 1) {}"},
      // An override takes the defaults of what it overrides; a function inside it is its own.
      {"an override's parameters stay", "class D extends C { override m(b?: string) { function k(c?: number) {} } }",
       "OVERRIDE"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    default_optional_params(m.body);
    // A std::string makes the comparisons below compare text; on the raw pointers they would
    // compare addresses.
    const std::string want = c.want;
    expect_printed(m, want == "PRINTED" ? kDefaulted : want == "OVERRIDE" ? kOverride : print(parse(c.want), false), c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
