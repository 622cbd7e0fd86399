// The census layer of the Swift pass chain: a row leaves a module item out of its pass only
// where walking the item could change nothing, so the chain leaves the same module behind with
// the census on and off, whatever the module holds and whichever optional rows are open.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ast/debug.h"
#include "bench/kotlin_module.h"
#include "chain/census/census_chain.h"
#include "driver/targets/swift/swift_passes.h"
#include "tests/support/fixture_text.h"
#include "tests/support/pass_harness.h"
#include "tests/support/swift_option_sets.h"

namespace driver_swift_chain_census_test {

using namespace zek;
using namespace zek::driver;
using swift::SwiftTransformOptions;

// Where two module texts first differ, with the text around that place in each.
std::string first_difference(const std::string& a, const std::string& b) {
  size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const size_t from = at > 300 ? at - 300 : 0;
  return "at " + std::to_string(at) + "\n census off: ..." + a.substr(from, 600) +
         "\n census on:  ..." + b.substr(from, 600);
}

// What the compile entry always sets.
SwiftTransformOptions base_options() {
  SwiftTransformOptions o;
  o.callback_class_name = "ZEKCallback";
  o.json_object_class_name = "ZEKJSONObject";
  return o;
}

// The option sets that open the optional rows, and an app (which opens the app-class row).
std::vector<std::function<void(SwiftTransformOptions&)>> option_sets() {
  auto sets = pass_test::swift_option_sets();
  sets.push_back([](SwiftTransformOptions& o) { o.is_app = true; });
  return sets;
}

// A module with an item for each kind of syntax a Swift pass keys on, each beside items and
// members that hold none of it.
const std::string kSwiftKeyed = pass_test::fixture_text("chains/swift_keyed.zek");

// Classes whose members the passes rewrite from the class (accessors, overrides, initialisers,
// coding members), beside members and classes those rewrites leave alone.
const std::string kSwiftClasses = pass_test::fixture_text("chains/swift_classes.zek");

// Statements and members holding what the rows from the regular-expression lowering on key on,
// beside ones holding none of it: the passes walk parts from their items and alone, and the
// rows after them read the census their rows left.
const std::string kSwiftLateParts = pass_test::fixture_text("chains/swift_late_parts.zek");

// What the object-literal lowering types with no object literal in the item: the array literal
// of a typed declarator or property, a JSON-object build cast to a type, and an array declared
// in one item that another pushes onto.
const std::string kSwiftObjectLits = pass_test::fixture_text("chains/swift_object_lits.zek");

// Literals the object-literal lowering and the property expansion rewrite (an item whose walk
// rewrote nothing keeps its census), beside literals they leave as they were.
const std::string kSwiftObjectLitRewrites = pass_test::fixture_text("chains/object_lit_rewrites.zek");

// Finalizers that leave their `defer` body, refused in an item beside items without a try
// statement or with one without a finalizer, and in a catch clause; after imports to sort.
const std::string kSwiftFinallyExits = pass_test::fixture_text("chains/swift_finally_exits.zek");

// Declarations with neither a type nor a value, given the value the next statement assigns: at
// the top level, in a function and in a for-of loop's body (the loop's own name is none), beside
// items that declare none.
const std::string kSwiftBareTemporaries = pass_test::fixture_text("chains/swift_bare_temporaries.zek");

// The chain leaves a module item out of a pass only where walking it could change nothing: with
// the census on and off, every pass leaves the same module behind (or fails the same way), over
// the parser's corpora, the example and benchmark sources and the modules above, under the option
// sets that open the optional rows. The census is checked against a fresh count before every
// pass it steers.
TEST(SwiftPassChain, TheCensusLeavesOutOnlyItemsAPassCannotChange) {
  const std::string sources[] = {
      kSwiftKeyed,
      kSwiftClasses,
      kotlin_module(2'000),
      pass_test::fixture_text("../../examples/counter.zek"),
      pass_test::fixture_text("parser/typical_module.ts"),
      pass_test::fixture_text("parser/valid_corpus.ts"),
      kSwiftLateParts,
      kSwiftObjectLits,
      kSwiftObjectLitRewrites,
      kSwiftFinallyExits,
      kSwiftBareTemporaries,
  };
  const auto sets = option_sets();
  for (const auto& source : sources) {
    ASSERT_FALSE(source.empty());
    for (const auto& set : sets) {
      std::string texts[2];
      for (bool census : {false, true}) {
        pass_test::run_in_hygiene_scope([&] {
          ast::Module m = pass_test::parse_module(source, pass_test::Road{.loose = true});
          SwiftTransformOptions o = base_options();
          set(o);
          swift::DeclIndex index;
          ASSERT_TRUE(build_swift_prepare_chain(index).run(m));
          CensusChain chain = build_swift_pass_chain(swift::SwiftPassChain(std::move(o), std::move(index)));
          chain.use_census(census);
          chain.check_after_each_pass(true);
          auto r = chain.run(m);
          // The modules made for this test go through every pass under the defaults.
          if ((&source <= &sources[1] || source == kSwiftBareTemporaries) && &set == &sets[0]) { EXPECT_TRUE(r) << r.error().render(); }
          texts[census] = r ? ast::debug_text(m) : r.error().render();
        });
      }
      EXPECT_TRUE(texts[false] == texts[true])
          << source.substr(0, 80) << "\n" << first_difference(texts[false], texts[true]);
    }
  }
}

}  // namespace driver_swift_chain_census_test
