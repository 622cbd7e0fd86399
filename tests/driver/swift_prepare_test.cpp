// The Swift preparation's walk takes the census the chain starts from: the chain leaves the same
// module behind with the census off, counted by the chain itself, and taken by the preparation,
// and the census taken is checked against a fresh count of every item before each pass it
// steers. The preparation's walk lowers parameter properties on its way out of their class, so
// modules full of them are among the sources.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "ast/debug.h"
#include "bench/kotlin_module.h"
#include "chain/census/census_chain.h"
#include "driver/targets/swift/swift_options.h"
#include "driver/targets/swift/swift_passes.h"
#include "tests/support/fixture_text.h"
#include "tests/support/pass_harness.h"
#include "tests/support/swift_option_sets.h"

namespace driver_swift_prepare_test {

using namespace zek;
using namespace zek::driver;
using swift::SwiftTransformOptions;

// What the preparation rewrites and indexes, at the top and nested: parameter properties (of
// classes with and without a super class, declared in functions and as expressions), nullable
// unions, object-type and function-type aliases, exported aliases.
const char* const kPrepared = R"(
export class Base { constructor(public id: string | null, protected n: number) {} }
export class Child extends Base { constructor(readonly tag: string, id: string | null) { super(id, 1); } plain(): number { return 1; } }
type Shape = { w: number | null; h?: number };
type OnDone = (result: Shape | null) => void;
function make(cb: OnDone): Shape | null {
  class Local { constructor(private s: Shape | null) {} get(): Shape | null { return this.s; } }
  const K = class { constructor(public k: number | null) {} };
  type Inner = { i: boolean | null };
  return new Local(null).get();
}
let maybe: Array<string | null> | null = null;
export { make as build, maybe };
class Bare { x: number = 1; }
)";

TEST(SwiftPrepare, TheCensusItTakesIsTheChainsOwnCount) {
  const std::string sources[] = {
      kPrepared,
      kotlin_module(2'000),
      pass_test::fixture_text("../../examples/counter.zek"),
      pass_test::fixture_text("parser/typical_module.ts"),
      pass_test::fixture_text("parser/valid_corpus.ts"),
  };
  // The census off, counted by the chain, and taken by the preparation's walk.
  enum Census { kOff, kCounted, kGiven };
  for (const auto& source : sources) {
    ASSERT_FALSE(source.empty());
    for (const auto& set : pass_test::swift_option_sets()) {
      std::string texts[3];
      for (Census census : {kOff, kCounted, kGiven}) {
        pass_test::run_in_hygiene_scope([&] {
          ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
          // What the compile entry gives the chain for options that set nothing.
          SwiftTransformOptions o = swift_transform_options(records::SwiftOptions{});
          set(o);
          swift::DeclIndex index;
          ModuleCensus first;
          ASSERT_TRUE(build_swift_prepare_chain(index, census == kGiven ? &first : nullptr).run(m));
          CensusChain chain = build_swift_pass_chain(swift::SwiftPassChain(std::move(o), std::move(index)));
          chain.use_census(census != kOff);
          if (census == kGiven) {
            EXPECT_EQ(first.items.size(), m.body.size());
            EXPECT_FALSE(first.failed);
            chain.use_first_census(std::move(first));
          }
          chain.check_after_each_pass(true);
          auto r = chain.run(m);
          if (&source == &sources[0]) { EXPECT_TRUE(r) << r.error().render(); }
          texts[census] = r ? ast::debug_text(m) : r.error().render();
        });
      }
      EXPECT_EQ(texts[kOff], texts[kCounted]) << source.substr(0, 80);
      EXPECT_EQ(texts[kOff], texts[kGiven]) << source.substr(0, 80);
    }
  }
}

}  // namespace driver_swift_prepare_test
