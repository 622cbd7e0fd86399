// Data classes made Codable, and the typed JSON calls that say which ones are decoded.
#include <gtest/gtest.h>

#include "swift_pass_support.h"
#include "transforms/common/module_name_tables.h"
#include "transforms/swift/codable.h"
#include "transforms/swift/json_type_args.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;

// The Codable pass over the module, with its record filled from the module's object-type
// aliases as the chain fills it; `pure` for pure Swift output.
Pass codable(bool pure = false) {
  // The flag is captured by value because the returned pass runs after this function has returned,
  // when a reference to the parameter would dangle.
  return [pure](Module& m) {
    // The tables are built inside the lambda, so each module starts with empty ones. One pass
    // object serves a whole table of rows, and aliases such as P or A recur there with different
    // meanings.
    transforms::ModuleNameTables tables;
    // This has to come before the state is built, since the next line moves the collected aliases
    // out of the tables. With no aliases recorded, a class named in JSON.parse<P> would not be
    // matched to a decoded type.
    transforms::collect_module_names(tables, m);
    // The three values are positional: the alias table, an empty start for what the pass collects,
    // and the output flavour. The alias table is moved and not read from tables again.
    swift::CodableState state{std::move(tables.object_types), {}, pure};
    // One run covers both halves of the work: the typed JSON calls are rewritten and the data
    // classes get their members. The first row of the class table depends on this, because P
    // becomes Codable there just because a JSON.parse<P> call names it.
    swift::SwiftCodableDataClass(state).run(m);
  };
}

// The typed JSON calls alone; the Codable type set, in its order, is appended to the module as
// one name, codable_A_B.
Pass json_calls() {
  // Builds its own state for each module, like the pass above, but keeps hold of it after the
  // visit so that the collected type names can be printed.
  return [](Module& m) {
    transforms::ModuleNameTables tables;
    transforms::collect_module_names(tables, m);
    // The flavour is fixed to false here; the rows for this pass look at call arguments and
    // collected names, not at generated class members.
    swift::CodableState state{std::move(tables.object_types), {}, false};
    // The pass has to record into this very state object, because codable_types is read from it
    // once the visit is over.
    swift::JsonTypeArgRewriter pass(state);
    // Rewrites the statements in place, so the type aliases stay in the printed module ahead of
    // the changed calls. Each expected text therefore repeats the aliases of its input.
    visit::visit_mut_with(m.body, pass);
    // The bare prefix is also a result: a module in which nothing was collected ends in the
    // statement codable; and so the test can tell an empty set from a skipped check.
    std::string names = "codable";
    // Iteration order becomes part of the expected text. For JSON.parse<Person>, where Person has
    // a home of type Address and friends of type Person[], the name grows from codable to
    // codable_Person to codable_Person_Address, and the second sight of Person adds nothing.
    for (const auto& n : state.codable_types) names.append("_").append(n.str());
    // Added after the visit, so the pass does not see this marker and it prints as the last
    // statement. An identifier serves as the carrier because it goes through the ordinary module
    // print, which lets one string comparison check both the rewritten calls and the collected
    // set.
    m.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), Box<Expr>(Ident{SourceSpan(), Atom(names), false})})));
  };
}

