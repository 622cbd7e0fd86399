// The Swift pass chain: its rows in run order, the gates the options decide, the rows that run
// (and those passed over while their pass is not built), the refusal of an option that turns
// on a pass this build does not have, and small programs through the whole chain printed by
// the Swift printer.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "codegen/swift/emitter.h"
#include "common/hygiene.h"
#include "driver/targets/swift/swift_passes.h"
#include "pass_test_support.h"
#include "swift_pass_support.h"
#include "tests/support/pass_harness.h"
#include "tests/support/swift_option_sets.h"
#include "transforms/common/source_positions.h"

namespace zek::driver {
namespace {

using swift::SwiftTransformOptions;

// The expected order of the whole table, compared name by name with the built chain and, after a
// run, with its timings. A pass that is added, dropped or moved has to change here too. The order
// carries meaning: SwiftInstanceofRewriter stands before SwiftNumberRenamer, and `y instanceof
// Number` ends up as a test against `NSNumber.self`.
const std::vector<std::string> kRows = {
    "SwiftImplementsRewriter", "cloud_provider_step", "import_removal_step", "CaptureListRewriter",
    "ExtApiRequestRewriter", "SwiftSwitchDefaultAdder", "SwiftNewArrayRewriter", "SwiftGetSetRewriter",
    "AndroidViewRewriter", "SwiftInstanceofRewriter", "DeclarationStmtRewriter", "EtsImportRewriter",
    "AutoImportInjector", "OperatorsLowering", "SwiftObjectPropExpander", "EtsImportScanner", "JsPromiseTransform",
    "js_interop_step", "TypeAliasClassGenerator", "ObjectLitLowering", "AvailabilityAttrRewriter",
    "import_declaration_step", "error_code_decl_step", "AutoImportRefScanner", "SwiftImportAliasRewriter",
    "OverrideParamSuppressor", "OverloadCallRewriter", "SwiftDateRewriter", "RegExpLiteralLowering",
    "SwiftBooleanRenamer", "SwiftNumberRenamer", "SwiftSetTypeArgEraser", "WatchCallRewriter", "ParamReassignRewriter",
    "DollarIdentRenamer", "SwiftCustomElementRegistrar", "SwiftObjcMembers", "SwiftStructInitRewriter",
    "SwiftCodableDataClass", "SwiftFnArgToArrowRewriter", "SwiftPromiseLowering", "LoopsLowering", "AccessorPropMerger",
    "AutoImportNameMatcher", "OperatorAssignRewriter", "export_unwrapping_step", "SwiftDefaultMemberAccess",
    "NumberLowering", "kvue_app_step", "SwiftArgumentLabelRewriter", "TypeofCheckRewriter", "SwiftIfTypeGuardBuilder",
    "IdentMapRenamer", "SwiftErrorRewriter", "ForInOfLowering", "CloudFunctionCallRewriter", "TypeAnnRewriter",
    "SwiftEscapingClosures", "SwiftAnyHashableRewriter", "SwiftWorkerTaskInit", "sort_module_items",
    "StrictEqualities", "SwiftFinallyExits", "EnumDeclMerger", "EnumValueReads", "SwiftInterfaceObjects",
    "SwiftNamedFunctions", "SwiftArraySpreads", "SwiftResultTypes", "SwiftBareTemporaries", "SwiftUnwritableForms",
    "bind_default_export_values",
};

// The rows whose gate is an option; every other row is always on.
const std::set<std::string> kOptionalRows = {
    "cloud_provider_step",  "import_removal_step",      "SwiftNewArrayRewriter",
    "js_interop_step",      "OverloadCallRewriter",     "SwiftSetTypeArgEraser",
    "WatchCallRewriter",    "SwiftCustomElementRegistrar", "SwiftObjcMembers",
    "export_unwrapping_step", "SwiftDefaultMemberAccess", "kvue_app_step",
    "SwiftIfTypeGuardBuilder", "SwiftAnyHashableRewriter",
};

// The rows whose pass this build does not have yet.
const std::set<std::string> kUnbuilt = {
    "js_interop_step",
    "WatchCallRewriter",
};

// What the compile entry always sets.
SwiftTransformOptions base_options() {
  // The callback class name is required: building the chain's state without it throws, which one
  // test below brings about by resetting it. The JSON class name shows up in printed programs, as
  // in `var o = ZEKJSONObject([...])`.
  SwiftTransformOptions o;
  o.callback_class_name = "ZEKCallback";
  o.json_object_class_name = "ZEKJSONObject";
  return o;
}

// The index comes first because taking it also rewrites the module, for example a union of a type
// and null into an optional type. The chain has to be run on this same module afterwards. The
// options are moved away, so callers read what they need from them before the call, and they open
// a hygiene scope around it.
CensusChain chain_for(ast::Module& m, SwiftTransformOptions o) {
  swift::DeclIndex index = swift_pass_test::road_index(m);
  return build_swift_pass_chain(swift::SwiftPassChain(std::move(o), std::move(index)));
}

// The optional rows open under the defaults.
const std::set<std::string> kDefaultOn = {"SwiftNewArrayRewriter", "SwiftSetTypeArgEraser", "SwiftAnyHashableRewriter"};

// `set` is applied on top of base_options(). `on` is a complete list and not a sample: an optional
// row that is open without being listed fails the test just as a listed row that is closed does.
struct GateCase {
  const char* what;
  std::function<void(SwiftTransformOptions&)> set;
  std::set<std::string> on;  // the optional rows whose gate is open; all others closed
};

// The list of names is compared again for each case, so the test also shows that these options do
// not add, drop or move rows. They change the gates and nothing else.
TEST(SwiftChainRun, RowsInOrderWithTheirGates) {
  const GateCase cases[] = {
      {"defaults", [](SwiftTransformOptions&) {}, kDefaultOn},
      {"pure Swift turns off the array, interop, set, objc and AnyHashable rows",
       [](SwiftTransformOptions& o) {
         // The plug-in flag and the package are set as well because without pure Swift they would
         // open js_interop_step and SwiftObjcMembers. Both stay closed here, so pure Swift
         // outweighs them, while the two rows left open need just the plug-in flag.
         o.is_pure_swift = true;
         o.is_plugin = true;
         o.package = "com.kiv";
       },
       {"WatchCallRewriter", "SwiftDefaultMemberAccess"}},
      {"the runtime's arrays turn off the array construction",
       [](SwiftTransformOptions& o) { o.enable_swift_zek_array = true; },
       {"SwiftSetTypeArgEraser", "SwiftAnyHashableRewriter"}},
      {"the runtime's maps leave it on", [](SwiftTransformOptions& o) { o.enable_swift_zek_map = true; }, kDefaultOn},
      {"a provider service without a provider",
       [](SwiftTransformOptions& o) { o.kiv_ext_api_provider_service = Atom("S"); },
       {"cloud_provider_step", "SwiftNewArrayRewriter", "SwiftSetTypeArgEraser", "SwiftAnyHashableRewriter"}},
      {"a provider service and a provider",
       [](SwiftTransformOptions& o) {
         o.kiv_ext_api_provider_service = Atom("S");
         // Naming a provider closes the step again that the service alone opens in the case
         // before, which leaves exactly the default rows.
         o.kiv_ext_api_provider_name = Atom("N");
       },
       kDefaultOn},
      {"a plug-in without an id or a package",
       [](SwiftTransformOptions& o) { o.is_plugin = true; },
       {"SwiftNewArrayRewriter", "js_interop_step", "SwiftSetTypeArgEraser", "WatchCallRewriter",
        "SwiftDefaultMemberAccess", "SwiftAnyHashableRewriter"}},
      {"a plug-in with an id and a package",
       [](SwiftTransformOptions& o) {
         o.is_plugin = true;
         // The id opens SwiftCustomElementRegistrar and the package opens SwiftObjcMembers. The
         // other plug-in rows were already open in the case before, with the flag alone.
         o.plugin_id = "kiv-video";
         o.package = "com.kiv";
       },
       {"SwiftNewArrayRewriter", "js_interop_step", "SwiftSetTypeArgEraser", "WatchCallRewriter",
        "SwiftCustomElementRegistrar", "SwiftObjcMembers", "SwiftDefaultMemberAccess", "SwiftAnyHashableRewriter"}},
      {"an id and a package without the plug-in flag",
       [](SwiftTransformOptions& o) {
         // The same id and package as in the previous case, now without the flag, open nothing:
         // both rows need the plug-in flag as well as their own value.
         o.plugin_id = "kiv-video";
         o.package = "com.kiv";
       },
       kDefaultOn},
      {"imports removed, defaults for parameters, exports unwrapped, an app, narrowing",
       [](SwiftTransformOptions& o) {
         // These five flags open five rows between them, and the rows open by default stay open
         // beside them. Setting them together also shows that they do not close one another.
         o.remove_imports = true;
         o.param_default_value = true;
         o.strip_exports = true;
         o.is_app = true;
         o.enable_narrow_type = true;
       },
       {"import_removal_step", "SwiftNewArrayRewriter", "OverloadCallRewriter", "SwiftSetTypeArgEraser",
        "export_unwrapping_step", "kvue_app_step", "SwiftIfTypeGuardBuilder", "SwiftAnyHashableRewriter"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pass_test::run_in_hygiene_scope([&] {
      // The chain is built and inspected here but not run, so a module with a single declaration
      // is enough.
      ast::Module m = pass_test::parse_module("let a = 1");
      SwiftTransformOptions o = base_options();
      c.set(o);
      CensusChain chain = chain_for(m, std::move(o));
      std::vector<std::string> names;
      for (const auto& row : chain.rows()) {
        names.push_back(std::string(row.name));
        const bool optional = kOptionalRows.contains(std::string(row.name));
        // For a row without a pass, its kind decides what a run does with it: an optional row
        // whose gate is open makes the run fail, and one that always runs is passed over. A wrong
        // kind would thus turn a refusal into silence, or the reverse.
        if (!row.built()) {
          EXPECT_EQ(row.kind == RowGate::Optional, optional) << row.name;
        }
        // For a row that is not optional the expected gate is simply true, whatever the case sets.
        // A row that gains an option has to be added to kOptionalRows, or it fails here in the
        // first case that closes it.
        EXPECT_EQ(row.gate, optional ? c.on.contains(std::string(row.name)) : true) << row.name;
        // Checked in both directions: once a pass gets built, its name must leave kUnbuilt, or
        // this line fails.
        EXPECT_EQ(!row.built(), kUnbuilt.contains(std::string(row.name))) << row.name;
      }
      EXPECT_EQ(names, kRows);
    });
  }
}

// Under the defaults every built row whose gate is open runs, in table order, also over a
// module without items; the unbuilt rows that always run are passed over.
TEST(SwiftChainRun, DefaultRunTakesTheRowsInOrder) {
  // The second source is an empty module. The rows have to run over it as well, so no pass may
  // count on there being a first item.
  for (const char* src : {"let a = [1]; f(a);", ""}) {
    pass_test::run_in_hygiene_scope([&] {
      ast::Module m = pass_test::parse_module(src);
      CensusChain chain = chain_for(m, base_options());
      ASSERT_TRUE(chain.run(m));
      // A run leaves one timing for each row, including the rows that did not run, which are
      // marked by `ran`. The size is asserted first because the loop below indexes the timings by
      // position in kRows.
      ASSERT_EQ(chain.timings().size(), kRows.size());
      for (size_t i = 0; i < kRows.size(); ++i) {
        const auto& t = chain.timings()[i];
        EXPECT_EQ(t.name, kRows[i]);
        // A row is open if it is not optional or is open by default. SwiftNewArrayRewriter is
        // optional but listed in kDefaultOn, so it is open; js_interop_step is optional and not
        // listed, so it is closed; SwiftDateRewriter is not optional, so it is open.
        const bool gate_open = !kOptionalRows.contains(kRows[i]) || kDefaultOn.contains(kRows[i]);
        EXPECT_EQ(t.ran, gate_open && !kUnbuilt.contains(kRows[i])) << kRows[i];
      }
    });
  }
}

// An option that turns on a pass this build lacks fails the run before any pass has run: the
// module stays as parsed.
TEST(SwiftChainRun, AnOptionForAnUnbuiltPassFailsBeforeAnyPassRuns) {
  // The message names the first open row that has no pass. The plug-in flag opens both
  // js_interop_step and WatchCallRewriter, and the former stands earlier in the table. In the
  // second case pure Swift closes the interop step, so the message names WatchCallRewriter
  // instead.
  struct Case {
    std::function<void(SwiftTransformOptions&)> set;
    const char* error;
  } cases[] = {
      {[](SwiftTransformOptions& o) { o.is_plugin = true; }, "js_interop_step is not available in this build"},
      {[](SwiftTransformOptions& o) {
         o.is_plugin = true;
         o.is_pure_swift = true;
       },
       "WatchCallRewriter is not available in this build"},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      // The source is a switch without a default because SwiftSwitchDefaultAdder stands before
      // both refused rows. If the refusal came only when the run reached such a row, the default
      // case would already be in the tree and the printed text would differ.
      ast::Module m = pass_test::parse_module("switch (a) { case 1: f(); }");
      const std::string before = pass_test::print_module(m);
      SwiftTransformOptions o = base_options();
      c.set(o);
      auto r = run_swift_passes(m, std::move(o));
      // The refusal comes back as a result and not as an exception. The assertion also guards the
      // next line, which reads the error.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().render(), c.error);
      // The switch got no default case: nothing ran.
      EXPECT_EQ(pass_test::print_module(m), before);
    });
  }
}

TEST(SwiftChainRun, OptionsWithoutCallbackClassAreAnInternalError) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("");
    SwiftTransformOptions o = base_options();
    o.callback_class_name.reset();
    // Unlike an option for a pass that is not built, which comes back as an error value, this is
    // thrown: the compile entry always sets the name, so its absence is a mistake in the caller
    // and not in the user's options.
    EXPECT_THROW(run_swift_passes(m, std::move(o)), InternalError);
  });
}

