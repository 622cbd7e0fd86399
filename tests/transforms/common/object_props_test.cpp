/*
 * Checks that expand_object_props turns shorthand properties and methods of object literals into
 * key-value pairs, comparing each rewritten module with its expected text.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/object_props.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

// The async and generator marks move onto the function expression. Methods with computed or
// numeric keys and accessors keep their form, and literals inside a method body are expanded too.
TEST(ObjectPropExpander, KeyValueForms) {
  HygieneHolder h;
  struct Case {
    const char* name;
    const char* src;
    const char* want;
  } cases[] = {
      {"shorthand", "({ a, b: 1 });", "({ a: a, b: 1 });"},
      {"methods", "({ f() { return 1; }, 'g'(x) {} });", "({ f: function () { return 1; }, 'g': function (x) {} });"},
      {"async and generator", "({ async f() {}, *g() {} });", "({ f: async function () {}, g: function* () {} });"},
      {"other keys stay", "({ [k]() {}, 1() {} });", "({ [k]() {}, 1() {} });"},
      {"nested first", "({ m() { return { a }; } });", "({ m: function () { return { a: a }; } });"},
      {"accessors stay", "({ get x() { return 1; }, set x(v) {} });", "({ get x() { return 1; }, set x(v) {} });"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    expand_object_props(m.body);
    expect_module(m, c.want, c.name);
  }
}

}  // namespace
}  // namespace zek::transforms
