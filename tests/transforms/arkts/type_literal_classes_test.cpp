/*
 * Checks `type_literal_aliases_to_classes`, which replaces a type alias of an object type with a
 * class that extends `ZEKObject`. The table runs source text through the shared pass and compares
 * the printed result. The later tests reach what plain text does not give: one wraps the module in
 * a namespace first, and two change the parsed members by hand before the rewrite and then compare
 * the module itself.
 */
#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/type_literal_classes.h"

namespace zek::arkts {
namespace transforms_arkts_type_literal_classes_test {

const pass_test::Pass kPass([](ast::Module& m) { type_literal_aliases_to_classes(m.body); });

// A required property takes the `!` mark, since nothing assigns it in the class. One that is
// optional or admits null starts at null instead: `label?: string` becomes `label: string | null =
// null`, and a required `b: number | null` gets `= null` without a second `| null`. A function
// type needs its parentheses there, because `() => void | null` would make null part of the return
// type. A method turns into a property of function type. Unions that merely contain an object type
// are no match.
const pass_test::Row kRows[] = {
    {"properties and methods",
     "type Point = { x: number; label?: string; move(dx: number): void };",
     "class Point extends ZEKObject {\n    x!: number;\n    label: string | null = null;\n"
     "    move!: (dx: number) => void;\n}\n"},
    {"an empty object type", "type Empty = {};", "class Empty extends ZEKObject {\n}\n"},
    {"type parameters stay", "type Box<T> = { value: T };", "class Box<T> extends ZEKObject {\n    value!: T;\n}\n"},
    {"exported", "export type User = { id: number };",
     "export class User extends ZEKObject {\n    id!: number;\n}\n"},
    {"optional function and array types are parenthesized in the union",
     "type P = { cb?: () => void; list?: string[] };",
     "class P extends ZEKObject {\n    cb: (() => void) | null = null;\n    list: (string[]) | null = null;\n}\n"},
    {"a type that admits null already is kept", "type P = { a?: string | null; b: number | null };",
     "class P extends ZEKObject {\n    a: string | null = null;\n    b: number | null = null;\n}\n"},
    {"readonly, and a method's return type", "type R = { readonly a: number; get(): string };",
     "class R extends ZEKObject {\n    readonly a!: number;\n    get!: () => string;\n}\n"},
    {"members no property stands for are left out",
     "type P = { 'a-b': string; [k: string]: any; (): void; get x(): number; ok: number };",
     "class P extends ZEKObject {\n    ok!: number;\n}\n"},
    {"aliases nested in functions and methods",
     "function f() { type A = { a: number }; }\nclass K { m() { type B = { b: number }; } }",
     "function f() {\n    class A extends ZEKObject {\n        a!: number;\n    }\n}\n"
     "class K {\n    m() {\n        class B extends ZEKObject {\n            b!: number;\n        }\n    }\n}\n"},
    {"other aliases and interfaces stay",
     "type A = B;\ntype U = { a: number } | null;\ntype F = () => void;\ninterface I { a: number }",
     "type A = B;\ntype U = {\n    a: number;\n} | null;\ntype F = () => void;\ninterface I {\n    a: number;\n}\n"},
};

TEST(TypeLitAliasClassRewriter, ObjectTypeAliasesBecomeClasses) { pass_test::expect_rows(kRows, {kPass}, kArkTsRoad); }

// The source is a bare alias at the top level; the namespace in the expected text comes from the
// pass, not from the parser.
TEST(TypeLitAliasClassRewriter, NamespaceBodies) {
  pass_test::expect_pass("type B = { b: number };",
                         "module A.B {\n    class B extends ZEKObject {\n        b!: number;\n    }\n}\n",
                         pass_test::Pass([](ast::Module& m) {
                           // The wrapping must come first, so that the rewriter meets the alias
                           // inside a namespace body and has to walk into it.
                           pass_test::wrap_in_namespace(m);
                           type_literal_aliases_to_classes(m.body);
                         }),
                         kArkTsRoad);
}

TEST(TypeLitAliasClassRewriter, MembersTheParserDoesNotRead) {
  // A member without a type and computed keys (which the dialect does not read) are dropped:
  // a computed key names what its value names, not the identifier written.
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("type P = { u: number; c: number; m(): void; ok: number };", kArkTsRoad);
    // The declaration holds the alias in a box, so the cast names the box. The class takes the
    // alias's place in the rewrite, so `alias` and `members` are used only before it.
    auto& alias = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::TsTypeAliasDecl>>();
    auto& members = alias.type_ann->as<ast::TsTypeLit>().members;
    // Indexes follow the source: 0 is `u`, 1 is `c`, 2 is `m`. Member 3, `ok`, is left alone and
    // shows that the class is still made from what remains.
    members[0].as<ast::TsPropertySignature>().type_ann.reset();
    members[1].as<ast::TsPropertySignature>().computed = true;
    members[2].as<ast::TsMethodSignature>().computed = true;
    type_literal_aliases_to_classes(m.body);
    pass_test::expect_module(m, "class P extends ZEKObject {\n    ok!: number;\n}\n", kArkTsRoad, "no type");
  });
}

TEST(TypeLitAliasClassRewriter, InitialValues) {
  // The dialect's initial value of a type-literal member comes from other passes (the parser
  // reads none): set here on `a` (not nullable) and `b` (optional).
  pass_test::run_in_hygiene_scope([] {
    // One member of each kind: required, optional, and required with null in its type. Without a
    // value they would come out as `a!`, `b = null` and `c = null`.
    ast::Module m = pass_test::parse_module("type P = { a: number; b?: number; c: number | null };", kArkTsRoad);
    auto& alias = *m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::TsTypeAliasDecl>>();
    auto& members = alias.type_ann->as<ast::TsTypeLit>().members;
    // Each member gets its index plus one, so `a` is 1, `b` is 2 and `c` is 3; distinct values
    // show that each lands on its own property. For `b` the value takes the place of null, yet the
    // type still gains `| null` from the question mark.
    for (int i : {0, 1, 2})
      members[i].as<ast::TsPropertySignature>().init =
          ast::Box<ast::Expr>(ast::Expr(ast::Lit(ast::Number{{}, double(i + 1), std::nullopt})));
    type_literal_aliases_to_classes(m.body);
    // A property with a value takes no definite mark.
    pass_test::expect_module(
        m, "class P extends ZEKObject {\n    a: number = 1;\n    b: number | null = 2;\n    c: number | null = 3;\n}\n",
        kArkTsRoad, "initial values");
  });
}

}  // namespace
}  // namespace zek::arkts