// With an environment, the run takes the environment's hygiene store.
TEST(SwiftChainRun, RunsInTheEnvironmentsHygieneStore) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  ASSERT_TRUE(env->hygiene);
  // Parsing happens inside the environment's own store, so the marks of the parsed names and those
  // made by the passes belong to one store. The run below gets the environment and no scope of its
  // own from this test.
  HygieneGlobals::Scope parse_scope(*env->hygiene);
  ast::Module m = pass_test::parse_module("switch (a) { case 1: f(); }");
  ASSERT_TRUE(run_swift_passes(*env, m, base_options()));
  // The source has no default case, so finding one in the output shows that the passes ran on this
  // very module.
  EXPECT_NE(pass_test::print_module(m).find("default:"), std::string::npos);
}

// ---- Programs through the chain, printed by the Swift printer.

// `before` and `after` work on the module around the chain.
std::string swift_after_chain(std::string_view src, const std::function<void(SwiftTransformOptions&)>& set,
                              const std::function<void(ast::Module&)>& before = {},
                              const std::function<void(ast::Module&)>& after = {}) {
  // Holds the printed Swift, or a text that begins with "error: " when the chain or the printer
  // refuses the program. Tables can therefore compare a refusal in the same way as an output. It
  // is declared outside the lambda because the writer fills it by reference and the value must
  // outlive the hygiene scope.
  std::string out;
  pass_test::run_in_hygiene_scope([&] {
    ast::Module m = pass_test::parse_module(src, pass_test::Road{.loose = true});
    // Runs before the index is taken, so whatever the hook adds to the module is seen by the index
    // and by the passes.
    if (before) before(m);
    SwiftTransformOptions o = base_options();
    if (set) set(o);
    // The printer needs the same flags as the passes, since both must agree on the kind of Swift
    // being written. They are copied here, before the options are moved into the chain a few lines
    // down.
    codegen::swift::EmitterConfig config;
    config.is_plugin = o.is_plugin;
    config.is_pure_swift = o.is_pure_swift;
    config.enable_swift_zek_array = o.enable_swift_zek_array;
    config.enable_swift_zek_map = o.enable_swift_zek_map;
    CensusChain chain = chain_for(m, std::move(o));
    // Makes the run check the tree after each pass, so a broken tree shows up at the pass that
    // left it and not as odd text from the printer.
    chain.check_after_each_pass(true);
    if (auto r = chain.run(m); !r) {
      out = "error: " + r.error().render();
      // Leaves the lambda only; the error text is then returned by the function. Neither the
      // `after` hook nor the printer sees a module that the chain has refused.
      return;
    }
    if (after) after(m);
    codegen::swift::SwiftEmitter emitter(std::make_unique<codegen::BasicTextWriter>(out, nullptr), nullptr, nullptr,
                                         config);
    // A printer error replaces whatever was already written, so a refused program never yields
    // half of its text.
    if (auto r = emitter.emit_module_body(m); !r) out = "error: " + std::string(r.error().message);
  });
  return out;
}

