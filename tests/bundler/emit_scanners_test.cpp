// The ArkTS bundle print's scan of re-export aliases: source in, aliases out.
#include "bundler/emit_scanners.h"

#include <gtest/gtest.h>

#include "common/hygiene.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
namespace {

TEST(ArkTsEmitScanner, Rows) {
  // A specifier counts when its alias is an identifier: in the first row x as y gives y, the bare
  // z gives nothing, and p as q gives q although its list has a source.
  const struct {
    const char* src;
    const char* want;
  } rows[] = {
      {"export { x as y, z }; export { p as q } from 'm';", "y q"},
      {"export { x as 'y' }; export * as ns from 'm'; export * from 'n';", ""},
      {"export const a = 1; export default a; export { b };", ""},
      {"export type { T as U };", "U"},
      {"const a = 1;", ""},
  };
  for (const auto& r : rows) {
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    ast::Module m = pass_test::parse_module(r.src, {.loose = true});
    ArkTsEmitScanner scan;
    scan.visit_module_items(m.body);
    std::string got;
    // Joining in the scanner's own order makes order and repeats part of the comparison.
    for (const std::string& a : scan.export_aliases) got += (got.empty() ? "" : " ") + a;
    EXPECT_EQ(got, r.want) << r.src;
  }
}

}  // namespace
}  // namespace zek::bundler
