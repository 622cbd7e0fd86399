/*
 * Checks the lowering of array literals with spread into slice and concat calls in two ways. The
 * first test compares the rewritten module with expected source; the second prints the rewritten
 * module and compares how it behaves in Node with the original program.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "node_run_support.h"
#include "pass_test_support.h"
#include "transforms/common/array_spread.h"

namespace zek::transforms {
namespace transforms_common_array_spread_test {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

TEST(SpreadLowering, ArrayLiterals) {
  HygieneHolder h;
  // In the buffered row the first element becomes the receiver, and plain elements after it are
  // collected into arrays between the spreads: [1, 2, ...a, 3] gives [1].concat([2], a, [3]).
  // Spread in call arguments stays.
  const Case cases[] = {
      {"copy", "[...a];", "a.slice();"},
      {"plain first", "[1, ...a];", "[1].concat(a);"},
      {"buffered", "[1, 2, ...a, 3];", "[1].concat([2], a, [3]);"},
      {"two spreads", "[...a, ...b];", "a.concat(b);"},
      {"hole dropped", "[...a, , 1];", "a.concat([1]);"},
      {"as receiver", "[...(x as T[])]; [...y as T[]];", "(x as T[]).slice(); (y as T[]).slice();"},
      {"calls keep spread arguments", "f(...a, [...b]); new F(...a);", "f(...a, b.slice()); new F(...a);"},
      {"inner first", "[...[...a, 1]];", "a.concat([1]).slice();"},
      {"no spread", "[1, , 2]; f(...x);", "[1, , 2]; f(...x);"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    lower_array_spread(m.body);
    expect_module(m, c.want, c.name);
  }
}

TEST(SpreadLowering, SameOutputInNode) {
  // The expected text is empty because these rows compare running programs.
  const Case programs[] = {
      {"mixed", "const a = [3, 4], b = [5]; console.log([1, 2, ...a, 6, ...b, 7]);", ""},
      {"copy is new", "const a = [1]; const c = [...a]; c.push(2); console.log(a, c);", ""},
      {"strings and nesting", "const s = ['x']; console.log([...s, ...[...s, 'y']]);", ""},
  };
  HygieneHolder h;
  // Parallel lists: index i holds the label, source and lowered text of one program.
  std::vector<std::string> labels, before, after;
  for (const auto& p : programs) {
    auto m = parse(p.src);
    lower_array_spread(m.body);
    labels.push_back(p.name);
    before.push_back(p.src);
    after.push_back(print(m, false));
  }
  expect_same_in_node(labels, before, after);
}

}  // namespace
}  // namespace zek::transforms
