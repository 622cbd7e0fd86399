/*
 * Runs one pass over a source text and compares the printed module with the wanted text. The
 * source is parsed, handed to the pass and printed as TypeScript or Kotlin, and expect_table takes
 * either printer and reports each mismatch without stopping at the first. road_index works on a
 * module the caller has already parsed.
 */
#include "swift_pass_support.h"

#include <gtest/gtest.h>

#include "driver/targets/swift/swift_passes.h"
#include "pass_test_support.h"
#include "tests/support/pass_harness.h"

namespace zek::swift_pass_test {

namespace {

std::string after(std::string_view src, const Pass& pass, bool kotlin) {
  // Declared before the module, so it is still alive while the module is parsed, changed, printed
  // and destroyed.
  pass_test::HygieneHolder hygiene;
  ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
  pass(m);
  return kotlin ? pass_test::print_kotlin(m) : pass_test::print(m, false);
}

}  // namespace

std::string ts_after(std::string_view src, const Pass& pass) { return after(src, pass, false); }

std::string kotlin_after(std::string_view src, const Pass& pass) { return after(src, pass, true); }

swift::DeclIndex road_index(ast::Module& m) {
  swift::DeclIndex index;
  // A failing chain marks the test as failed but does not end it; the index is returned as it
  // stands.
  if (auto r = driver::build_swift_prepare_chain(index).run(m); !r) ADD_FAILURE() << r.error().render();
  return index;
}

void expect_table(std::initializer_list<Case> cases, const Pass& pass) { expect_table(cases, pass, ts_after); }

void expect_table(std::initializer_list<Case> cases, const Pass& pass,
                  std::string (*printer)(std::string_view, const Pass&)) {
  for (const Case& c : cases) {
    std::string got = printer(c.src, pass);
    if (got == c.want) continue;
    ADD_FAILURE() << c.src << "\n want: " << c.want << "\n got:  " << got << "\n as literal: \""
                  << pass_test::c_literal(got) << "\"";
  }
}

}  // namespace zek::swift_pass_test
