// Props declarations: a props option in (object or array form), each prop's member, map entry and
// cast key out; the cast keys print as cast("name") statements, the optional members as
// optional("name") ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_reader_support.h"
#include "transforms/pages/object_items.h"
#include "transforms/pages/prop_declarations.h"
#include "transforms/toolkit/syntax_builders.h"
#include "utils/prop_names.h"

namespace zek::kotlin_pass_test {
namespace {

// The printed class does not show which members are optional: each optional one adds an
// optional("name") statement.
void add(pages::PropDeclaration d, ReaderOut& out) {
  // Read the flag and the key before the member is moved into out.members below, because p refers
  // into d.member. The member has to be a class property whose key is an identifier. For flag:
  // Boolean this statement comes first, so the output is optional("flag"); followed by
  // cast("flag");.
  if (const auto& p = d.member.as<ast::ClassProp>(); p.is_optional)
    out.stmts.push_back(tk::expr_stmt(SourceSpan(), components::call_expr(components::name_expr("optional"),
                                                                          tk::args(components::str_expr(p.key.as<ast::Ident>().sym.str())))));
  out.members.push_back(std::move(d.member));
  out.entries.push_back(std::move(d.entry));
  // The cast key is independent of the optional flag: title: String gives no cast statement, size
  // with default: 1 gives cast("size") but no optional("size"), and s2 with a null default gets
  // both.
  if (d.cast_key)
    out.stmts.push_back(tk::expr_stmt(SourceSpan(), components::call_expr(components::name_expr("cast"),
                                                                          tk::args(components::str_expr(d.cast_key->str())))));
}

// `cls` is named in externalClasses; `bound` stands for { b: String }, `loop` and `back` for
// each other.
void props_reader(ast::Expr& v, ReaderOut& out, components::Refusals& refusals) {
  // A prop with this name loses its declared type: cls: String gives a member of type any? and an
  // entry with a null type plus externalClasses and skipCheck set to true.
  static const std::vector<Atom> external{Atom("cls")};
  // Built once, on the first call, and kept for the whole run, because idents stores its address.
  // The lambda returns the expression by value, so the static is not a pointer into the module,
  // which is destroyed when the lambda ends.
  static const ast::Expr bound = [] {
    pass_test::HygieneHolder hygiene;
    ast::Module m = pass_test::parse("const o = { b: String };");
    return *first_const_value(m);
  }();
  // A lookup that kept following names would go from loop to back and round again without end. The
  // row const o = loop; therefore expects empty output: no member, no entry and no names.
  static const ast::Expr loop = *components::name_expr("back");
  static const ast::Expr back = *components::name_expr("loop");
  const pages::PropsIdentMap idents{{Atom("bound"), &bound}, {Atom("loop"), &loop}, {Atom("back"), &back}};
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
  // Collects a name per declaration met, not per resulting prop: { a: String, ...rest, b() {},
  // 'a': Number } yields one member a, of type number, but the names a a.
  std::vector<Atom> names;
  // Each declaration is moved out of the returned container, which the range-for keeps alive until
  // the loop ends. The order of the results becomes the order of the printed members and entries.
  for (auto& [name, d] : pages::collect_props(v, member_types, names, idents, &external, refusals)) add(std::move(d), out);
  // The check has to follow the loop, since the call in its header fills names. Skipping an empty
  // list lets sources without props print nothing at all instead of an empty string statement.
  if (!names.empty()) {
    std::string list;
    for (const Atom& n : names) list += std::string(n.str()) + " ";
    out.stmts.push_back(tk::expr_stmt(SourceSpan(), components::str_expr(list)));
  }
}

// A row pairs a source with its full printed result: class, entries, optional and cast statements,
// then the names. In the array form the number 1 and the hole are passed over, leaving title and b
// with type any and empty maps. In the object form spreads, methods, and values such as n: 1 and
// m: a.b declare nothing and add no name.
TEST(PropDeclarations, Props) {
  // The member type and the type pair can differ. [String, null] drops the null from both;
  // [String, Number] gives any but keeps both names; a plain Object gives any and an empty map,
  // while [Object] keeps its pair; Map<string, number> stays on the member and becomes "Object" in
  // the map. Pairs keep source order, so s2 lists default before type. Both required: false and
  // required: 1 leave the prop optional, and the 1, like validator: 42, is not forwarded.
  expect_table(
      {
          {"const o = ['title', 1, , 'b'];", "class Out {\n    @by(\"$props\")\n    title: any;\n    @by(\"$props\")\n    b: any;\n}\nconst entries = [\n    [\n        \"title\",\n        _zM([])\n    ],\n    [\n        \"b\",\n        _zM([])\n    ]\n];\noptional(\"title\");\noptional(\"b\");\n\"title b \";\n"},
          // Only the objects of mergeModels declare props; a name is followed once through its bindings.
          {"const o = mergeModels({ a: Number }, ['x'], ...y);", "class Out {\n    @by(\"$props\")\n    a: number;\n}\nconst entries = [\n    [\n        \"a\",\n        _zM([\n            [\n                \"type\",\n                \"Number\"\n            ]\n        ])\n    ]\n];\noptional(\"a\");\n\"a \";\n"},
          {"const o = bound;", "class Out {\n    @by(\"$props\")\n    b: string;\n}\nconst entries = [\n    [\n        \"b\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ]\n        ])\n    ]\n];\noptional(\"b\");\n\"b \";\n"},
          {"const o = loop;", ""},
          {"const o = unbound;", ""},
          {"const o = { a: String, ...rest, b() {}, 'a': Number };", "class Out {\n    @by(\"$props\")\n    a: number;\n}\nconst entries = [\n    [\n        \"a\",\n        _zM([\n            [\n                \"type\",\n                \"Number\"\n            ]\n        ])\n    ]\n];\noptional(\"a\");\n\"a a \";\n"},
          {"const o = { title: String, flag: Boolean, u: User, n: 1, m: a.b };", "class Out {\n    @by(\"$props\")\n    title: string;\n    @by(\"$props\")\n    flag: boolean;\n    @by(\"$props\")\n    u: User;\n}\nconst entries = [\n    [\n        \"title\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ]\n        ])\n    ],\n    [\n        \"flag\",\n        _zM([\n            [\n                \"type\",\n                \"Boolean\"\n            ]\n        ])\n    ],\n    [\n        \"u\",\n        _zM([\n            [\n                \"type\",\n                \"User\"\n            ]\n        ])\n    ]\n];\noptional(\"title\");\noptional(\"flag\");\ncast(\"flag\");\noptional(\"u\");\n\"title flag u \";\n"},
          {"const o = { size: { type: Number, default: 1 }, s2: { default: null, type: Number } };", "class Out {\n    @by(\"$props\")\n    size: number;\n    @by(\"$props\")\n    s2: number;\n}\nconst entries = [\n    [\n        \"size\",\n        _zM([\n            [\n                \"type\",\n                \"Number\"\n            ],\n            [\n                \"default\",\n                1\n            ]\n        ])\n    ],\n    [\n        \"s2\",\n        _zM([\n            [\n                \"default\",\n                null\n            ],\n            [\n                \"type\",\n                \"Number\"\n            ]\n        ])\n    ]\n];\ncast(\"size\");\noptional(\"s2\");\ncast(\"s2\");\n\"size s2 \";\n"},
          {"const o = { name: { type: String, required: true }, n2: { type: String, required: false }, v: { validator: 42, required: 1 } };", "class Out {\n    @by(\"$props\")\n    name: string;\n    @by(\"$props\")\n    n2: string;\n    @by(\"$props\")\n    v: any?;\n}\nconst entries = [\n    [\n        \"name\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ],\n            [\n                \"required\",\n                true\n            ]\n        ])\n    ],\n    [\n        \"n2\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ],\n            [\n                \"required\",\n                false\n            ]\n        ])\n    ],\n    [\n        \"v\",\n        _zM([])\n    ]\n];\noptional(\"n2\");\noptional(\"v\");\n\"name n2 v \";\n"},
          {"const o = { list: { type: Array, default: [] }, l2: { type: Array as PropType<string[]>, default: () => [] } };", "class Out {\n    @by(\"$props\")\n    list: any?[];\n    @by(\"$props\")\n    l2: string[];\n}\nconst entries = [\n    [\n        \"list\",\n        _zM([\n            [\n                \"type\",\n                \"Array\"\n            ],\n            [\n                \"default\",\n                new Array<any?>()\n            ]\n        ])\n    ],\n    [\n        \"l2\",\n        _zM([\n            [\n                \"type\",\n                \"Array\"\n            ],\n            [\n                \"default\",\n                ()=>[]\n            ]\n        ])\n    ]\n];\ncast(\"list\");\ncast(\"l2\");\n\"list l2 \";\n"},
          {"const o = { obj: { type: Object }, o2: { type: [Object] }, u: { type: [String, null] }, u2: { type: [String, Number] } };", "class Out {\n    @by(\"$props\")\n    obj: any;\n    @by(\"$props\")\n    o2: any;\n    @by(\"$props\")\n    u: string;\n    @by(\"$props\")\n    u2: any;\n}\nconst entries = [\n    [\n        \"obj\",\n        _zM([])\n    ],\n    [\n        \"o2\",\n        _zM([\n            [\n                \"type\",\n                [\n                    \"Object\"\n                ]\n            ]\n        ])\n    ],\n    [\n        \"u\",\n        _zM([\n            [\n                \"type\",\n                [\n                    \"String\"\n                ]\n            ]\n        ])\n    ],\n    [\n        \"u2\",\n        _zM([\n            [\n                \"type\",\n                [\n                    \"String\",\n                    \"Number\"\n                ]\n            ]\n        ])\n    ]\n];\noptional(\"obj\");\noptional(\"o2\");\noptional(\"u\");\noptional(\"u2\");\n\"obj o2 u u2 \";\n"},
          {"const o = { m: { type: Map<string, number> }, d: { default() { return 1; }, validator(x) { return x; } } };", "class Out {\n    @by(\"$props\")\n    m: Map<string, number>;\n    @by(\"$props\")\n    d: any?;\n}\nconst entries = [\n    [\n        \"m\",\n        _zM([\n            [\n                \"type\",\n                \"Object\"\n            ]\n        ])\n    ],\n    [\n        \"d\",\n        _zM([\n            [\n                \"default\",\n                function() {\n                    return 1;\n                }\n            ],\n            [\n                \"validator\",\n                function(x) {\n                    return x;\n                }\n            ]\n        ])\n    ]\n];\noptional(\"m\");\noptional(\"d\");\n\"m d \";\n"},
          // skipCheck drops the type pair unless it is literally false; it is never forwarded.
          {"const o = { c: { type: String, skipCheck: true }, c2: { type: String, skipCheck: false }, c3: { type: String, skipCheck: x } };", "class Out {\n    @by(\"$props\")\n    c: string;\n    @by(\"$props\")\n    c2: string;\n    @by(\"$props\")\n    c3: string;\n}\nconst entries = [\n    [\n        \"c\",\n        _zM([])\n    ],\n    [\n        \"c2\",\n        _zM([\n            [\n                \"type\",\n                \"String\"\n            ]\n        ])\n    ],\n    [\n        \"c3\",\n        _zM([])\n    ]\n];\noptional(\"c\");\noptional(\"c2\");\noptional(\"c3\");\n\"c c2 c3 \";\n"},
          {"const o = { cls: String, d: Date, f: { type: Boolean as PropType<boolean> } };", "class Out {\n    @by(\"$props\")\n    cls: any?;\n    @by(\"$props\")\n    d: Date;\n    @by(\"$props\")\n    f: boolean;\n}\nconst entries = [\n    [\n        \"cls\",\n        _zM([\n            [\n                \"type\",\n                null\n            ],\n            [\n                \"externalClasses\",\n                true\n            ],\n            [\n                \"skipCheck\",\n                true\n            ]\n        ])\n    ],\n    [\n        \"d\",\n        _zM([\n            [\n                \"type\",\n                \"Date\"\n            ]\n        ])\n    ],\n    [\n        \"f\",\n        _zM([\n            [\n                \"type\",\n                \"Boolean\"\n            ]\n        ])\n    ]\n];\noptional(\"cls\");\noptional(\"d\");\noptional(\"f\");\n\"cls d f \";\n"},
      },
      reader_pass(props_reader), ts_after);
  // A computed key inside a prop's options refuses the input with a message. This differs from the
  // prop level, where an unusable item such as b() {} is passed over silently.
  EXPECT_EQ(reader_refusal("const o = { p: { [k]: 1 } };", props_reader), "not implemented: props key only support string-based syntax");
  // A numeric key is refused with the same message, even though its value is known here: the rule
  // depends on how the key is written.
  EXPECT_EQ(reader_refusal("const o = { p: { 1: 1 } };", props_reader), "not implemented: props key only support string-based syntax");
}

// Calls build_prop_declaration directly, because props_reader keeps its member_types local and
// starts it empty, so a previously recorded type could not be set up or inspected through the
// table.
TEST(PropDeclarations, MemberTypes) {
  pass_test::HygieneHolder hygiene;
  // The options name String, yet the last check expects an optional type: being listed as external
  // outweighs the declared type.
  ast::Module m = pass_test::parse("const o = { type: [String] };");
  std::unordered_map<Atom, ast::TsTypeAnn> member_types;
  // Seeding cls first lets the test tell replacing from inserting: a call that kept existing
  // entries would leave this type in place.
  member_types.insert_or_assign(Atom("cls"), toolkit::make_any_type_ann());
  const std::vector<Atom> external{Atom("cls")};
  components::Refusals refusals;
  auto d = pages::build_prop_declaration(Atom("cls"), first_const_value(m), member_types, SourceSpan(), SourceSpan(), &external, refusals);
  ASSERT_TRUE(d);
  // The external class's type replaces the one recorded before.
  EXPECT_TRUE(member_types.at(Atom("cls")).type_ann->is<ast::TsOptionalType>());
}

}  // namespace
}  // namespace zek::kotlin_pass_test
