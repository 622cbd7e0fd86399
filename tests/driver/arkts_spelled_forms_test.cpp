// The forms a module's text may spell, which leave rows of the ArkTS chain out where the text
// cannot: a form the module holds is never missed, however the text spells it, and the chain
// with the forms read from the text leaves the tree the chain with every row leaves, fused and
// unfused, on every module the chain tests and the benchmarks compile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/debug.h"
#include "bench/kotlin_module.h"
#include "bench/small_mix.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "tests/support/fixture_text.h"
#include "tests/support/pass_harness.h"
#include "transforms/arkts/pass_chain.h"

namespace zek::driver {
namespace driver_arkts_spelled_forms_test {

// Text in, the forms it may hold out: inner functions, class expressions, static blocks,
// optional parameters, `any` types.
struct Case {
  const char* label;
  const char* text;
  bool functions, classes, statics, optionals, anys;
};
const Case kCases[] = {
    {"declarations among the items only", "export function f() {}\nfunction g() {}\nexport class A {}\nclass B {}",
     false, false, false, false, false},
    {"a function expression", "export function f() {}\nconst g = function () {}", true, false, false, false, false},
    {"a declaration in a body", "export function f() { function g() {} }", true, false, false, false, false},
    {"a declaration in a method", "class A { m() { function g() {} } }", true, false, false, false, false},
    {"a default-exported function", "export default function () {}", true, false, false, false, false},
    {"a declaration in an object's method", "export const o = { m() { function g() {} } }", true, false, false, false,
     false},
    {"a class expression", "export class A {}\nconst B = class {}", false, true, false, false, false},
    {"a default-exported class", "export default class {}", false, true, false, false, false},
    {"a class in a body", "function f() { class A {} }", false, true, false, false, false},
    {"two static blocks", "class A { static { a() } static { b() } }", false, false, true, false, false},
    {"one static block", "class A { static { a() } static made = 0 }", false, false, false, false, false},
    {"static blocks after blanks and comments",
     "class A { static\t\v\f{ a() } static /* x */ { b() } }", false, false, true, false, false},
    {"static blocks after a line comment and a blank beyond ASCII",
     "class A { static // x\n { a() } static\u00a0{ b() } }", false, false, true, false, false},
    {"an optional parameter", "function f(x?: number) {}", false, false, false, true, false},
    {"an optional parameter spaced out", "function f(x ? : number) {}", false, false, false, true, false},
    {"an optional parameter before a comment", "const f = (x? /* c */ : number) => x", false, false, false,
     true, false},
    {"a conditional, a chain and a default", "a ? b : c; a?.b; a ?? b", false, false, false, false, false},
    {"an `any` type", "let a: any = 1", false, false, false, false, true},
    {"an `unknown` type", "let a: unknown = 1", false, false, false, false, true},
    {"a unicode escape may spell them all", "let \\u0061 = 1", true, true, true, true, true},
    {"the unit of the benchmarks' modules", nullptr, false, false, false, false, false},
};

TEST(ArkTsSpelledForms, TextThatMayHoldThem) {
  for (const Case& c : kCases) {
    const std::string text = c.text ? c.text : kotlin_module(2000);
    pass_test::run_in_hygiene_scope([&] {
      ast::Module m = pass_test::parse_module(text, pass_test::Road{.loose = true});
      const arkts::SpelledForms s = arkts::spelled_forms(text, m.body);
      EXPECT_EQ(s.inner_functions, c.functions) << c.label;
      EXPECT_EQ(s.class_exprs, c.classes) << c.label;
      EXPECT_EQ(s.static_blocks, c.statics) << c.label;
      EXPECT_EQ(s.optional_params, c.optionals) << c.label;
      EXPECT_EQ(s.any_types, c.anys) << c.label;
    });
  }
}

std::vector<std::string> sources() {
  std::vector<std::string> out;
  for (const char* path : {"parser/typical_module.ts", "parser/valid_corpus.ts", "kotlin_source_map/classes.zek",
                           "kotlin_source_map/declarations.zek", "kotlin_source_map/control_flow.zek",
                           "../../examples/counter.zek", "chains/arkts_shared_walks.zek",
                           "chains/arkts_class_walks.zek", "chains/arkts_nested_walks.zek"}) {
    out.push_back(pass_test::fixture_text(path));
    EXPECT_FALSE(out.back().empty()) << path;
  }
  for (const Case& c : kCases)
    if (c.text) out.push_back(c.text);
  out.push_back(kotlin_module(20'000));
  const auto mix = small_mix_sources();
  out.push_back(mix[0]);
  out.push_back(mix[1]);
  return out;
}

// The module the chain leaves, as text (its error where it refused), with the forms the text
// may spell or with every form.
std::string after(const std::string& source, bool read_text, bool fuse) {
  std::string out;
  pass_test::run_in_hygiene_scope([&] {
    ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
    arkts::ArkTsPassOptions o;
    o.unresolved_mark = HygieneMark::fresh();
    if (read_text) o.spelled = arkts::spelled_forms(source, m.body);
    PassChain chain = build_arkts_pass_chain(arkts::ArkTsPassChain(o), {});
    chain.fuse_rows(fuse);
    chain.check_after_each_pass(true);
    auto r = chain.run(m);
    out = r ? ast::debug_text(m) : "error: " + r.error().render();
  });
  return out;
}

TEST(ArkTsSpelledForms, RowsLeftOutChangeNothing) {
  for (const std::string& source : sources())
    for (bool fuse : {false, true})
      EXPECT_EQ(after(source, true, fuse), after(source, false, fuse)) << (fuse ? "fused: " : "apart: ")
                                                                      << source.substr(0, 80);
}

}  // namespace driver_arkts_spelled_forms_test
}  // namespace zek::driver