// A recognised call passes its type argument on as a last value argument: JSON.parse<Person>(s)
// becomes JSON.parse(s, GENERIC_TYPE_SELF as Person). ZEKJSONObject.assign needs the label type =
// in front of it, and ZEKiOS.getExtApiProvider, which had no arguments, gets it as its sole one.
// Calls that are not recognised also print without type arguments, so their absence proves
// nothing; the GENERIC_TYPE_SELF argument and the codable suffix are what show a rewrite.
TEST(JsonTypeArgRewriter, Table) {
  // Rewriting and collecting are separate results, and the rows keep them apart. JSON.parse<K> for
  // a class K is rewritten yet the marker stays codable, while JSON.parse<A | B> keeps the union
  // whole in the argument and yields codable_A_B. In the nested row, JSON.stringify<B> is not a
  // decoding call, so B is missing from the marker although it is a known alias.
  expect_table(
      {
          {"type Person = { name: string }; JSON.parse<Person>(s);",
           "type Person = {\n    name: string;\n};\nJSON.parse(s, GENERIC_TYPE_SELF as Person);\ncodable_Person;\n"},
          {"type Person = { name: string }; ZEKJSONObject.assign<Person>(a, b);",
           "type Person = {\n    name: string;\n};\nZEKJSONObject.assign(a, b, type = GENERIC_TYPE_SELF as Person);\ncodable_Person;\n"},
          {"type P = { n: number }; ZEKiOS.getExtApiProvider<P>();",
           "type P = {\n    n: number;\n};\nZEKiOS.getExtApiProvider(GENERIC_TYPE_SELF as P);\ncodable_P;\n"},
          // Not recognised: no or two type arguments, another method or object, a computed member.
          {"type P = { n: number }; JSON.parse(s); JSON.parse<P, P>(s); JSON.stringify<P>(v); foo.parse<P>(s); "
           "JSON['parse']<P>(s);",
           "type P = {\n    n: number;\n};\nJSON.parse(s);\nJSON.parse(s);\nJSON.stringify(v);\nfoo.parse(s);\nJSON['parse'](s);\ncodable;\n"},
          // Unions stay whole and collect each member; optional layers go from the argument.
          {"type A = { a: number }; type B = { b: number }; JSON.parse<A | B>(s);",
           "type A = {\n    a: number;\n};\ntype B = {\n    b: number;\n};\nJSON.parse(s, GENERIC_TYPE_SELF as A | B);\ncodable_A_B;\n"},
          {"type A = { a: number }; JSON.parse<A[]>(s);",
           "type A = {\n    a: number;\n};\nJSON.parse(s, GENERIC_TYPE_SELF as A[]);\ncodable_A;\n"},
          // Aliases reached through members join; a self reference is added once.
          {"type Address = { city: string }; type Person = { home: Address; friends: Person[] }; JSON.parse<Person>(s);",
           "type Address = {\n    city: string;\n};\ntype Person = {\n    home: Address;\n    friends: Person[];\n};\nJSON.parse(s, GENERIC_TYPE_SELF as Person);\ncodable_Person_Address;\n"},
          // A type that is no object-type alias adds nothing, but the call is rewritten.
          {"class K {} JSON.parse<K>(s); JSON.parse<string>(s);",
           "class K {\n}\nJSON.parse(s, GENERIC_TYPE_SELF as K);\nJSON.parse(s, GENERIC_TYPE_SELF as string);\ncodable;\n"},
          // Inner calls first.
          {"type A = { a: number }; type B = { b: number }; JSON.parse<A>(JSON.stringify<B>(x));",
           "type A = {\n    a: number;\n};\ntype B = {\n    b: number;\n};\nJSON.parse(JSON.stringify(x), GENERIC_TYPE_SELF as A);\ncodable_A;\n"},
          // A function type in parentheses.
          {"JSON.parse<() => void>(s);",
           "JSON.parse(s, GENERIC_TYPE_SELF as (() => void));\ncodable;\n"},
      },
      json_calls());
}

