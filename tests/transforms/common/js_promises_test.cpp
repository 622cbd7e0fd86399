/*
 * Runs derive_promise_return_types on small sources and compares the printed module, types
 * included, with the expected text. The rows settle which functions gain a return type: declared
 * functions and non-private methods that have none yet and return an object literal at the top
 * level of their body. The type is the name the literal is cast to, or else the name passed in,
 * and async functions get it wrapped in Promise when the switch is on. The pass edits the module
 * in place, so each row parses its source anew.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/js_promises.h"

namespace zek::transforms {
namespace transforms_common_js_promises_test {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  // A row whose want equals its src asserts that the pass leaves the code alone.
  const char* want;
};

TEST(JsPromiseTransform, ReturnTypesFromObjectLiterals) {
  HygieneHolder h;
  // In the row with several returns, `return 3` comes last but is no object literal, so the cast
  // to B before it decides, not the earlier one to A. A cast counts only when a literal is cast to
  // a plain name: Map<string, number>, ns.T and `x as T` each give nothing.
  const Case cases[] = {
      {"plain literal", "function f() { return { a: 1 }; }", "function f(): JSONObject { return { a: 1 }; }"},
      {"cast literal names its type", "function f() { return { a: 1 } as Point; }",
       "function f(): Point { return { a: 1 } as Point; }"},
      {"async gets a promise", "async function f() { return { a: 1 }; }",
       "async function f(): Promise<JSONObject> { return { a: 1 }; }"},
      {"async cast", "async function f() { return { a: 1 } as Point; }",
       "async function f(): Promise<Point> { return { a: 1 } as Point; }"},
      {"the last qualifying return decides",
       "function f(c) { if (c) return 1; return { a: 1 } as A; g(); return { b: 2 } as B; h(); return 3; }",
       "function f(c): B { if (c) return 1; return { a: 1 } as A; g(); return { b: 2 } as B; h(); return 3; }"},
      {"parenthesised literal", "function f() { return ({ a: 1 }); }", "function f(): JSONObject { return ({ a: 1 }); }"},
      {"declared return type stays", "function f(): X { return { a: 1 }; }", "function f(): X { return { a: 1 }; }"},
      {"nested returns do not count", "function f(c) { if (c) { return { a: 1 }; } }",
       "function f(c) { if (c) { return { a: 1 }; } }"},
      {"other values give nothing", "function f() { return g(); } function h() { return; }",
       "function f() { return g(); } function h() { return; }"},
      {"casts to other types give nothing",
       "function f() { return { a: 1 } as Map<string, number>; } function g() { return { a: 1 } as ns.T; } "
       "function k() { return x as T; }",
       "function f() { return { a: 1 } as Map<string, number>; } function g() { return { a: 1 } as ns.T; } "
       "function k() { return x as T; }"},
      {"class methods", "class A { m() { return { a: 1 }; } g() { return { a: 1 } as P; } async n() { return { b: 1 }; } }",
       "class A { m(): JSONObject { return { a: 1 }; } g(): P { return { a: 1 } as P; } "
       "async n(): Promise<JSONObject> { return { b: 1 }; } }"},
      {"private methods and function expressions stay",
       "class A { #p() { return { a: 1 }; } } const f = function () { return { a: 1 }; }; "
       "const g = () => { return { a: 1 }; };",
       "class A { #p() { return { a: 1 }; } } const f = function () { return { a: 1 }; }; "
       "const g = () => { return { a: 1 }; };"},
      {"declared functions nested in bodies", "function f() { function g() { return { a: 1 }; } }",
       "function f() { function g(): JSONObject { return { a: 1 }; } }"},
      {"exported functions", "export function f() { return { a: 1 }; }",
       "export function f(): JSONObject { return { a: 1 }; }"},
      {"bodiless declarations stay", "declare function f();", "declare function f();"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // Name and switch stay fixed in this test, so the rows differ by source alone; the next test
    // varies both.
    derive_promise_return_types(m.body, "JSONObject", true);
    // In these rows src and want differ by return types at most, so a comparison that dropped
    // types could not tell whether the pass did its work.
    expect_module_with_types(m, c.want, c.name);
  }
}

// Without the promise switch an async function gets the bare type; without a configured name
// a plain literal gives no type (an empty name would print as no type at all), a cast one still
// does.
TEST(JsPromiseTransform, SwitchAndMissingName) {
  HygieneHolder h;
  // The return is chosen before its type is looked up: where a cast literal is followed by a plain
  // one, the plain one decides, and the function gets no type instead of falling back to P.
  struct Row {
    const char* name;
    const char* type_name;
    bool promise;
    const char* src;
    const char* want;
  } rows[] = {
      {"no promise switch", "J", false, "async function f() { return { a: 1 }; }",
       "async function f(): J { return { a: 1 }; }"},
      {"no name, plain literal", "", true, "function f() { return { a: 1 }; }", "function f() { return { a: 1 }; }"},
      {"no name, the last return is plain", "", true, "function f(c) { return { a: 1 } as P; return { b: 1 }; }",
       "function f(c) { return { a: 1 } as P; return { b: 1 }; }"},
      {"no name, cast literal", "", true, "async function f() { return { a: 1 } as P; }",
       "async function f(): Promise<P> { return { a: 1 } as P; }"},
  };
  for (const auto& r : rows) {
    auto m = parse(r.src);
    derive_promise_return_types(m.body, r.type_name, r.promise);
    expect_module_with_types(m, r.want, r.name);
  }
  // The input takes both routes to a type, a method with a plain literal and a function with a
  // cast one, so the check covers the two together.
  expect_deterministic("class A { m() { return {}; } } function f() { return {} as T; }",
                       [](ast::Module& mod) { derive_promise_return_types(mod.body, "J", true); }, "determinism");
}

}  // namespace
}  // namespace zek::transforms
