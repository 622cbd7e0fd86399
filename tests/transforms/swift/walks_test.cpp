// Which Swift passes enter type-level syntax, where that is not what their base walk does:
// the Date rewriter walks types; the object-property expansion never enters them (no object
// literal stands in a type). Each row lists what the walk reaches (see walk_recording.h).
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "tests/support/walk_recording.h"
#include "transforms/swift/dates.h"
#include "transforms/swift/object_props.h"

namespace zek::swift {
namespace {

using namespace zek::pass_test;

TEST(SwiftWalks, TypeLevelSyntax) {
  HygieneHolder h;
  const char* src = "let v: A<B> = new Date(); f<C>(x);";
  auto dates = parse(src);
  EXPECT_EQ(types_reached<SwiftDateRewriter>(dates), "ann type args type args type") << "dates";
  auto props = parse(src);
  EXPECT_EQ(types_reached<SwiftObjectPropExpander>(props), "ann args") << "object properties";
}

}  // namespace
}  // namespace zek::swift
