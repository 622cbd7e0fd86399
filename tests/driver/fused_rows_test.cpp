// The rows of a chain that share walks leave the module the rows leave walking one after the
// other: each road's chain, fused and unfused, leaves the same tree (or refuses with the same
// error) on every module the chain tests and the benchmarks compile, under the option sets
// that open the optional rows. (A build configured with ZEK_CHAIN_UNFUSED=ON runs every other
// test unfused too.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "bench/kotlin_module.h"
#include "bench/small_mix.h"
#include "chain/census/census_chain.h"
#include "driver/targets/arkts/arkts_passes.h"
#include "driver/targets/common/module_prepare.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "driver/targets/swift/swift_passes.h"
#include "tests/support/fixture_text.h"
#include "tests/support/pass_harness.h"
#include "tests/support/kotlin_option_sets.h"
#include "tests/support/swift_option_sets.h"

namespace driver_fused_rows_test {

using namespace zek;
using namespace zek::driver;

// Where two module texts first differ, with the text around that place in each.
std::string first_difference(const std::string& fused, const std::string& apart) {
  size_t at = 0;
  while (at < fused.size() && at < apart.size() && fused[at] == apart[at]) ++at;
  const size_t from = at > 300 ? at - 300 : 0;
  return "at " + std::to_string(at) + "\n fused: ..." + fused.substr(from, 600) + "\n apart: ..." +
         apart.substr(from, 600);
}

std::vector<std::string> sources() {
  std::vector<std::string> out;
  for (const char* path : {"parser/typical_module.ts", "parser/valid_corpus.ts", "kotlin_source_map/classes.zek",
                           "kotlin_source_map/declarations.zek", "kotlin_source_map/control_flow.zek",
                           "loader/load/root/passes.zek", "../../examples/counter.zek", "chains/kotlin_keyed.zek",
                           "chains/kotlin_plain_loops.zek", "chains/kotlin_param_props.zek",
                           "chains/kotlin_async_parts.zek", "chains/kotlin_static_parts.zek",
                           "chains/kotlin_map_parts.zek", "chains/kotlin_array_parts.zek", "chains/swift_keyed.zek",
                           "chains/swift_classes.zek", "chains/swift_late_parts.zek",
                           "chains/swift_object_lits.zek", "chains/swift_bare_temporaries.zek", "chains/arkts_shared_walks.zek",
                           "chains/arkts_class_walks.zek", "chains/arkts_nested_walks.zek"}) {
    out.push_back(pass_test::fixture_text(path));
    EXPECT_FALSE(out.back().empty()) << path;
  }
  out.push_back(kotlin_module(20'000));
  const auto mix = small_mix_sources();
  out.push_back(mix[0]);
  out.push_back(mix[1]);
  return out;
}

// The module a chain leaves, as text; its error where it refused.
template <typename Chain>
std::string after(Chain& chain, ast::Module& m, bool fuse) {
  chain.fuse_rows(fuse);
  chain.check_after_each_pass(true);
  auto r = chain.run(m);
  return r ? ast::debug_text(m) : "error: " + r.error().render();
}

template <typename Run>
void expect_same(const std::string& source, const char* road, Run&& run) {
  std::string texts[2];
  for (bool fuse : {false, true}) pass_test::run_in_hygiene_scope([&] { texts[fuse] = run(fuse); });
  EXPECT_TRUE(texts[true] == texts[false]) << road << ", " << source.substr(0, 80) << "\n"
                                           << first_difference(texts[true], texts[false]);
}

TEST(FusedRows, EveryChainLeavesTheTreeItsRowsLeaveOneAfterTheOther) {
  for (const std::string& source : sources()) {
    for (const auto& set : pass_test::kotlin_option_sets()) {
      expect_same(source, "Kotlin", [&](bool fuse) {
        ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
        KotlinPassOptions c;
        set(c);
        CensusChain chain = build_kotlin_pass_chain(c, prepare_module_names(m, {}, true));
        chain.use_census(false);
        return after(chain, m, fuse);
      });
    }
    for (const auto& set : pass_test::swift_option_sets()) {
      expect_same(source, "Swift", [&](bool fuse) {
        ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
        swift::SwiftTransformOptions o;
        o.callback_class_name = "ZEKCallback";
        o.json_object_class_name = "ZEKJSONObject";
        set(o);
        swift::DeclIndex index;
        if (!build_swift_prepare_chain(index).run(m)) return std::string("the preparation failed");
        CensusChain chain = build_swift_pass_chain(swift::SwiftPassChain(std::move(o), std::move(index)));
        chain.use_census(false);
        return after(chain, m, fuse);
      });
    }
    expect_same(source, "ArkTS", [&](bool fuse) {
      ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
      arkts::ArkTsPassOptions o;
      o.unresolved_mark = HygieneMark::fresh();
      PassChain chain = build_arkts_pass_chain(arkts::ArkTsPassChain(o), {});
      return after(chain, m, fuse);
    });
  }
}

}  // namespace driver_fused_rows_test
