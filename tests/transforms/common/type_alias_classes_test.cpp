#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/type_alias_classes.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;

struct Case {
  const char* name;
  const char* src;
  const char* want;
};

TEST(TypeAliasClassGenerator, ObjectTypeAliasesBecomeClasses) {
  HygieneHolder h;
  const Case cases[] = {
      {"properties keep type, optional mark and readonly",
       "type Point = { x: number; readonly y?: string };",
       "@struct\nclass Point {\n    x: number;\n    readonly y?: string;\n}\n"},
      {"type parameters", "type Box<T, U = number> = { value: T; other: U };",
       "@struct\nclass Box<T, U = number> {\n    value: T;\n    other: U;\n}\n"},
      {"methods become fields of function type, an untyped member is any",
       "type H = { run(a: number): string; stop?(): void; bare };",
       "@struct\nclass H {\n    run: (a: number) => string;\n    stop?: () => void;\n    bare: any;\n}\n"},
      {"an empty object type", "type E = {};", "@struct\nclass E {\n}\n"},
      {"exported, and nested in functions and class methods",
       "export type A = { a: number };\nfunction f() { type B = { b: number }; }\n"
       "class K { m() { type D = { d: number }; } }",
       "@struct\nexport class A {\n    a: number;\n}\nfunction f() {\n    @struct\n    class B {\n        b: number;\n    }\n}\n"
       "class K {\n    m() {\n        @struct\n        class D {\n            d: number;\n        }\n    }\n}\n"},
      {"aliases of other types and object types no class can stand for stay",
       "type F = (a: number) => void;\ntype S = string | number;\n"
       "type G = { get a(): number };\ntype K = { \"a-b\": number };\ntype C = { (): void };",
       "type F = (a: number) => void;\ntype S = string | number;\n"
       "type G = {\n    get a(): number;\n};\ntype K = {\n    \"a-b\": number;\n};\ntype C = {\n    () : void;\n};\n"},
      {"interfaces stay", "interface I { a: number }", "interface I {\n    a: number;\n}\n"},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    generate_type_alias_classes(m.body);
    expect_printed(m, c.want, c.name);
  }
}

TEST(TypeAliasClassGenerator, SerializedNamesAndInitialValues) {
  HygieneHolder h;
  // The doc-comment pass writes the serialized name as a type parameter of the property.
  auto m = parse("type J = { a: string; b: number };");
  auto& alias = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::TsTypeAliasDecl>>();
  auto& a = alias.type_ann->as<ast::TsTypeLit>().members[0].as<ast::TsPropertySignature>();
  ast::TsTypeParamDecl params{};
  params.params.push_back(ast::TsTypeParam{.span = {}, .name = ast::Ident{{}, Atom("SerializedName_user_id"), false},
                                           .is_in = false, .is_out = false, .is_const = false,
                                           .constraint = std::nullopt, .default_ = std::nullopt});
  a.type_params = ast::Box<ast::TsTypeParamDecl>(std::move(params));
  auto& b = alias.type_ann->as<ast::TsTypeLit>().members[1].as<ast::TsPropertySignature>();
  b.init = ast::Box<ast::Expr>(ast::Expr(ast::Lit(ast::Number{{}, 7, std::nullopt})));
  generate_type_alias_classes(m.body);
  expect_printed(m, "@struct\nclass J {\n    @SerializedName(\"user_id\")\n    a: string;\n    b: number = 7;\n}\n",
                 "serialized name and initial value");
}

TEST(TypeAliasClassGenerator, KotlinText) {
  HygieneHolder h;
  auto m = parse("type Point = { x: number; y?: string; run(a: number): string };\n");
  generate_type_alias_classes(m.body);
  EXPECT_EQ(print_kotlin(m),
            "open class Point (\n    open var x: Number,\n    open var y: String? = null,\n"
            "    open var run: (a: Number) -> String,\n)\n");
}

}  // namespace
}  // namespace zek::transforms
