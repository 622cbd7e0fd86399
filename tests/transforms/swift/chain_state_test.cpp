// The chain's state from the road's options and the module's declaration index, and the
// boolean-type test.
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "transforms/swift/bool_types.h"
#include "transforms/swift/chain_state.h"

namespace zek::swift_pass_test {
namespace {

using namespace zek::ast;
using swift::SwiftPassChain;
using swift::SwiftTransformOptions;

// A chain cannot be built without a callback class name, which NoCallbackClassIsAnInternalError
// checks with a default-constructed value. Tests that change one option therefore start from this
// base, so that what they see comes from that option alone.
SwiftTransformOptions options() {
  SwiftTransformOptions o;
  o.callback_class_name = "ZEKCallback";
  o.json_object_class_name = "ZEKJSONObject";
  return o;
}

// The parsed module and the hygiene holder both end with this call, while the tests go on reading
// the returned chain, so the chain's tables must not point into either. The default empty source
// gives an index without declarations, which is enough for tests that look at the options only.
SwiftPassChain chain(SwiftTransformOptions o, std::string_view src = "") {
  pass_test::HygieneHolder h;
  Module m = pass_test::parse(src);
  return SwiftPassChain(std::move(o), road_index(m));
}

// The names the chain's renamer gives the built-ins, as printed.
std::string renamed(const SwiftPassChain& c) {
  // The eight names fall into three groups: the first five are renamed under all the options tried
  // here, Array and Map depend on the options, and Number stays, since a renamer of its own turns
  // it into NSNumber.
  return ts_after("Error; RegExp; Symbol; Set; Promise; Array; Map; Number;", [&](Module& m) {
    // The chain arrives const and the visit takes a visitor it may change, so the renamer is
    // copied out and the copy does the work.
    transforms::IdentMapRenamer r = *c.renamer;
    visit::visit_mut_with(m.body, r);
  });
}

// Pure Swift renames both Array and Map, while each runtime flag renames its own container and
// leaves the other. Number is in the source to show that no option tried here makes this renamer
// touch it.
TEST(SwiftPassChain, RenameTable) {
  const std::string fixed = "ZEKError;\nZEKRegExp;\nZEKSymbol;\nZEKSet;\nZEKPromise;\n";
  EXPECT_EQ(renamed(chain(options())), fixed + "Array;\nMap;\nNumber;\n");
  auto o = options();
  o.is_pure_swift = true;
  EXPECT_EQ(renamed(chain(o)), fixed + "ZEKArray;\nZEKMap;\nNumber;\n");
  // Each case starts again from options(). Had is_pure_swift stayed set from the case before, Map
  // would come out as ZEKMap and the array flag could not be judged alone.
  o = options();
  o.enable_swift_zek_array = true;
  EXPECT_EQ(renamed(chain(o)), fixed + "ZEKArray;\nMap;\nNumber;\n");
  o = options();
  o.enable_swift_zek_map = true;
  EXPECT_EQ(renamed(chain(o)), fixed + "Array;\nZEKMap;\nNumber;\n");
}

// Each row reads one gate twice, first with the base options and then with the row's options set.
// The first reading shows that the gate really changes, or, where both values are equal, that the
// option leaves it alone.
TEST(SwiftPassChain, Gates) {
  struct Row {
    const char* name;
    // These are plain function pointers, so the lambdas in the table can have no captures. One
    // that captured a local would not convert and would not compile.
    void (*set)(SwiftTransformOptions&);
    bool (*gate)(const SwiftPassChain&);
    // `plain` is the gate's value under the base options and `on` its value once `set` has run.
    // `on` does not mean open: for "new array, pure" the pair is true, false, because pure Swift
    // closes that gate.
    bool plain, on;
  };
  const Row rows[] = {
      {"new array, pure", [](auto& o) { o.is_pure_swift = true; }, [](auto& c) { return c.new_array; }, true, false},
      {"new array, zek arrays", [](auto& o) { o.enable_swift_zek_array = true; }, [](auto& c) { return c.new_array; }, true, false},
      {"new array, zek maps", [](auto& o) { o.enable_swift_zek_map = true; }, [](auto& c) { return c.new_array; }, true, true},
      {"any hashable", [](auto& o) { o.is_pure_swift = true; }, [](auto& c) { return c.any_hashable; }, true, false},
      {"set eraser", [](auto& o) { o.is_pure_swift = true; }, [](auto& c) { return c.set_type_arg_eraser; }, true, false},
      {"js interop, plug-in", [](auto& o) { o.is_plugin = true; }, [](auto& c) { return c.js_interop; }, false, true},
      {"js interop, pure plug-in", [](auto& o) { o.is_plugin = o.is_pure_swift = true; }, [](auto& c) { return c.js_interop; }, false, false},
      {"watch calls", [](auto& o) { o.is_plugin = true; }, [](auto& c) { return c.watch_calls; }, false, true},
      {"default member access", [](auto& o) { o.is_plugin = true; }, [](auto& c) { return c.default_member_access; }, false, true},
      // A plug-in without an id registers no custom element.
      {"custom elements, no id", [](auto& o) { o.is_plugin = true; }, [](auto& c) { return c.custom_elements; }, false, false},
      {"custom elements", [](auto& o) { o.is_plugin = true; o.plugin_id = "kiv-x"; }, [](auto& c) { return c.custom_elements; }, false, true},
      {"objc members", [](auto& o) { o.is_plugin = true; o.package = "p"; }, [](auto& c) { return c.objc_members; }, false, true},
      {"objc members, pure", [](auto& o) { o.is_plugin = o.is_pure_swift = true; o.package = "p"; }, [](auto& c) { return c.objc_members; }, false, false},
      {"objc members, no package", [](auto& o) { o.is_plugin = true; }, [](auto& c) { return c.objc_members; }, false, false},
      {"cloud provider", [](auto& o) { o.kiv_ext_api_provider_service = Atom("svc"); }, [](auto& c) { return c.cloud_provider; }, false, true},
      {"cloud provider, named", [](auto& o) { o.kiv_ext_api_provider_service = Atom("svc"); o.kiv_ext_api_provider_name = Atom("n"); }, [](auto& c) { return c.cloud_provider; }, false, false},
      {"remove imports", [](auto& o) { o.remove_imports = true; }, [](auto& c) { return c.remove_imports; }, false, true},
      {"overload defaults", [](auto& o) { o.param_default_value = true; }, [](auto& c) { return c.overload_defaults; }, false, true},
      {"narrow types", [](auto& o) { o.enable_narrow_type = true; }, [](auto& c) { return c.narrow_type; }, false, true},
      {"kvue app", [](auto& o) { o.is_app = true; }, [](auto& c) { return c.kvue_app; }, false, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.gate(chain(options())), r.plain) << r.name << ", no options";
    auto o = options();
    r.set(o);
    EXPECT_EQ(r.gate(chain(o)), r.on) << r.name;
  }
}

// The options supply the plain values and the small module supplies the tables. It declares an
// object type, a function type and a class, so each alias can be seen to land in its own table and
// not in the other's.
TEST(SwiftPassChain, StatesFromTheIndex) {
  auto o = options();
  o.is_plugin = true;
  o.package = "com.x";
  o.plugin_id = "kiv-video";
  o.kiv_ext_api_provider_service = Atom("svc");
  const SwiftPassChain c = chain(o,
                                 "type P = { a: number }; type F = (x: number) => void; class K {} "
                                 "export { K as Kay, P as Pea };");
  EXPECT_EQ(c.package, "com.x");
  EXPECT_EQ(c.plugin_id, "kiv-video");
  EXPECT_EQ(c.cloud_provider_service, Atom("svc"));
  EXPECT_EQ(c.callback_class_name, "ZEKCallback");
  EXPECT_EQ(c.json_object_class_name, "ZEKJSONObject");
  ASSERT_EQ(c.exported_names.size(), 2u);
  // The set holds the names after `as`, Kay and Pea, and not the local names K and P.
  EXPECT_EQ(*c.exported_names.begin(), Atom("Kay"));
  ASSERT_EQ(c.codable->object_type_aliases.size(), 1u);
  // P is recorded as an object type alias, but that alone does not make it codable: the set of
  // codable types is empty when the chain's state is built.
  EXPECT_TRUE(c.codable->codable_types.empty());
  EXPECT_EQ(c.object_lit_types.size(), 1u);
  ASSERT_EQ(c.fn_type_aliases.size(), 1u);
  EXPECT_EQ(c.fn_type_aliases.begin()->first, Atom("F"));
  // The module above does not mention Map, so this entry does not depend on what the source
  // declares.
  EXPECT_EQ(c.generic_arity_table->at(Atom("Map")), 2);
}

TEST(SwiftPassChain, NoCallbackClassIsAnInternalError) {
  pass_test::expect_abort([] { chain(SwiftTransformOptions{}); }, "the Swift pass options have no callback class name",
                          "no callback class");
}

TEST(SwiftDeclIndex, NullUnionsBecomeOptional) {
  // road_index rewrites the module's types as well as collecting tables. Here it runs as if it
  // were a pass: its index is dropped and the printed module is what gets compared. Whoever builds
  // an index must expect the tree to change too.
  const auto collect = [](Module& m) { road_index(m); };
  expect_table(
      {
          {"let a: string | null; let b: null | string; function f(x: (y: number | null) => void) {}",
           "let a: string?;\nlet b: string?;\nfunction f(x: (y: number?) => void) {}\n"},
          // Three members, and intersections, stay.
          {"let a: string | null | undefined; let b: string & null;",
           "let a: string | null | undefined;\nlet b: string & null;\n"},
      },
      collect);
}

// The tables the road fills, and only those: a pass that read the classes or interfaces would
// find them empty on the road, so it finds them empty here too.
TEST(SwiftDeclIndex, HoldsWhatTheRoadFills) {
  pass_test::HygieneHolder h;
  // The class and the interface are in the source on purpose. Without them the two empty tables
  // checked at the end would prove nothing.
  Module m = pass_test::parse(
      "type P = { a: number }; type F = (x: number) => void; class K { constructor(public k: number) {} } "
      "interface I { i: number } export { K as Kay };");
  const swift::DeclIndex index = road_index(m);
  ASSERT_EQ(index.object_types.size(), 1u);
  EXPECT_EQ(index.object_types.begin()->first, Atom("P"));
  ASSERT_EQ(index.fn_type_aliases.size(), 1u);
  EXPECT_EQ(index.fn_type_aliases.begin()->first, Atom("F"));
  ASSERT_EQ(index.exported_aliases.size(), 1u);
  EXPECT_EQ(*index.exported_aliases.begin(), Atom("Kay"));
  EXPECT_TRUE(index.classes.empty());
  EXPECT_TRUE(index.interfaces.empty());
}

TEST(BoolTypeInfo, Table) {
  using swift::BoolTypeInfo;
  pass_test::HygieneHolder h;
  struct Case {
    const char* type;
    // What the caller already knows about an optional layer further out. It carries into the
    // result: `boolean` with true gives {true, true}.
    bool optional_so_far;
    // nullopt says that the type is not a boolean one. It differs from a value whose first flag is
    // false, which the union without members gives further down.
    std::optional<BoolTypeInfo> want;
  };
  const Case cases[] = {
      {"boolean", false, BoolTypeInfo{true, false}},
      {"boolean", true, BoolTypeInfo{true, true}},
      {"(boolean)", false, BoolTypeInfo{true, false}},
      {"boolean | string", false, std::nullopt},
      {"string", false, std::nullopt},
      // As the road reads boolean | null: the optional type of boolean.
      {"boolean | null", false, BoolTypeInfo{true, true}},
  };
  for (const Case& c : cases) {
    Module m = pass_test::parse(std::string("let x: ") + c.type + ";");
    // Called for its rewriting and not for its index: it turns `boolean | null` into an optional
    // type, which is the form that the tested function then reads.
    road_index(m);
    // Walks from the first statement through the `let` to the annotation of its first variable.
    // The reference points into `m`, so the module has to live until the check is done.
    const TsType& t = *(*m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->decls[0].name.as<BindingIdent>().type_ann)->type_ann;
    EXPECT_EQ(swift::bool_type_info(t, c.optional_so_far), c.want) << c.type;
  }
  // From here the types are built by hand, because a union without members has no spelling in
  // source. The union itself sets the optional flag: two booleans give {true, true}, and no
  // members at all give {false, true}.
  const auto boolean = [] { return Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsBooleanKeyword})); };
  List<Box<TsType>> members;
  members.push_back(boolean());
  members.push_back(boolean());
  const TsType both(TsUnionOrIntersectionType(TsUnionType{SourceSpan(), members}));
  EXPECT_EQ(swift::bool_type_info(both, false), (BoolTypeInfo{true, true}));
  // The same two members as in the union above, so the different answer comes from the kind of
  // type alone.
  const TsType all(TsUnionOrIntersectionType(TsIntersectionType{SourceSpan(), members}));
  EXPECT_EQ(swift::bool_type_info(all, false), std::nullopt);
  EXPECT_EQ(swift::bool_type_info(TsType(TsUnionOrIntersectionType(TsUnionType{SourceSpan(), {}})), false),
            (BoolTypeInfo{false, true}));
  // An optional layer around a parenthesised boolean.
  TsType opt(TsOptionalType{SourceSpan(), Box<TsType>(TsType(TsParenthesizedType{
                                               SourceSpan(), Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsBooleanKeyword}))}))});
  EXPECT_EQ(swift::bool_type_info(opt, false), (BoolTypeInfo{true, true}));
}

}  // namespace
}  // namespace zek::swift_pass_test
