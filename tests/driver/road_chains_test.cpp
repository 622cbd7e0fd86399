// The ArkTS and C++ chains end with the dead-code elimination (the C++ one only when asked to
// optimize): what no code reads is gone from the module the chain leaves, what is read stays.
#include <gtest/gtest.h>

#include <string>

#include "driver/targets/arkts/arkts_passes.h"
#include "driver/targets/cpp/cpp_road.h"
#include "tests/support/pass_harness.h"

namespace zek::driver {
namespace driver_road_chains_test {

struct ChainCase {
  const char* what;
  const char* src;
  bool optimize;
  const char* want;  // the module after the chain, as TypeScript source
};

TEST(CppChainTail, DeadCodeGoesOnlyWhenOptimizing) {
  const ChainCase cases[] = {
      {"kept as written", "function unused() {}\nconst kept = 1;\nuse(kept);", false,
       "function unused() {}\nconst kept = 1;\nuse(kept);"},
      {"the unused function goes", "function unused() {}\nconst kept = 1;\nuse(kept);", true,
       "const kept = 1;\nuse(kept);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pass_test::expect_pass(c.src, c.want, [&](ast::Module& m) { ASSERT_TRUE(run_cpp_passes(m, c.optimize)); },
                           pass_test::Road{.loose = true});
  }
}

TEST(ArkTsChainTail, DeadCodeGoes) {
  const pass_test::Row rows[] = {
      {"the unused function goes, the used one stays",
       "function unused() {}\nfunction used() { return 1; }\nexport const x = used();",
       "function used() { return 1; }\nexport const x = used();"},
  };
  pass_test::expect_rows(rows,
                         {[](ast::Module& m) {
                           arkts::ArkTsPassOptions o;
                           o.unresolved_mark = HygieneMark::fresh();
                           ASSERT_TRUE(run_arkts_passes(m, o, {}));
                         }},
                         pass_test::Road{.loose = true});
}

}  // namespace driver_road_chains_test
}  // namespace zek::driver
