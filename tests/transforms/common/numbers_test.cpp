/*
 * Runs lower_numbers over small modules and compares the result with the expected text, once with
 * its boolean argument off and once with it on. In both modes numeric initializers gain type
 * annotations and a numeric left operand of a division is cast. Only with the switch on are number
 * literals wrapped in ZEKNumber objects and direct Number calls and constructions renamed.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/numbers.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// `name` labels a failing row; `src` and `want` are module texts before and after the lowering.
struct Case {
  const char* name;
  const char* src;
  const char* want;
};

// An annotation needs a wholly numeric initializer: -1 + 2 * 3 gets number and [1, 2] gets
// number[], while [] and [1, x] stay bare. Existing annotations are kept as written.
TEST(NumberLowering, SwitchOff) {
  HygieneHolder h;
  const Case cases[] = {
      {"annotations", "let a = 3; let b = [1, 2]; let c = []; let d = [1, x]; let e = -1 + 2 * 3;",
       "let a: number = 3; let b: number[] = [1, 2]; let c = []; let d = [1, x]; let e: number = -1 + 2 * 3;"},
      {"typed stays", "let e: number[] = [1, 2]; let s: string = 'a';", "let e: number[] = [1, 2]; let s: string = 'a';"},
      {"destructuring gets none", "const { g } = { g: 1 };", "const { g } = { g: 1 };"},
      // Only a numeric left operand is cast; the right one never is.
      {"division", "(1 + 2) / 3; 6 / (1 + 2); x / 2; 1 / 2;",
       "((1 + 2) as number) / 3; (6 as number) / (1 + 2); x / 2; (1 as number) / 2;"},
      {"Number stays without the switch", "Number('1'); new Number(1);", "Number('1'); new Number(1);"},
      {"class properties", "class C { count = 0; list = [1]; name = 'n'; typed: number = 1; }",
       "class C { count: number = 0; list: number[] = [1]; name = 'n'; typed: number = 1; }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_numbers(m.body, false);
    expect_module(m, c.want, c.name);
  }
}

// For a typed declaration the annotation decides: number and Number wrap the literal, string and
// Foo leave it. An array under a written number[] is wrapped in a class property but not in a let.
// In 1 / 2 the quotient is wrapped once, as new ZEKNumber((1 as number) / 2), and its operands are
// not. Number.parseInt keeps its receiver, since only Number itself being called or constructed is
// renamed.
TEST(NumberLowering, NumberObjects) {
  HygieneHolder h;
  const Case cases[] = {
      {"declarations", "let a = 3; let b = [1, 2]; let e: number[] = [1, 2];",
       "let a: number = new ZEKNumber(3); let b: number[] = [new ZEKNumber(1), new ZEKNumber(2)]; let e: number[] = [1, 2];"},
      {"typed declarations", "let n: number = 1; let g: Number = 2; let s: string = 3; let t: Foo = 4;",
       "let n: number = new ZEKNumber(1); let g: Number = new ZEKNumber(2); let s: string = 3; let t: Foo = 4;"},
      {"Number calls", "Number('1'); new Number(1); Number.parseInt(s);", "ZEKNumber('1'); new ZEKNumber(1); Number.parseInt(s);"},
      {"object literal properties", "const { g } = { g: 1, h: [2], k: 1 / 2, s: 'x' };",
       "const { g } = { g: new ZEKNumber(1), h: [new ZEKNumber(2)], k: new ZEKNumber((1 as number) / 2), s: 'x' };"},
      {"class properties", "class C { count = 0; list = [1]; n: number = 2; m: Number = 3; arr: number[] = [4]; s: string = 'x'; }",
       "class C { count: number = new ZEKNumber(0); list: number[] = [new ZEKNumber(1)]; n: number = new ZEKNumber(2);"
       " m: Number = new ZEKNumber(3); arr: number[] = [new ZEKNumber(4)]; s: string = 'x'; }"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_numbers(m.body, true);
    expect_module(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