// `want` is the exact text, final newline included, or the whole "error: " message. A case without
// `set` runs under base_options() alone, because an empty function is not called.
struct ChainCase {
  const char* what;
  const char* src;
  const char* want;
  std::function<void(SwiftTransformOptions&)> set = {};
};

void expect_chain_table(std::initializer_list<ChainCase> cases) {
  for (const auto& c : cases) {
    std::string got = swift_after_chain(c.src, c.set);
    if (got == c.want) continue;
    // The failure does not stop the loop, so one run reports all the cases that differ. The output
    // is also given as a C++ literal, ready to be put into the table once a change has been judged
    // right.
    ADD_FAILURE() << c.what << "\n" << c.src << "\n want: " << c.want << "\n got:  " << got
                  << "\n as literal: \"" << pass_test::c_literal(got) << "\"";
  }
}

// Each program goes through the whole chain, so the expected text also shows the work of rows that
// the case is not about. `number` comes out as NSNumber and `const` as `var` almost everywhere,
// and a change to one pass can alter many of these cases.
TEST(SwiftChainRun, ProgramsPrintedAsSwift) {
  auto remove_imports = [](SwiftTransformOptions& o) {
    // With this flag the import written in the source disappears, while the configured Foundation
    // still comes out. The removal therefore has to be done before the configured imports are
    // added, or it would take them as well.
    o.remove_imports = true;
    o.imports = {"Foundation"};
  };
  auto narrow = [](SwiftTransformOptions& o) { o.enable_narrow_type = true; };
  // Pure Swift closes the row that erases Set's type arguments, so `Set<any>` becomes
  // `ZEKSet<Any>`. Under the defaults `Set<string>` becomes a bare `ZEKSet`.
  auto pure = [](SwiftTransformOptions& o) { o.is_pure_swift = true; };
  // Closes the array construction row. `new Array(1, 2, 3)` then just takes the runtime's name, as
  // `ZEKArray(1, 2, 3)`; under the defaults the same source becomes `Array.init(elements: 1, 2,
  // 3)`.
  auto zek_array = [](SwiftTransformOptions& o) { o.enable_swift_zek_array = true; };
  // For objects typed by an interface, the generated class is named after the interface: P gives
  // PObject. Where the module already declares PObject, the new class is PObject1. In the class K,
  // both `{ x: 1 }` and `{ x: 2 }` are built from one PObject, because their shape is the same and
  // only the argument differs.
  expect_chain_table({
      {"implemented interfaces lose their type arguments", "class A implements B<number> {}", "class A : B {\n}\n"},
      {"written imports go before the configured ones are added", "import { a } from \"m\";\nlet x = a;", "import Foundation\nvar x = a\n",
       remove_imports},
      {"a switch gets its default case", "switch (a) { case 1: f(); break; }",
       "switch(a){\n    case 1:\n        f()\n    default:\n        break\n}\n"},
      {"new Array with elements, labelled by the later label row", "let a = new Array(1, 2, 3);", "var a = Array.init(elements: 1, 2, 3)\n"},
      {"the runtime's arrays keep new Array", "let a = new Array(1, 2, 3);", "var a = ZEKArray(1, 2, 3)\n", zek_array},
      {"an override property gets accessors and a backing property",
       "class B extends A { override count: number = 1; }",
       "class B : A {\n    override var count: NSNumber {\n        get {\n            return self.__count\n        }\n        set(value) {\n            self.__count = value\n        }\n    }\n    private var __count: NSNumber = 1\n}\n"},
      // A subclass's getter overrides its base's property (the setter it lacks stops the
      // program), a private setter is `private(set)`, and this["k"] reads the member k.
      {"class accessors and a member read by a literal key",
       "class Base { get g(): number { return 1; } set g(x: number) {} }\n"
       "class Sub extends Base { get g(): number { return 2; } }\n"
       "class P { private _v: number = 0; get v(): number { return this._v; } "
       "private set v(x: number) { this._v = x; } m(): number { return this[\"_v\"]; } }",
       "class Base {\n    var g: NSNumber {\n        get {\n            return 1\n        }\n        set(x) {}\n    }\n}\n"
       "class Sub : Base {\n    override var g: NSNumber {\n        get {\n            return 2\n        }\n"
       "        set(value) {\n            fatalError()\n        }\n    }\n}\n"
       "class P {\n    private var _v: NSNumber = 0\n    private(set) var v: NSNumber {\n        get {\n"
       "            return self._v\n        }\n        set(x) {\n            self._v = x\n        }\n    }\n"
       "    func m() -> NSNumber {\n        return self._v\n    }\n}\n"},
      {"instanceof, with Number renamed after it", "let t = x instanceof Foo || y instanceof Number;",
       "var t = ZEKiOS.instanceof(x, Foo.self) || ZEKiOS.instanceof(y, NSNumber.self)\n"},
      {"method properties become key-value ones", "let o = { m() { f(); } };",
       "var o = ZEKJSONObject([\n    \"m\": { () -> Void in\n        f()\n    }\n])\n"},
      {"new Date", "let d = new Date(ms);", "var d = Date.init(ms)\n"},
      {"Boolean and Number", "let b: Boolean = Boolean(x); let n = Number.MAX_VALUE;",
       "var b: Bool = Bool(x)\nvar n = NSNumber.MAX_VALUE\n"},
      {"Set loses its type arguments", "let s: Set<string> = new Set<string>();", "var s: ZEKSet = ZEKSet()\n"},
      {"pure Swift keeps Set's type arguments and renames it", "let s: Set<any> = new Set<any>();", "var s: ZEKSet<Any> = ZEKSet<Any>()\n", pure},
      {"typed JSON calls make the alias a Codable data class built from JSON objects too",
       "type Person = { name: string; nick?: string };\nlet p = JSON.parse<Person>(s);",
       "class Person : Codable {\n    var name: String\n    var nick: String?\n    init(_ obj: ZEKJSONObject) {\n        self.name = obj[\"name\"] as! String\n        self.nick = obj[\"nick\"] as! String?\n    }\n    enum CodingKeys: String, CodingKey { case name; case nick }\n    required public init(from decoder: Decoder) throws {\n        var container = try decoder.container(keyedBy: CodingKeys.self)\n        self.name = try container.decode(String.self, forKey: .name, decoder)\n        self.nick = try container.decodeIfPresent(String.self, forKey: .nick, decoder)\n    }\n    func encode(to encoder: Encoder) throws {\n        var container = encoder.container(keyedBy: CodingKeys.self)\n        try container.encode(name, forKey: .name, encoder)\n        try container.encodeIfPresent(nick, forKey: .nick, encoder)\n    }\n}\nvar p = JSON.parse(s, Person.self)\n"},
      {"a struct class implementing Codable gets its initialiser and coding members",
       "@struct class User implements Codable { @SerializedName(\"user_name\") name: string; nick?: string; }",
       "class User : Codable {\n    var name: String\n    var nick: String?\n    init(_ obj: ZEKJSONObject) {\n        self.name = obj[\"user_name\"] as! String\n        self.nick = obj[\"nick\"] as! String?\n    }\n    enum CodingKeys: String, CodingKey { case name = \"user_name\"; case nick }\n    required public init(from decoder: Decoder) throws {\n        var container = try decoder.container(keyedBy: CodingKeys.self)\n        self.name = try container.decode(String.self, forKey: .name, decoder)\n        self.nick = try container.decodeIfPresent(String.self, forKey: .nick, decoder)\n    }\n    func encode(to encoder: Encoder) throws {\n        var container = encoder.container(keyedBy: CodingKeys.self)\n        try container.encode(name, forKey: .name, encoder)\n        try container.encodeIfPresent(nick, forKey: .nick, encoder)\n    }\n}\n"},
      {"an async function returns the runtime's promise; await waits for it",
       "async function load(n: number): Promise<number> { const v = await get(n); return v + 1; }",
       "func load(_ n: NSNumber) -> ZEKPromise<NSNumber> {\n    return ZEKPromise({ () -> Any? in\n        var v = try! awaitPromise(get(n))\n        return v + 1\n    }, NSNumber.self)\n}\n"},
      {"an async function without a result type promises the type of what it returns",
       "async function name() { return \"x\"; }",
       "func name() -> ZEKPromise<String> {\n    return ZEKPromise({ () -> Any? in\n        return \"x\"\n    }, String.self)\n}\n"},
      {"a struct class's static property is assigned through the type",
       "@struct class P { age?: number; static made: number = 0; }",
       "class P {\n    var age: NSNumber?\n    static var made: NSNumber = 0\n    init(_ obj: ZEKJSONObject) {\n        self.age = obj[\"age\"] as! NSNumber?\n        P.made = obj[\"made\"] as! NSNumber\n    }\n}\n"},
      {"function arguments become arrows", "f(function (a: number) { g(a); });", "f({ (a: NSNumber) -> Void in\n    g(a)\n})\n"},
      {"argument labels", "f(a = 1, 2);", "f(a: 1, 2)\n"},
      {"built-in names of the runtime", "let e: Error = new Error(\"x\"); let r: RegExp;",
       "var e: ZEKError = ZEKError(\"x\")\nvar r: ZEKRegExp\n"},
      {"a caught error is wrapped", "try { f(); } catch (e) { log(e); }",
       "do {\n    f()\n} catch let e {\n    var e = ZEKError(e)\n    log(e)\n}\n"},
      {"an error caught without a name", "try { f(); } catch { g(); }", "do {\n    f()\n} catch {\n    g()\n}\n"},
      {"a closure that returns a value leaves its result type to Swift", "f((a: number) => { return a; });",
       "f({ (a: NSNumber) in\n    return a\n})\n"},
      {"NSError parameters", "function g(e: NSError) {}", "func g(_ e: Error) {}\n"},
      {"a plain function-typed parameter escapes", "function run(cb: () => void) { cb(); }",
       "func run(_ cb: @escaping () -> Void) {\n    cb()\n}\n"},
      {"AnyHashable keys", "let m: Map<any, string> = new Map<any, string>();",
       "var m: Map<AnyHashable, String> = Map<AnyHashable, String>()\n"},
      {"a worker task's first initialiser overrides", "class T extends WorkerTaskImpl { constructor() { super(); } }",
       "class T : WorkerTaskImpl {\n    override init(){\n        super.init()\n    }\n}\n"},
      {"narrowing on, the type-guard row changes nothing", "if (typeof x === \"string\") { f(x); }", "if (x is String) {\n    f(x)\n}\n", narrow},
      {"a module without items", "", ""},
      // The last rows: what only invalid Swift could print is refused, and a default-exported
      // value is bound to a name.
      {"a finally that returns is refused where it returns", "function f() { try { g(); } finally { return 1; } }",
       "error: cannot return from a finally block on Swift: it runs as a `defer` body, which can neither leave it, "
       "throw nor call what throws"},
      {"a default-exported value becomes a constant", "export default make();", "var _default = make()\n"},
      // Swift has no anonymous classes: an object typed by an interface is a class declared at
      // the top level, before the item that holds it, built with the literal's values in place;
      // its methods take the types the interface's signatures give them.
      {"an object typed by an interface", "interface P { x: number; m(a: number): string }\n"
       "function mk(x: number): P { return { x, m(a) { return \"\" + this.x } }; }",
       "protocol P {\n    var x: NSNumber { get set }\n    func m(_ a: NSNumber) -> String\n}\nclass PObject : P {\n"
       "    var x: NSNumber\n    init(_ x: NSNumber){\n        self.x = x\n    }\n    func m(_ a: NSNumber) -> String {\n"
       "        return \"\" + self.x\n    }\n}\nfunc mk(_ x: NSNumber) -> P {\n    return PObject(x)\n}\n"},
      {"a class name of the module is not taken", "interface P { x: number }\nclass PObject {}\nconst p: P = { x: 1 };",
       "protocol P {\n    var x: NSNumber { get set }\n}\nclass PObject {\n}\nclass PObject1 : P {\n    var x: NSNumber\n"
       "    init(_ x: NSNumber){\n        self.x = x\n    }\n}\nvar p: P = PObject1(1)\n"},
      {"objects of one shape share their class; a binding keeps the interface's type",
       "interface P { x: number }\nclass K { p: P = { x: 1 }; static q: P = { x: 2 }; }",
       "protocol P {\n    var x: NSNumber { get set }\n}\nclass PObject : P {\n    var x: NSNumber\n"
       "    init(_ x: NSNumber){\n        self.x = x\n    }\n}\nclass K {\n    var p: P = (PObject(1))\n"
       "    static var q: P = (PObject(2))\n}\n"},
      {"a member typed by a type parameter of the code around is refused",
       "interface Box<T> { value: T }\nfunction box<T>(v: T): Box<T> { return { value: v }; }",
       "error: an object typed by the interface `Box` whose property `value` has the type parameter `T` of the code "
       "around it cannot be written as Swift"},
      {"a method reading a local of the function around the literal is refused",
       "interface Q { get(): number }\nfunction make(k: number): Q { return { get() { return k; } }; }",
       "error: a method of an object typed by the interface `Q` that reads `k` of the code around it cannot be written as "
       "Swift: the object is a class declared at the file's top level"},
      {"a binding of a class expression declares the class", "const K = class { n = 1; };\nlet k = new K();",
       "class K {\n    var n: NSNumber = 1\n}\nvar k = K()\n"},
      // A closure cannot call itself: a function expression that names itself is declared
      // before its statement.
      {"a function expression naming itself", "function f() { run(function again(n: number) { again(n); }); }",
       "func f() {\n    func again(_ n: NSNumber) {\n        again(n)\n    }\n    run(again)\n}\n"},
      {"a constant of a function expression of its name", "const fact = function fact(n: number): number { return n * fact(n - 1); };",
       "func fact(_ n: NSNumber) -> NSNumber {\n    return n * fact(n - 1)\n}\n"},
      // A class read as a value is its metatype, whatever its name; a module whose classes no
      // value reads is left as it is.
      {"a class of a lowercase name read as a value", "class k {}\nf(k);", "class k {\n}\nf(k.self)\n"},
      {"a class of a capitalised name read as a value", "class A {}\nf(A);", "class A {\n}\nf(A.self)\n"},
      {"a class of another name read as a shorthand property", "class _A {}\nconst o = { _A };",
       "class _A {\n}\nvar o = ZEKJSONObject([\n    \"_A\": _A.self\n])\n"},
      {"classes that no value reads", "class A {}\nclass B { m() { return 1; } }\nconst b = new B();",
       "class A {\n}\nclass B {\n    func m() -> NSNumber {\n        return 1\n    }\n}\nvar b = B()\n"},
      {"a provider module's interfaces take the members of Kiv",
       "interface Kiv { id: string; } interface Camera extends Kiv { open(): void; }",
       "protocol Camera : KivProvider {\n    func `open`()\n    var id: String { get set }\n}\n",
       [](SwiftTransformOptions& o) { o.kiv_ext_api_provider_service = Atom("S"); }},
  });
}

}  // namespace
}  // namespace zek::driver

