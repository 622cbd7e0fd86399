// The data and provide options: a data function in, its members, map entries and remaining
// statements out; a provide value in, its provide calls out.
#include <gtest/gtest.h>

#include <vector>

#include "option_reader_support.h"
#include "transforms/pages/data_provide.h"

namespace zek::kotlin_pass_test {
namespace {

// Takes only a function expression: `v.as<ast::FnExpr>()` is called without a test, so each data
// source below is written as `function() { ... }`. Members and map entries are pushed in one loop
// and stay paired by position, while the statements the function has left travel separately.
void data_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  // `title` is the one declared prop, which is why the first row turns `this.title as string` into
  // `this.$props["title"] as string`.
  static const std::vector<Atom> props{Atom("title")};
  // Starts empty for each source and is dropped on return, so the table checks the printed member
  // types but not what the call records here.
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
  pages::DataOption data = pages::read_data_function(*v.as<ast::FnExpr>().function, props, member_types, refusals);
  for (auto& [name, e] : data.data) {
    out.members.push_back(e.member);
    out.entries.push_back(e.entry);
  }
  out.stmts = std::move(data.stmts);
}

TEST(DataProvide, DataFunction) {
  // Types come from what the value shows: in the first row `a` takes `number` from its const, `c:
  // 'x'` gives `string`, `[1]` gives `number[]`, and `b`, set from the unknown `x`, falls back to
  // `any?`. In the second row `b: u, b: v` leaves one entry holding `v`, and the spread and the
  // getter give none. The last row returns no object literal, so nothing comes out, not even its
  // `f();`.
  expect_table(
      {
          {"const o = function() { const a: number = 1; const b = x; return { a, b, c: 'x', 'd-e': this.title as string, f: [1], g(n: number) {} }; };",
           "class Out {\n    @by(\"$data\")\n    a: number;\n    @by(\"$data\")\n    b: any?;\n    @by(\"$data\")\n    c: string;\n    @by(\"$data\")\n    d-e: string;\n    @by(\"$data\")\n    f: number[];\n    @by(\"$data\")\n    g: (n: number) => void;\n}\nconst entries = [\n    [\n        \"a\",\n        a\n    ],\n    [\n        \"b\",\n        b\n    ],\n    [\n        \"c\",\n        'x'\n    ],\n    [\n        \"d-e\",\n        this.$props[\"title\"] as string\n    ],\n    [\n        \"f\",\n        [\n            1\n        ]\n    ],\n    [\n        \"g\",\n        function(n: number) {}\n    ]\n];\nconst a: number = 1;\nconst b = x;\n"},
          // Both top-level object returns leave; the last gives the entries; a nested one stays.
          {"const o = function() { if (c) { return { z: 1 }; } return { a: 1 }; f(); return { b: u, b: v, ...s, get q() { return 1; } }; };",
           "class Out {\n    @by(\"$data\")\n    b: any?;\n}\nconst entries = [\n    [\n        \"b\",\n        v\n    ]\n];\nif (c) {\n    return {\n        z: 1\n    };\n}\nf();\n"},
          {"const o = function() { f(); return make(); };", ""},
      },
      reader_pass(data_reader), ts_after);
  EXPECT_EQ(reader_refusal("const o = function() { return { [k]: 1 }; };", data_reader),
            "not implemented: props key only support string-based syntax");
  // A number is refused as a key just like a computed one, although the quoted `'d-e'` above is
  // accepted.
  EXPECT_EQ(reader_refusal("const o = function() { return { 1: 1 }; };", data_reader),
            "not implemented: props key only support string-based syntax");
}

void provide_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  auto stmts = pages::collect_provide_calls(v, refusals);
  // A missing result and an empty list would both print nothing, so the missing one gets the
  // marker `no_object`. That separates `provider`, where no object is found, from `{ d }`, where
  // one is found but makes no call.
  if (!stmts) out.stmts.push_back(tk::expr_stmt(SourceSpan(), components::name_expr("no_object")));
  else out.stmts = std::move(*stmts);
}

