// Which ArkTS passes enter type-level syntax: the instanceof rewrite and the import-extension
// cut never do (an operand is an expression, an import no type); the rewrites of type-literal
// aliases and of JSON object casts walk types, so an alias's type, a cast's type and the
// annotations around them are all reached. Each row lists what the walk reaches (see
// walk_recording.h).
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "tests/support/walk_recording.h"
#include "transforms/arkts/functions.h"
#include "transforms/arkts/import_extensions.h"
#include "transforms/arkts/json_objects.h"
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
    ast::Module d = pass_test::parse_module(src, kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<EtsImportExtRewriter>(d), "ann args") << "import extensions";
    ast::Module e = pass_test::parse_module("let v: A<B> = o as C<D>;", kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<JsonObjectTypeRewriter>(e), "ann type args type type args type")
        << "JSON object casts";
    ast::Module c = pass_test::parse_module("type P = { x: Q<R> };", kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<TypeLitAliasClassRewriter>(c), "type ann type args type")
        << "an alias's own type";
  });
}

}  // namespace
}  // namespace zek::arkts
