// Which ArkTS passes enter type-level syntax: the instanceof rewrite, the import-extension
// cut, the function and parameter rewrites and the static-block merge never do (an operand is
// an expression, an import no type, and what the others rewrite is no type either); the
// rewrites of type-literal aliases and of JSON object casts walk types, so an alias's type, a
// cast's type and the annotations around them are all reached. Each row lists what the walk
// reaches (see walk_recording.h).
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "tests/support/walk_recording.h"
#include "transforms/arkts/functions.h"
#include "transforms/arkts/import_extensions.h"
#include "transforms/arkts/json_objects.h"
#include "transforms/arkts/static_blocks.h"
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
    struct Row {
      const char* pass;
      std::string (*reached)(ast::Module&);
    };
    const Row skipping[] = {
        {"function values", [](ast::Module& m) { return pass_test::types_reached<FnExprToArrowRewriter>(m); }},
        {"nested functions", [](ast::Module& m) { return pass_test::types_reached<NestedFunctionRewriter>(m); }},
        {"optional parameters", [](ast::Module& m) { return pass_test::types_reached<OptionalParamRewriter>(m); }},
        {"static blocks", [](ast::Module& m) { return pass_test::types_reached<StaticBlockMerger>(m); }},
    };
    for (const auto& row : skipping) {
      ast::Module m = pass_test::parse_module(src, kArkTsRoad);
      EXPECT_EQ(row.reached(m), "ann args") << row.pass;
    }
  });
}

// The nested-function rewrite hands an outermost function to its own function method, which
// walks the body only: the parameters (and their annotations) are not reached, while the
// parameter rewrite reaches each of them.
TEST(ArkTsWalks, OutermostFunctionParameters) {
  pass_test::run_in_hygiene_scope([] {
    const char* src = "function f(a: A<B>) { g<C>(a); }";
    ast::Module a = pass_test::parse_module(src, kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<NestedFunctionRewriter>(a), "args") << "nested functions";
    ast::Module b = pass_test::parse_module(src, kArkTsRoad);
    EXPECT_EQ(pass_test::types_reached<OptionalParamRewriter>(b), "ann args") << "optional parameters";
  });
}

}  // namespace
}  // namespace zek::arkts
