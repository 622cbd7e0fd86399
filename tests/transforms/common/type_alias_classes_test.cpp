/*
 * Checks the rewriting of type aliases for object types into struct classes, first as printed
 * TypeScript and then as Kotlin and Swift text. Tables of rows hold a name, a source and the
 * expected output, and the shared harness parses, runs the pass and prints. The later tests cover
 * members that need special handling: the source position, which becomes a generated method, and a
 * serialized name and initial value, which are put into the tree by hand.
 */
#include <gtest/gtest.h>

#include "../../support/pass_harness.h"
#include "transforms/common/type_alias_classes.h"

namespace zek::transforms {
namespace {

using pass_test::Row;

// The target language is left at its default here, for the Kotlin rows too; only the Swift run
// passes one.
const pass_test::Pass kPass([](ast::Module& m) { generate_type_alias_classes(m.body); });
// A decorated class prints its decorator on a line of its own, which the parser reads back
// as another statement: the rows are compared as printed.
const pass_test::Road kPrinted{.want = pass_test::Want::Text};

// An alias is converted when its object type consists of properties and methods that a class can
// declare as fields. A getter, a quoted key such as "a-b" or a call signature keeps the whole
// alias as it was, as do unions, function types and interfaces. A method turns into a field of
// function type and keeps its optional mark, so stop?(): void gives stop?: () => void. Conversion
// also reaches aliases nested in function and method bodies.
const Row kRows[] = {
    {"properties keep type, optional mark and readonly", "type Point = { x: number; readonly y?: string };",
     "@struct\nclass Point {\n    x: number;\n    readonly y?: string;\n}\n"},
    {"type parameters", "type Box<T, U = number> = { value: T; other: U };",
     "@struct\nclass Box<T, U = number> {\n    value: T;\n    other: U;\n}\n"},
    {"methods become fields of function type, an untyped member is any",
     "type H = { run(a: number): string; stop?(): void; bare };",
     "@struct\nclass H {\n    run: (a: number) => string;\n    stop?: () => void;\n    bare: any;\n}\n"},
    {"an empty object type", "type E = {};", "@struct\nclass E {\n}\n"},
    {"exported (the export goes), and nested in functions and class methods",
     "export type A = { a: number };\nfunction f() { type B = { b: number }; }\n"
     "class K { m() { type D = { d: number }; } }",
     "@struct\nclass A {\n    a: number;\n}\nfunction f() {\n    @struct\n    class B {\n        b: number;\n    }\n}\n"
     "class K {\n    m() {\n        @struct\n        class D {\n            d: number;\n        }\n    }\n}\n"},
    {"aliases of other types and object types no class can stand for stay",
     "type F = (a: number) => void;\ntype S = string | number;\n"
     "type G = { get a(): number };\ntype K = { \"a-b\": number };\ntype C = { (): void };",
     "type F = (a: number) => void;\ntype S = string | number;\n"
     "type G = {\n    get a(): number;\n};\ntype K = {\n    \"a-b\": number;\n};\ntype C = {\n    () : void;\n};\n"},
    {"interfaces stay", "interface I { a: number }", "interface I {\n    a: number;\n}\n"},
};

TEST(TypeAliasClassGenerator, ObjectTypeAliasesBecomeClasses) { pass_test::expect_rows(kRows, {kPass}, kPrinted); }

// An optional member becomes a nullable constructor property with a null default, so y?: string
// gives String? = null and a construction may leave it out. Dropping the export depends on the
// conversion: the alias with the key "a-b" is not converted, and still has to come out as a
// typealias, with the name in backquotes.
const Row kKotlin[] = {
    {"the Kotlin class takes its fields as named constructor arguments",
     "type Point = { x: number; y?: string; run(a: number): string };",
     "open class Point (\n    open var x: Number,\n    open var y: String? = null,\n"
     "    open var run: (a: Number) -> String,\n)\n"},
    {"an exported alias takes the same constructor-property form",
     "export type P = { x: number };", "open class P (\n    open var x: Number,\n)\n"},
    {"an exported alias that no class can stand for stays exported as an alias",
     "export type K = { \"a-b\": number };", "typealias K = {\n    var `a-b`: Number\n}\n"},
};

TEST(TypeAliasClassGenerator, KotlinText) {
  pass_test::expect_rows(kKotlin, {kPass}, {.printer = pass_test::Printer::Kotlin, .want = pass_test::Want::Text});
}

// Outside production builds an alias carries its source position as a member; the class gives
// it as a class does (IZEKSourceMap and __$getOriginalPosition()), so that the constructions of
// the class, which pass the fields, need no position.
constexpr const char* kPositioned =
    "type P = { readonly __$originalPosition: ZEKSourceMapPosition<\"P\", \"m.zek\", 1, 6>; x: number };";

// The type arguments of ZEKSourceMapPosition become the arguments of the value that the method
// returns: "P", "m.zek", 1, 6. The position leaves the constructor list, so only x remains to be
// passed, and the class gains the IZEKSourceMap supertype.
const Row kPositionKotlin[] = {
    {"the position is the struct class's generated member", kPositioned,
     "open class P (\n    open var x: Number,\n) : IZEKSourceMap {\n"
     "    override fun `__$getOriginalPosition`(): ZEKSourceMapPosition? {\n"
     "        return ZEKSourceMapPosition(\"P\", \"m.zek\", 1, 6)\n    }\n}\n"},
    // A member of that name in another shape is a field like any other.
    {"a member of that name with another type stays a field", "type Q = { __$originalPosition: string; x: number };",
     "open class Q (\n    open var `__$originalPosition`: String,\n    open var x: Number,\n)\n"},
};

// Swift takes the same input but needs no override keyword, and the generated method is printed
// ahead of the field.
const Row kPositionSwift[] = {
    {"the position is the class's method", kPositioned,
     "class P : IZEKSourceMap {\n    func __$getOriginalPosition() -> ZEKSourceMapPosition? {\n"
     "        return ZEKSourceMapPosition(\"P\", \"m.zek\", 1, 6)\n    }\n    var x: NSNumber\n}\n"},
};

TEST(TypeAliasClassGenerator, SourcePositionInTheClassForm) {
  pass_test::expect_rows(kPositionKotlin, {kPass}, {.printer = pass_test::Printer::Kotlin, .want = pass_test::Want::Text});
  // The target goes to the pass as well as to the printer: the pass builds the class form, and the
  // printer only writes what it is given.
  const pass_test::Pass swift_pass(
      [](ast::Module& m) { generate_type_alias_classes(m.body, ast::TargetLanguage::Swift); });
  pass_test::expect_rows(kPositionSwift, {swift_pass}, {.printer = pass_test::Printer::Swift, .want = pass_test::Want::Text});
}

TEST(TypeAliasClassGenerator, SerializedNamesAndInitialValues) {
  pass_test::run_in_hygiene_scope([] {
    // The doc-comment pass writes the serialized name as a type parameter of the property,
    // which the parser does not read: the member is given one here.
    auto m = pass_test::parse_module("type J = { a: string; b: number };");
    // The members are edited in place, before the pass runs. These references point into the alias
    // that the pass replaces, so they must not be used after generate_type_alias_classes.
    auto& alias = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::TsTypeAliasDecl>>();
    auto& members = alias.type_ann->as<ast::TsTypeLit>().members;
    ast::TsTypeParamDecl params{};
    // The serialized name is encoded in the type parameter's own name: SerializedName_user_id
    // comes out as @SerializedName("user_id"). Only the leading part is split off; the underscore
    // inside user_id stays.
    params.params.push_back(ast::TsTypeParam{.span = {},
                                             .name = ast::Ident{{}, Atom("SerializedName_user_id"), false},
                                             .is_in = false,
                                             .is_out = false,
                                             .is_const = false,
                                             .constraint = std::nullopt,
                                             .default_ = std::nullopt});
    members[0].as<ast::TsPropertySignature>().type_params = ast::Box<ast::TsTypeParamDecl>(std::move(params));
    // TypeScript syntax has no initial value for a member of an object type, so it is set on the
    // tree directly. The class field must carry it over as = 7.
    members[1].as<ast::TsPropertySignature>().init = ast::Box<ast::Expr>(ast::Expr(ast::Lit(ast::Number{{}, 7, std::nullopt})));
    generate_type_alias_classes(m.body);
    pass_test::expect_module(m, "@struct\nclass J {\n    @SerializedName(\"user_id\")\n    a: string;\n    b: number = 7;\n}\n",
                             kPrinted, "serialized name and initial value");
  });
}

}  // namespace
}  // namespace zek::transforms
