// The three passes that prepare loops, iOS guards and nullable unions for the native printers.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/for_in_of.h"
#include "transforms/common/ios_guards.h"
#include "transforms/common/null_unions.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

TEST(ForInOfLowering, Iterators) {
  HygieneHolder h;
  const Case cases[] = {
      {"for-in", "for (const x in o) f(x);", "for (x in resolveZEKKeyIterator(o)) f(x);"},
      {"for-of", "for (let x of xs) { f(x); }", "for (x in resolveZEKValueIterator(xs)) { f(x); }"},
      {"destructuring head stays", "for (const [k, v] of entries) {}",
       "for (const [k, v] in resolveZEKValueIterator(entries)) {}"},
      {"pattern head stays", "for (x of xs) {}", "for (x in resolveZEKValueIterator(xs)) {}"},
      {"await stays whole", "async function f() { for await (const x of xs) {} }",
       "async function f() { for await (const x of xs) {} }"},
      {"nested", "for (const a of as) for (const b of a) g(b);",
       "for (a in resolveZEKValueIterator(as)) for (b in resolveZEKValueIterator(a)) g(b);"},
      {"in a function expression", "const f = function () { for (var k in o) {} };",
       "const f = function () { for (k in resolveZEKKeyIterator(o)) {} };"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_for_in_of(m.body);
    expect_printed(m, print(parse(c.want), false), c.name);
  }
}

TEST(PlatformAvailabilityRewriter, RemovesIosGuards) {
  HygieneHolder h;
  const Case cases[] = {
      {"top level with else", "a(); if (ZEKiOS.available('15')) { b(); } else { c(); } d();", "a(); d();"},
      {"every member", "if (ZEKiOS.unavailable('x')) a(); if (ZEKiOS.macros('y')) b(); if (ZEKiOS.other('z')) c();",
       "if (ZEKiOS.other('z')) c();"},
      {"kept shapes",
       "if (ZEKiOS.available('a', 'b')) a(); if (ZEKiOS.available(s)) b(); if (ZEKiOS['available']('c')) c();"
       " if (ZEKAndroid.available('d')) d(); if (x.ZEKiOS.available('e')) e();",
       "if (ZEKiOS.available('a', 'b')) a(); if (ZEKiOS.available(s)) b(); if (ZEKiOS['available']('c')) c();"
       " if (ZEKAndroid.available('d')) d(); if (x.ZEKiOS.available('e')) e();"},
      {"nested lists", "function f() { { if (ZEKiOS.available('1')) g(); h(); } switch (x) { case 1: if (ZEKiOS.macros('m')) {} } }",
       "function f() { { h(); } switch (x) { case 1: } }"},
      {"exported function body", "export function f() { if (ZEKiOS.available('1')) g(); }", "export function f() {}"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    remove_ios_guards(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(UnionMemberTypeRewriter, NullUnions) {
  HygieneHolder h;
  const Case cases[] = {
      {"either order", "let a: string | null; let b: null | string;", "let a: string?;\nlet b: string?;\n"},
      {"longer unions and undefined stay", "let c: a | b | null; let d: string | undefined;",
       "let c: null | a | b;\nlet d: string | undefined;\n"},
      {"nested", "let f: (x: number | null) => Array<T | null>; let g: (number | null)[];",
       "let f: (x: number?) => Array<T?>;\nlet g: (number?)[];\n"},
      {"interface member", "interface I { m: string | null }", "interface I {\n    m: string?;\n}\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    rewrite_null_unions(m.body);
    expect_printed(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