namespace zek::driver {
namespace {

std::string read_fixture(const char* name) {
  // A file that cannot be opened reads as an empty string and raises nothing, so the caller has to
  // check for that. The stream buffer iterators keep all whitespace, which a formatted read would
  // skip.
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every pass of the chain leaves a whole tree behind it, over the parser's corpora and under
// option sets that open the built optional rows; the Swift printer then prints the result or
// names what Swift has no form for.
// A bundle gives its classes their position methods once the chain is done: each stands where
// the load's would after the chain, in the classes the load would have given one.
TEST(SwiftChainRun, PositionMethodsAddedAfterTheChain) {
  // The sources vary what could shift the place of an added method: constructors, accessors,
  // static members, parameter properties and empty bodies. They also include classes that the
  // chain itself extends, such as the struct, which gets an initialiser.
  const struct {
    const char* what;
    const char* src;
  } cases[] = {
      {"members in order", "class A { x: number = 1; f(): void {} static s: number = 2; }"},
      {"empty class", "class A {}"},
      {"parameter properties", "class A { x: number = 1; constructor(readonly a: number, private b: string) {} }"},
      {"own constructor", "class A { y = 's'; constructor(x: number) { this.y = 'z'; } }"},
      {"accessors", "class A { get n(): number { return 1; } set n(v: number) {} m(): void {} }"},
      {"static members only", "class A { static c = 0; static inc(): void { A.c++; } }"},
      {"async method", "class A { async run(): Promise<number> { return 1; } }"},
      {"an interface", "interface S { area(): number; }\nclass Q implements S { area(): number { return 1; } }"},
      {"a base class", "class B { b = 1; }\nclass C extends B { c = 2; }"},
      {"a struct", "@struct\nclass R { a: number = 1; b: string = 'x'; }"},
      {"a JSON model", "class M implements ZEKObject { name: string = 'm'; }"},
      {"nested in a function", "function f(): number { class Inner { k = 3; } return new Inner().k; }"},
      {"generic", "class G<T> { items: T[] = []; add(t: T): void { this.items.push(t); } }"},
  };
  // Each source is tried under each option set, since the options decide which rows run between
  // the load and the late addition and so what the class looks like by then.
  for (const auto& set : pass_test::swift_option_sets()) {
    for (const auto& c : cases) {
      // The reference way: the methods are in the tree before the chain starts and go through its
      // passes like any other member.
      auto at_load = [](ast::Module& m) {
        transforms::inject_source_positions(m.body, "src/a.zek", SourceFileMap(), ast::TargetLanguage::Swift);
      };
      // Declared inside the loop so that each case starts with an empty record. A shared one would
      // still hold the classes of earlier cases, under other option sets. Both lambdas below work
      // on this one object by reference.
      transforms::ClassPositions positions;
      // The same call as at load, but with the record passed, so that the positions are kept for
      // `added` to use. They have to be taken before the chain, while the classes still stand as
      // they were parsed.
      auto deferred = [&](ast::Module& m) {
        transforms::inject_source_positions(m.body, "src/a.zek", SourceFileMap(), ast::TargetLanguage::Swift,
                                            &positions);
      };
      // Runs after the chain and before the printer, on the module that `deferred` saw. If the
      // chain fails this hook is skipped, and the error text then differs from the wanted output.
      auto added = [&](ast::Module& m) {
        transforms::add_late_position_methods(m.body, positions, ast::TargetLanguage::Swift);
      };
      const std::string want = swift_after_chain(c.src, set, at_load);
      // Guards the comparison below. If both ways ended in the same error, or neither added a
      // method, the two texts would be equal without showing anything.
      EXPECT_NE(want.find("__$getOriginalPosition"), std::string::npos) << c.what;
      EXPECT_EQ(swift_after_chain(c.src, set, deferred, added), want) << c.what;
    }
  }
}

TEST(SwiftChainRun, EveryPassLeavesAWholeTree) {
  const auto option_sets = pass_test::swift_option_sets();
  for (const char* name : {"typical_module.ts", "valid_corpus.ts"}) {
    const std::string source = read_fixture(name);
    // read_fixture gives an empty string for a file it cannot open, and an empty module would go
    // through the chain without trouble. This keeps a wrong fixture path from passing as a
    // success.
    ASSERT_FALSE(source.empty()) << name;
    for (const auto& set : option_sets) {
      pass_test::run_in_hygiene_scope([&] {
        // Parsed again for each option set, because the passes change the module in place and a
        // second chain must not start from the first one's result.
        ast::Module m = pass_test::parse_module(source);
        SwiftTransformOptions o = base_options();
        set(o);
        CensusChain chain = chain_for(m, std::move(o));
        // This is the heart of the test: the run checks the tree after each pass, and a broken one
        // ends the run with an error that the branch below does not accept.
        chain.check_after_each_pass(true);
        // The result is kept and not asserted, as both outcomes are allowed here and each has its
        // own check.
        auto r = chain.run(m);
        // The corpora hold generators, which Swift has no form for: the check near the chain's
        // end refuses them; every pass before it must have gone through. The printer still
        // takes the whole tree.
        if (r) {
          EXPECT_EQ(chain.timings().size(), kRows.size());
        } else {
          // Accepts just the refusal of a form that Swift lacks. A failure for another reason,
          // such as a damaged tree, carries a different message and fails the test.
          EXPECT_NE(r.error().render().find("cannot be written as Swift"), std::string::npos)
              << name << ": " << r.error().render();
        }
        std::string text;
        // The printer runs with its default configuration, whatever the option set, because the
        // text is not compared with anything. What counts is that printing a large, mixed tree
        // either succeeds or ends in a message.
        codegen::swift::SwiftEmitter emitter(std::make_unique<codegen::BasicTextWriter>(text, nullptr), nullptr,
                                             nullptr);
        // A construct Swift has no form for (an enum mixing number and string values) is refused
        // with a message.
        auto printed = emitter.emit_module_body(m);
        if (!printed) {
          // The error has to mention Swift, which tells a deliberate refusal of a construct from
          // some other failure of the printer.
          EXPECT_NE(std::string(printed.error().message).find("Swift"), std::string::npos) << printed.error().message;
        }
      });
    }
  }
}

}  // namespace
}  // namespace zek::driver
