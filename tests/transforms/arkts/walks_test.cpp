// Which ArkTS passes enter type-level syntax: the instanceof rewrite never does (its operand
// is an expression); the rewrite of type-literal aliases walks types, so an alias's type and
// the annotations around it are all reached. Each row lists what the walk reaches (see
// walk_recording.h).
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "tests/support/walk_recording.h"
#include "transforms/arkts/functions.h"
#include "transforms/arkts/type_literal_classes.h"

namespace zek::arkts {
namespace {

TEST(ArkTsWalks, TypeLevelSyntax) {
  pass_test::run_in_hygiene_scope([] {
    const char* src = "let v: A<B> = w; x instanceof C<D>;";
    ast::Module a = pass_test::parse_module(src, kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<InstanceofTypeArgsStripper>(a), "ann args") << "instanceof";
    ast::Module b = pass_test::parse_module(src, kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<TypeLitAliasClassRewriter>(b), "ann type args type args type")
        << "type-literal aliases";
    ast::Module c = pass_test::parse_module("type P = { x: Q<R> };", kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<TypeLitAliasClassRewriter>(c), "type ann type args type")
        << "an alias's own type";
  });
}

}  // namespace
}  // namespace zek::arkts