// A class is extended when it has the struct decorator and is either declared Codable already or
// named by a typed JSON call. The enum, the decoding init and encode are then appended in that
// order after the existing members. With @SerializedName('user_name') on name, the JSON key
// appears just in the enum, as case name = "user_name"; the init and encode go on using .name. The
// optional nick has no decorator, so it is listed as a plain case and goes through decodeIfPresent
// and encodeIfPresent.
TEST(SwiftCodableDataClass, Table) {
  // The question mark, not the type, selects the IfPresent calls: n?: number gets them, but u:
  // string | undefined uses plain decode and encode. Each of the three generated members is held
  // back on its own. A class with its own init labelled from still gains the enum and encode, and
  // one with its own encode and a static CodingKeys gains just the init, even though that
  // CodingKeys is a plain property. An untyped property such as x; is left out of the enum and
  // both bodies, which leaves the container line as the whole body.
  expect_table(
      {
          // The Part's example: a JSON key, an optional property.
          {"type P = { a: number }; JSON.parse<P>(s); @struct class P { @SerializedName('user_name') name: string; nick?: string; }",
           "type P = {\n    a: number;\n};\nJSON.parse(s, GENERIC_TYPE_SELF as P);\n@struct\nclass P implements Codable {\n    @SerializedName('user_name')\n    name: string;\n    nick?: string;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case name = \"user_name\"; case nick };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.name = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as string, forKey = .name, decoder));\n        this.nick = ZEKiOS.try(container.decodeIfPresent(GENERIC_TYPE_SELF as string, forKey = .nick, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(name, forKey = .name, encoder));\n        ZEKiOS.try(container.encodeIfPresent(nick, forKey = .nick, encoder));\n    }\n}\n"},
          // A struct class that nothing decodes stays; so does a Codable class without struct.
          {"@struct class A { x: number; } class B implements Codable { x: number; }",
           "@struct\nclass A {\n    x: number;\n}\nclass B implements Codable {\n    x: number;\n}\n"},
          // Already Codable: the members, but no second Codable entry.
          {"@struct class A implements Codable { x: number; }",
           "@struct\nclass A implements Codable {\n    x: number;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case x };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.x = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as number, forKey = .x, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(x, forKey = .x, encoder));\n    }\n}\n"},
          // A string key that is an identifier is the property's name.
          {"@struct class A implements Codable { ['x']: number; }",
           "@struct\nclass A implements Codable {\n    ['x']: number;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case x };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.x = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as number, forKey = .x, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(x, forKey = .x, encoder));\n    }\n}\n"},
          // No typed properties: the empty enum text.
          {"@struct class A implements Codable { x; m() {} }",
           "@struct\nclass A implements Codable {\n    x;\n    m() {}\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey {  };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n    }\n}\n"},
          // Optional booleans decode and encode without IfPresent unless the output is pure Swift.
          {"@struct class A implements Codable { b?: boolean; n?: number; u: string | undefined; }",
           "@struct\nclass A implements Codable {\n    b?: boolean;\n    n?: number;\n    u: string | undefined;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case b; case n; case u };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.b = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as boolean, forKey = .b, decoder));\n        this.n = ZEKiOS.try(container.decodeIfPresent(GENERIC_TYPE_SELF as number, forKey = .n, decoder));\n        this.u = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as string | undefined, forKey = .u, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(b, forKey = .b, encoder));\n        ZEKiOS.try(container.encodeIfPresent(n, forKey = .n, encoder));\n        ZEKiOS.try(container.encode(u, forKey = .u, encoder));\n    }\n}\n"},
          // A function-typed property; the first SerializedName with a string wins.
          {"@struct class A implements Codable { @SerializedName(k) @SerializedName('k2') @SerializedName('k3') f: () => void; }",
           "@struct\nclass A implements Codable {\n    @SerializedName(k)\n    @SerializedName('k2')\n    @SerializedName('k3')\n    f: () => void;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case f = \"k2\" };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.f = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as (() => void), forKey = .f, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(f, forKey = .f, encoder));\n    }\n}\n"},
          // A JSON key with a quote, a backslash and a newline is escaped in the enum text.
          {"@struct class A implements Codable { @SerializedName('a\"b\\\\c\\nd') x: number; }",
           "@struct\nclass A implements Codable {\n    @SerializedName('a\"b\\\\c\\nd')\n    x: number;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case x = \"a\\\"b\\\\c\\nd\" };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.x = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as number, forKey = .x, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(x, forKey = .x, encoder));\n    }\n}\n"},
          // Static properties belong to the type: neither decoded nor encoded nor listed.
          {"@struct class A implements Codable { static s: number; x: number; }",
           "@struct\nclass A implements Codable {\n    static s: number;\n    x: number;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case x };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.x = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as number, forKey = .x, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(x, forKey = .x, encoder));\n    }\n}\n"},
          // A class's own CodingKeys, init(from:) and encode(to:) stay alone.
          {"@struct class A implements Codable { x: number; init(@argumentLabel('from') d: Decoder) {} }",
           "@struct\nclass A implements Codable {\n    x: number;\n    init(\n    @argumentLabel('from')\n    d: Decoder) {}\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case x };\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encode(x, forKey = .x, encoder));\n    }\n}\n"},
          {"@struct class A implements Codable { x: number; encode(to: Encoder) {} static CodingKeys = 1; }",
           "@struct\nclass A implements Codable {\n    x: number;\n    encode(to: Encoder) {}\n    static CodingKeys = 1;\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.x = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as number, forKey = .x, decoder));\n    }\n}\n"},
          // Nested data classes: in a function, made Codable; in a method, not seen.
          {"function f() { @struct class A implements Codable { x: number; } } class K { m() { @struct class B implements Codable { y: number; } } }",
           "function f() {\n    @struct\n    class A implements Codable {\n        x: number;\n        JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case x };\n        @required\n        @throws\n        public init(\n        @argumentLabel(\"from\")\n        decoder: Decoder) {\n            const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n            this.x = ZEKiOS.try(container.decode(GENERIC_TYPE_SELF as number, forKey = .x, decoder));\n        }\n        @throws\n        encode(\n        @argumentLabel(\"to\")\n        encoder: Encoder) {\n            const container = encoder.container(keyedBy = CodingKeys.self);\n            ZEKiOS.try(container.encode(x, forKey = .x, encoder));\n        }\n    }\n}\nclass K {\n    m() {\n        @struct\n        class B implements Codable {\n            y: number;\n        }\n    }\n}\n"},
      },
      codable());
}

// The same optional boolean gives different calls in the two flavours. With pure off, b?: boolean
// is read by decode and written by encode; with pure on, it is treated like other optional
// properties and uses decodeIfPresent and encodeIfPresent.
TEST(SwiftCodableDataClass, PureSwiftOptionalBooleans) {
  // The input is the b property of the mixed b, n, u row in the table above, so a change to how
  // optional booleans are handled has to be checked against both expected texts. The argument true
  // is what selects pure output.
  expect_table({{"@struct class A implements Codable { b?: boolean; }",
           "@struct\nclass A implements Codable {\n    b?: boolean;\n    JSON_PARSE_CODING_KEYS_ENUM = enum CodingKeys: String, CodingKey { case b };\n    @required\n    @throws\n    public init(\n    @argumentLabel(\"from\")\n    decoder: Decoder) {\n        const container = ZEKiOS.try(decoder.container(keyedBy = CodingKeys.self));\n        this.b = ZEKiOS.try(container.decodeIfPresent(GENERIC_TYPE_SELF as boolean, forKey = .b, decoder));\n    }\n    @throws\n    encode(\n    @argumentLabel(\"to\")\n    encoder: Encoder) {\n        const container = encoder.container(keyedBy = CodingKeys.self);\n        ZEKiOS.try(container.encodeIfPresent(b, forKey = .b, encoder));\n    }\n}\n"}}, codable(true));
}

}  // namespace
}  // namespace zek::swift_pass_test
