#include <gtest/gtest.h>

#include "arkts_road.h"
#include "transforms/arkts/json_objects.h"

namespace zek::arkts {
namespace {

const pass_test::Pass kCasts([](ast::Module& m) { insert_json_object_casts(m.body); });
const pass_test::Pass kConstruct([](ast::Module& m) { construct_json_objects(m.body); });

const pass_test::Row kBoth[] = {
    {"untyped names", "let a = {x: 1};\nlet e = {};", "let a = new ZEKJSONObject({\n    x: 1\n});\nlet e = new ZEKJSONObject({});\n"},
    {"inner literals first; property values stay plain",
     "let a = {x: f({y: 1})};\nlet b = {x: {y: 1}};",
     "let a = new ZEKJSONObject({\n    x: f(new ZEKJSONObject({\n        y: 1\n    }))\n});\n"
     "let b = new ZEKJSONObject({\n    x: {\n        y: 1\n    }\n});\n"},
    {"typed names and patterns stay", "const b: Foo = {x: 1};\nlet {x} = {x: 1};",
     "const b: Foo = {\n    x: 1\n};\nlet { x  } = {\n    x: 1\n};\n"},
    {"arrays of object literals keep a cast",
     "let l = [{x: 1}, {y: 2}];\nlet s = [...{x: 1}];\nlet e = [];\nlet m = [{x: 1}, 2];\nlet h = [, {x: 1}];",
     "let l = [\n    {\n        x: 1\n    },\n    {\n        y: 2\n    }\n] as ZEKJSONObject[];\n"
     "let s = [\n    ...{\n        x: 1\n    }\n] as ZEKJSONObject[];\nlet e = [];\n"
     "let m = [\n    {\n        x: 1\n    },\n    2\n];\nlet h = [\n    ,\n    {\n        x: 1\n    }\n];\n"},
    {"call and new arguments", "f({x: 1}, [{y: 2}], 3);\nnew Foo({x: 1});\nnew Foo;",
     "f(new ZEKJSONObject({\n    x: 1\n}), [\n    {\n        y: 2\n    }\n] as ZEKJSONObject[], 3);\n"
     "new Foo(new ZEKJSONObject({\n    x: 1\n}));\nnew Foo;\n"},
    {"untyped class properties only",
     "class C { p = {x: 1}; q: T = {x: 1}; #r = {x: 1}; }",
     "class C {\n    p = new ZEKJSONObject({\n        x: 1\n    });\n    q: T = {\n        x: 1\n    };\n"
     "    #r = {\n        x: 1\n    };\n}\n"},
    {"no other place is cast", "x = {a: 1};\nfunction g() { return {a: 1}; }\nconst h = () => ({a: 1});\nf?.({x: 1});",
     "x = {\n    a: 1\n};\nfunction g() {\n    return {\n        a: 1\n    };\n}\nconst h = ()=>({\n        a: 1\n    });\n"
     "f?.({\n    x: 1\n});\n"},
    {"casts written in the source", "let a = {x: 1} as ZEKJSONObject;\nlet b = {x: 1} as ZEKJSONObject | null;\n"
     "let c = {x: 1} as null | ZEKJSONObject;\nlet d = {x: 1} as ZEKJSONObject<T>;",
     "let a = new ZEKJSONObject({\n    x: 1\n});\nlet b = new ZEKJSONObject({\n    x: 1\n});\n"
     "let c = new ZEKJSONObject({\n    x: 1\n});\nlet d = new ZEKJSONObject({\n    x: 1\n});\n"},
    {"casts the type rewriter leaves",
     "g({x: 1} as ZEKJSONObject & T);\ng({x: 1} as (ZEKJSONObject | null));\ng({x: 1} as ns.ZEKJSONObject);\n"
     "g(({x: 1}) as ZEKJSONObject);\ng(v as ZEKJSONObject);\ng({x: 1} satisfies ZEKJSONObject);",
     "g({\n    x: 1\n} as ZEKJSONObject & T);\ng({\n    x: 1\n} as (ZEKJSONObject | null));\n"
     "g({\n    x: 1\n} as ns.ZEKJSONObject);\ng(({\n    x: 1\n}) as ZEKJSONObject);\ng(v as ZEKJSONObject);\n"
     "g({\n    x: 1\n} satisfies ZEKJSONObject);\n"},
};

TEST(JsonObjectTyping, CastThenConstruct) { pass_test::expect_rows(kBoth, {kCasts, kConstruct}, kArkTsRoad); }

// The typed parameters are read as the walk enters the module's items: a literal argument
// whose parameter the module's own interface or object alias types (or an array or an optional
// one of it) stays a literal, which ArkTS types by the parameter; every other argument,
// those after a spread, and the calls of what the module does not declare are cast as before.
const pass_test::Row kTyped[] = {
    {"a parameter of an interface, an array, an optional and an untyped one",
     "interface O { n: number }\nfunction f(o: O, l: O[], p?: O, q?: object) {}\nf({n: 1}, [{n: 2}], {n: 3}, {n: 4});",
     "interface O {\n    n: number;\n}\nfunction f(o: O, l: O[], p?: O, q?: object) {}\nf({\n    n: 1\n}, [\n    {\n        n: 2\n    }\n], {\n"
     "    n: 3\n}, new ZEKJSONObject({\n    n: 4\n}));\n"},
    {"a constructor's parameters, an alias's type, a parameter property; a class's type is cast",
     "type P = { x: number };\nclass B {}\nexport class C { constructor(public p: P, b: B) {} }\nnew C({x: 1}, {});",
     "type P = {\n    x: number;\n};\nclass B {\n}\nexport class C {\n    constructor(public p: P, b: B){}\n}\nnew C({\n    x: 1\n}, "
     "new ZEKJSONObject({}));\n"},
    {"after a spread, and a rest parameter",
     "interface O { n: number }\nfunction f(a: O, ...r: O[]) {}\nf(...xs, {n: 1});\nf({n: 1}, {n: 2});",
     "interface O {\n    n: number;\n}\nfunction f(a: O, ...r: O[]) {}\nf(...xs, new ZEKJSONObject({\n    n: 1\n}));\nf({\n    n: 1\n}, "
     "new ZEKJSONObject({\n    n: 2\n}));\n"},
    {"overloads keep what each types; a member call and an unknown callee are cast",
     "interface O { n: number }\nexport function f(a: O, b: O): void;\nexport function f(a: O, b: object) {}\n"
     "f({n: 1}, {n: 2});\no.f({n: 3});\ng({n: 4});",
     "interface O {\n    n: number;\n}\nexport function f(a: O, b: O): void;\nexport function f(a: O, b: object) {}\nf({\n    n: 1\n}, "
     "new ZEKJSONObject({\n    n: 2\n}));\no.f(new ZEKJSONObject({\n    n: 3\n}));\ng(new ZEKJSONObject({\n    n: 4\n}));\n"},
    {"a type of another module", "import { O } from './o';\nfunction f(o: O) {}\nf({n: 1});",
     "import { O } from './o';\nfunction f(o: O) {}\nf(new ZEKJSONObject({\n    n: 1\n}));\n"},
};

TEST(JsonObjectTyping, ArgumentsOfTypedParameters) { pass_test::expect_rows(kTyped, {kCasts, kConstruct}, kArkTsRoad); }

TEST(JsonObjectTyping, PositionsOfConstructions) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("let a = {x: 1} as ZEKJSONObject;\nlet b = {y: 2};", kArkTsRoad);
    insert_json_object_casts(m.body);
    construct_json_objects(m.body);
    auto init = [&](size_t i) -> const ast::Expr& {
      return **m.body[i].as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>()->decls[0].init;
    };
    // A cast written in the source gives its place to the construction; a made one has none.
    EXPECT_NE(init(0).as<ast::NewExpr>().span.lo.value, 0u);
    EXPECT_EQ(init(1).as<ast::NewExpr>().span.lo.value, 0u);
  });
}

}  // namespace
}  // namespace zek::arkts