TEST(DataProvide, Provide) {
  // The shorthand `d` and the spread make no call, while `d: d` does, and a method becomes a
  // function expression. An object is found directly, in a function's return or as an arrow's
  // body, but not in a return inside an `if`, which gives `no_object`.
  expect_table(
      {
          {"const o = { a: 'x', 'b-c'() { return 1; }, d, ...e };", "provide(\"a\", 'x');\nprovide(\"b-c\", function() {\n    return 1;\n});\n"},
          {"const o = function() { return { d }; };", ""},
          {"const o = function() { return { d: d }; };", "provide(\"d\", d);\n"},
          {"const o = () => ({ k: 1 });", "provide(\"k\", 1);\n"},
          {"const o = () => { if (c) { return { k: 1 }; } };", "no_object;\n"},
          {"const o = provider;", "no_object;\n"},
      },
      reader_pass(provide_reader), ts_after);
  EXPECT_EQ(reader_refusal("const o = { [k]: 1 };", provide_reader), "not implemented: props key only support string-based syntax");
}

void inject_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  for (auto& [name, e] : pages::read_inject_option(v, refusals)) {
    out.members.push_back(e.member);
    out.entries.push_back(e.entry);
  }
}

TEST(DataProvide, Inject) {
  // The hole in `['a', , 'c']` is skipped and gives no member. Among the options, a constructor is
  // written as its name in a string, `default: []` becomes `new Array<any?>()`, and the key `bad`
  // leaves no pair.
  expect_table(
      {
          {"const o = ['a', , 'c'];", "class Out {\n    @by(\"$inject\")\n    a: any?;\n    @by(\"$inject\")\n    c: any?;\n}\nconst entries = [\n    [\n        \"a\",\n        _zM([])\n    ],\n    [\n        \"c\",\n        _zM([])\n    ]\n];\n"},
          // Options without a type inject a value of any type; an any type from a single constructor drops its pair.
          {"const o = { a: { from: 'x' }, b: { type: String, from: 'y', default: [] }, c: {}, d: { type: Object, default() { return {}; } }, e: Number, g: { type: [Object], bad: 1 } };", "class Out {\n    @by(\"$inject\")\n    a: any?;\n    @by(\"$inject\")\n    b: string;\n    @by(\"$inject\")\n    c: any?;\n    @by(\"$inject\")\n    d: any;\n    @by(\"$inject\")\n    e: number;\n    @by(\"$inject\")\n    g: any;\n}\nconst entries = [\n    [\n        \"a\",\n        _zM([\n            [\n                \"from\",\n                'x'\n            ]\n        ])\n    ],\n    [\n        \"b\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ],\n            [\n                \"from\",\n                'y'\n            ],\n            [\n                \"default\",\n                new Array<any?>()\n            ]\n        ])\n    ],\n    [\n        \"c\",\n        _zM([])\n    ],\n    [\n        \"d\",\n        _zM([\n            [\n                \"default\",\n                function() {\n                    return {};\n                }\n            ]\n        ])\n    ],\n    [\n        \"e\",\n        _zM([\n            [\n                \"type\",\n                \"Number\"\n            ]\n        ])\n    ],\n    [\n        \"g\",\n        _zM([\n            [\n                \"type\",\n                [\n                    \"Object\"\n                ]\n            ]\n        ])\n    ]\n];\n"},
      },
      reader_pass(inject_reader), ts_after);
  EXPECT_EQ(reader_refusal("const o = { [k]: String };", inject_reader), "not implemented: props key only support string-based syntax");
  // The key rule also holds one level down, inside the options of a single injection.
  EXPECT_EQ(reader_refusal("const o = { a: { 1: String } };", inject_reader), "not implemented: props key only support string-based syntax");
  // An injection the class would not get is refused.
  EXPECT_EQ(reader_refusal("const o = ['a', 1];", inject_reader), "an injected name is no string: write inject: ['name', ...]");
  EXPECT_EQ(reader_refusal("const o = { f: 1 };", inject_reader),
            "the inject 'f' is neither a type nor an options object: write f: { type: T, from: 'key' }");
  EXPECT_EQ(reader_refusal("const o = { theme };", inject_reader),
            "an inject entry is no name with its options: write name: { type: T, from: 'key' }");
  EXPECT_EQ(reader_refusal("const o = injected;", inject_reader),
            "the inject option is neither a list of names nor an object: write inject: ['name'] or inject: { name: { type: T, from: 'key' } }");
}

}  // namespace
}  // namespace zek::kotlin_pass_test
