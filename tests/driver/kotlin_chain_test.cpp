// The Kotlin pass chain: its rows in run order, the gates the options and the module decide,
// the rows that run (and those passed over while their pass is not built), and the refusal of
// an option that turns on a pass this build does not have.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ast/debug.h"
#include "chain/census/census_chain.h"
#include "chain/joined_enter_hooks.h"
#include "driver/targets/common/module_prepare.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "loader/platform_env.h"
#include "tests/support/fixture_text.h"
#include "tests/support/kotlin_option_sets.h"
#include "tests/support/pass_harness.h"
#include "transforms/kotlin/expression_rewrites.h"

namespace zek::driver {
namespace {

const std::vector<std::string> kRows = {
    "AppStylesPass", "ExtApiProviderRegistration", "KivProviderPass", "ImportRemover", "AssignmentValues",
    "CaptureListRewriter", "ReifiedGenericMarker", "ExtApiRequestRewriter", "CloudObjectImportRewriter",
    "DeclarationStmtRewriter", "CompositionApiRewriter", "ObjectLiteralMapOfWrapper", "ZekMapOfRewriter",
    "ArrayAsCastRewriter", "EtsImportRewriter", "AutoImportInjector", "AndroidViewRewriter",
    "InstantiationTypeArgEraser", "OperatorsLowering", "ObjectPropExpander", "EtsImportScanner",
    "JsPromiseTransform", "JsInteropPass", "TypeAliasClassGenerator", "ObjectLitLowering",
    "AvailabilityAttrRewriter", "KotlinComponentImports", "FnExprNameStripper", "ConfiguredImportsPass",
    "ErrorCodeDeclRewriter", "OverrideParamSuppressor", "OptionalParamDefaulter", "NullableAnyTypes",
    "PlatformAvailabilityRewriter", "AnyMemberReads",
    "RunBlockWrapper", "RegExpLiteralLowering", "IntRangeLiteralRewriter", "EnumDeclMerger", "EnumValueReads", "AutoImportRefScanner",
    "LoopsLowering", "ThrowableCatchParam", "AsyncFunctionLowering", "WatchCallRewriter",
    "ParamReassignRewriter", "ConstructorMethodRewriter", "KotlinCustomElementRegistrar",
    "StaticMembersToCompanion", "AccessorPropMerger", "AutoImportNameMatcher", "SwitchLowering", "CondExprRewriter",
    "BitwiseNotLowering", "DeclarationExportStripper", "ReactiveObjectTransform", "KvueAppPass",
    "KotlinAccessorAnnotator", "LogicalAssignTests", "OperatorAssignRewriter", "MethodPropLowering", "ClassRefRewriter",
    "SuperConstructorCall", "OptionalChainRewriter", "OptionalIndexGetRewriter", "HugeLiteralSplitter",
    "TypeofCheckRewriter", "NumberLowering", "NumberStaticsRewriter", "IdentMapRenamer", "ForInOfLowering",
    "CloudFunctionCallRewriter", "RecordTypes", "NarrowedUnionReads", "TypeAnnRewriter", "UnionMemberReads", "NarrowedMemberReads", "ConditionTests", "StrictEqualities",
    "NumberStringSums", "UnofferedGlobalTypes",
    "DefaultTypeArgs", "TypeAliasClassFiles",
    "sort_module_items", "SequenceStatements", "ExpectedResultTypes", "ResultTypeFiller", "LabelledBlockLowering", "promote_by_js_deferred", "MemberRefRewriter",
    "KotlinUntypedDeclarations", "bind_default_export_values",
};

// The rows whose work the walk of the row above them does (a fused group).
const std::set<std::string> kFused = {
    "BitwiseNotLowering", "ResultTypeFiller", "LabelledBlockLowering", "promote_by_js_deferred", "MemberRefRewriter",
    "KotlinUntypedDeclarations",
};

// The rows whose gate is an option (or the app class); every other row is always on.
const std::set<std::string> kOptionalRows = {
    "AppStylesPass",          "ExtApiProviderRegistration", "KivProviderPass",           "ImportRemover",
    "CloudObjectImportRewriter", "CompositionApiRewriter",  "ObjectLiteralMapOfWrapper", "ZekMapOfRewriter",
    "JsInteropPass",          "RunBlockWrapper",            "WatchCallRewriter",         "KotlinCustomElementRegistrar",
    "DeclarationExportStripper", "ReactiveObjectTransform", "KvueAppPass",               "HugeLiteralSplitter",
    "TypeAliasClassFiles",
};

// The rows whose pass this build does not have yet.
const std::set<std::string> kUnbuilt = {
    "ExtApiProviderRegistration", "CloudObjectImportRewriter", "CompositionApiRewriter", "JsInteropPass",
    "WatchCallRewriter",          "ReactiveObjectTransform",   "TypeAliasClassFiles",
};

KotlinPassOptions base_config() {
  KotlinPassOptions c;
  c.callback_class = "ZEKCallback";
  c.json_object_class = "ZEKJSONObject";
  c.run_blocks = true;
  return c;
}

struct GateCase {
  const char* what;
  std::function<void(KotlinPassOptions&)> set;
  const char* source;
  std::set<std::string> on;  // the optional rows whose gate is open; all others closed
};

TEST(KotlinPassChain, RowsInOrderWithTheirGates) {
  const GateCase cases[] = {
      {"single-file defaults", [](KotlinPassOptions&) {}, "let a = 1", {"RunBlockWrapper", "HugeLiteralSplitter"}},
      {"app without its app class", [](KotlinPassOptions& c) { c.is_app = true; }, "class Other {}",
       {"ZekMapOfRewriter", "RunBlockWrapper", "HugeLiteralSplitter"}},
      {"app with its prefixed app class and split classes",
       [](KotlinPassOptions& c) {
         c.is_app = true;
         c.split_class = true;
         c.kvue_class_name_prefix = "Gen";
       },
       "class GenApp {}",
       {"AppStylesPass", "ZekMapOfRewriter", "RunBlockWrapper", "KvueAppPass", "HugeLiteralSplitter",
        "TypeAliasClassFiles"}},
      {"the unprefixed app class does not count under a prefix",
       [](KotlinPassOptions& c) {
         c.is_app = true;
         c.kvue_class_name_prefix = "Gen";
       },
       "class App {}", {"ZekMapOfRewriter", "RunBlockWrapper", "HugeLiteralSplitter"}},
      {"the app class without isApp", [](KotlinPassOptions& c) { c.split_class = true; }, "class App {}",
       {"RunBlockWrapper", "HugeLiteralSplitter"}},
      {"objects as maps", [](KotlinPassOptions& c) { c.obj_to_map = true; }, "",
       {"ObjectLiteralMapOfWrapper", "ZekMapOfRewriter", "RunBlockWrapper"}},
      {"a module", [](KotlinPassOptions& c) { c.is_module = true; }, "",
       {"ZekMapOfRewriter", "RunBlockWrapper", "HugeLiteralSplitter"}},
      {"providers of an app",
       [](KotlinPassOptions& c) {
         c.is_app = true;
         c.kiv_ext_api_providers = records::AtomListList{};
       },
       "", {"ExtApiProviderRegistration", "ZekMapOfRewriter", "RunBlockWrapper", "HugeLiteralSplitter"}},
      {"a provider service", [](KotlinPassOptions& c) { c.kiv_ext_api_provider_service = Atom("S"); }, "",
       {"KivProviderPass", "RunBlockWrapper", "HugeLiteralSplitter"}},
      {"a provider name turns off the provider class and the interop bridges",
       [](KotlinPassOptions& c) {
         c.kiv_ext_api_provider_service = Atom("S");
         c.kiv_ext_api_provider_name = Atom("N");
         c.is_plugin = true;
       },
       "", {"WatchCallRewriter", "RunBlockWrapper", "HugeLiteralSplitter"}},
      {"a plug-in", [](KotlinPassOptions& c) { c.is_plugin = true; }, "",
       {"JsInteropPass", "RunBlockWrapper", "WatchCallRewriter", "HugeLiteralSplitter"}},
      {"an x plug-in not driven by script",
       [](KotlinPassOptions& c) {
         c.is_plugin = true;
         c.is_x = true;
       },
       "",
       {"CloudObjectImportRewriter", "CompositionApiRewriter", "RunBlockWrapper", "WatchCallRewriter",
        "ReactiveObjectTransform", "HugeLiteralSplitter"}},
      {"an x plug-in driven by script, reactive objects off",
       [](KotlinPassOptions& c) {
         c.is_plugin = true;
         c.is_x = true;
         c.is_js_driven = true;
         c.disable_reactive_object = true;
       },
       "",
       {"CloudObjectImportRewriter", "CompositionApiRewriter", "JsInteropPass", "RunBlockWrapper",
        "WatchCallRewriter", "HugeLiteralSplitter"}},
      {"a dom2 plug-in with an element name",
       [](KotlinPassOptions& c) {
         c.is_plugin = true;
         c.is_dom2 = true;
         c.plugin_id = "kiv-video";
       },
       "",
       {"JsInteropPass", "RunBlockWrapper", "WatchCallRewriter", "KotlinCustomElementRegistrar",
        "HugeLiteralSplitter"}},
      {"a dom2 plug-in without an element name",
       [](KotlinPassOptions& c) {
         c.is_plugin = true;
         c.is_dom2 = true;
       },
       "", {"JsInteropPass", "RunBlockWrapper", "WatchCallRewriter", "HugeLiteralSplitter"}},
      {"imports removed, exports stripped, no run blocks, super calls",
       [](KotlinPassOptions& c) {
         c.remove_imports = true;
         c.strip_exports = true;
         c.run_blocks = false;
         c.constructor_invocation = true;
       },
       "", {"ImportRemover", "DeclarationExportStripper", "HugeLiteralSplitter"}},
      {"optional parameters default whatever paramDefaultValue says",
       [](KotlinPassOptions& c) { c.param_default_value = true; }, "", {"RunBlockWrapper", "HugeLiteralSplitter"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pass_test::run_in_hygiene_scope([&] {
      ast::Module m = pass_test::parse_module(c.source);
      KotlinPassOptions config = base_config();
      c.set(config);
      CensusChain chain = build_kotlin_pass_chain(config, prepare_kotlin_module(m, {}));
      std::vector<std::string> names;
      for (const auto& row : chain.rows()) {
        names.push_back(row.name);
        bool optional = kOptionalRows.contains(row.name);
        // Only a missing pass needs to know: an option that opens its gate is refused.
        if (!row.built()) {
          EXPECT_EQ(row.kind == RowGate::Optional, optional) << row.name;
        }
        EXPECT_EQ(row.gate, optional ? c.on.contains(row.name) : true) << row.name;
        EXPECT_EQ(!row.built(), kUnbuilt.contains(row.name)) << row.name;
        EXPECT_EQ(row.fused, kFused.contains(row.name)) << row.name;
      }
      EXPECT_EQ(names, kRows);
    });
  }
}

// Under the defaults every built row whose gate is open runs, in table order; the rows not
// built yet that always run are passed over.
TEST(KotlinPassChain, DefaultRunTakesTheRowsInOrder) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("let a = [1]; f(a);");
    CensusChain chain = build_kotlin_pass_chain(base_config(), prepare_kotlin_module(m, {}));
    ASSERT_TRUE(chain.run(m));
    ASSERT_EQ(chain.timings().size(), kRows.size());
    for (size_t i = 0; i < kRows.size(); ++i) {
      const auto& t = chain.timings()[i];
      EXPECT_EQ(t.name, kRows[i]);
      bool gate_open = !kOptionalRows.contains(kRows[i]) || kRows[i] == "RunBlockWrapper" ||
                       kRows[i] == "HugeLiteralSplitter";
      EXPECT_EQ(t.ran, gate_open && !kUnbuilt.contains(kRows[i])) << kRows[i];
    }
  });
}

// An option that turns on a pass this build lacks fails the run before any pass has run: the
// module stays as parsed.
TEST(KotlinPassChain, AnOptionForAnUnbuiltPassFailsBeforeAnyPassRuns) {
  struct Case {
    std::function<void(KotlinPassOptions&)> set;
    const char* error;
  } cases[] = {
      {[](KotlinPassOptions& c) { c.is_x = true; }, "CloudObjectImportRewriter is not available in this build"},
      {[](KotlinPassOptions& c) { c.is_plugin = true; }, "JsInteropPass is not available in this build"},
      // A provider name turns the interop row off; the watch-call row stays on for a plugin.
      {[](KotlinPassOptions& c) {
         c.is_plugin = true;
         c.kiv_ext_api_provider_name = Atom("P");
       },
       "WatchCallRewriter is not available in this build"},
      {[](KotlinPassOptions& c) {
         c.is_app = true;
         c.kiv_ext_api_providers.emplace();
       },
       "ExtApiProviderRegistration is not available in this build"},
      {[](KotlinPassOptions& c) {
         c.is_app = true;
         c.split_class = true;
       },
       "TypeAliasClassFiles is not available in this build"},
  };
  for (const auto& c : cases) {
    pass_test::run_in_hygiene_scope([&] {
      // The app class is there for the app case; the others ignore it.
      ast::Module m = pass_test::parse_module("class App {} let a = 1;");
      KotlinPassOptions config = base_config();
      c.set(config);
      CensusChain chain = build_kotlin_pass_chain(config, prepare_kotlin_module(m, {}));
      auto r = chain.run(m);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().render(), c.error);
      EXPECT_TRUE(chain.timings().empty());
      // No run block was made: nothing ran.
      EXPECT_EQ(m.body.size(), 2u);
    });
  }
}

// A provider module (a service named, no provider name): the members of Kiv go to the
// interfaces that extend it, which extend KivProvider instead.
TEST(KotlinPassChain, AProviderModulesInterfacesTakeTheMembersOfKiv) {
  pass_test::run_in_hygiene_scope([] {
    ast::Module m = pass_test::parse_module("interface Kiv { id: string; } interface Camera extends Kiv { open(): void; }");
    KotlinPassOptions config = base_config();
    config.kiv_ext_api_provider_service = Atom("S");
    CensusChain chain = build_kotlin_pass_chain(config, prepare_kotlin_module(m, {}));
    ASSERT_TRUE(chain.run(m));
    const std::string out = pass_test::print_module(m);
    EXPECT_NE(out.find("interface Camera extends KivProvider"), std::string::npos) << out;
    EXPECT_EQ(out.find("interface Kiv "), std::string::npos) << out;
    EXPECT_NE(out.find("id: string"), std::string::npos) << out;
  });
}

// The table run before the chain is one fused group: its first row's walk lowers parameter
// properties, rewrites nullable unions and fills the name record and the census the chain
// reads; the other two rows show as run.
TEST(KotlinPassChain, ThePreparingTableIsOneFusedGroup) {
  pass_test::run_in_hygiene_scope([] {
    auto env = loader::platform_env(loader::EnvKind::Plain);
    KotlinPassOptions options;
    ast::Module m = pass_test::parse_module(
        "class GenApp { constructor(public a: number) {} }\ntype T = { b: string | null };\nlet c = 1;");
    ModuleNamesRecord names;
    ModuleCensus census;
    PassChain prepare = build_kotlin_prepare_chain(*env, options, names, census);
    std::vector<std::string> rows;
    for (const auto& row : prepare.rows()) rows.push_back(std::string(row.name) + (row.fused ? " (fused)" : ""));
    EXPECT_EQ(rows, (std::vector<std::string>{"ParamPropLowering", "UnionMemberTypeRewriter (fused)",
                                              "collect_module_names (fused)"}));
    ASSERT_TRUE(prepare.run(m));
    for (const auto& t : prepare.timings()) { EXPECT_TRUE(t.ran) << t.name; }
    EXPECT_TRUE(names.classes.contains(Atom("GenApp")));
    EXPECT_TRUE(names.object_types.contains(Atom("T")));
    EXPECT_EQ(census.items.size(), m.body.size());
    const std::string out = pass_test::print_module(m);
    EXPECT_EQ(out.find("public a"), std::string::npos) << out;
    EXPECT_EQ(out.find("null"), std::string::npos) << out;
  });
}

// The pipeline sets the package only when one is given, and leaves the module printable.
TEST(KotlinPassChain, PipelineSetsAGivenPackage) {
  pass_test::run_in_hygiene_scope([] {
    auto env = loader::platform_env(loader::EnvKind::Plain);
    KotlinPassOptions options;
    ast::Module m = pass_test::parse_module("let a = 1");
    ASSERT_TRUE(run_kotlin_passes(*env, m, "", options));
    EXPECT_FALSE(m.package);
    ASSERT_TRUE(run_kotlin_passes(*env, m, "com.example", options));
    ASSERT_TRUE(m.package);
    EXPECT_EQ(m.package->str(), "com.example");
  });
}

}  // namespace
}  // namespace zek::driver

namespace zek::driver {
namespace {

// The artifacts' declaration files add their object-type aliases under the package; a file
// that is missing or does not parse adds nothing, and its errors reach no one.
TEST(KotlinImportDeclarations, QualifiedTypeLiteralsOfReadableFiles) {
  char dir_template[] = "/tmp/zek-decl-XXXXXX";
  ASSERT_NE(mkdtemp(dir_template), nullptr);
  const std::string dir = dir_template;
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir + "/" + name) << text;
    return dir + "/" + name;
  };
  absl::flat_hash_map<Atom, Atom> artifacts = {
      {Atom("com.video"), Atom(write("video.d.zek", "export type Options = { src: string; loop?: boolean }\n"
                                                    "export type Handler = (e: number) => void\n"
                                                    "export interface Player { play(): void }\n"))},
      {Atom("com.broken"), Atom(write("broken.d.zek", "export type = {"))},
      {Atom("com.missing"), Atom(dir + "/missing.d.zek")},
  };
  auto env = loader::platform_env(loader::EnvKind::Plain);
  auto outer = std::make_unique<CollectingEmitter>();
  CollectingEmitter* seen = outer.get();
  DiagnosticHandler handler(std::move(outer));
  DiagnosticHandler::Scope scope(handler);
  TypeLiteralTable table = load_import_declarations(*env, artifacts);
  ASSERT_EQ(table.size(), 1u);
  ASSERT_TRUE(table.contains(Atom("com.video.Options")));
  EXPECT_EQ(table.at(Atom("com.video.Options")).size(), 2u);
  EXPECT_EQ(seen->size(), 0u);
  EXPECT_FALSE(handler.has_errors());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zek::driver

namespace zek::driver {
namespace {

std::string read_fixture(const char* name) {
  std::ifstream in(std::string(ZEK_FIXTURES_DIR) + "/parser/" + name);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The defaults, and the option sets that open the built optional rows.
const auto& kOptionSets = pass_test::kotlin_option_sets();

// Every pass of the chain leaves a whole tree behind it, over the parser's corpora and under
// the option sets that open the built optional rows.
TEST(KotlinPassChain, EveryPassLeavesAWholeTree) {
  const std::string sources[] = {read_fixture("typical_module.ts"), read_fixture("valid_corpus.ts")};
  for (const auto& source : sources) {
    ASSERT_FALSE(source.empty());
    for (const auto& set : kOptionSets) {
      pass_test::run_in_hygiene_scope([&] {
        ast::Module m = pass_test::parse_module(source);
        KotlinPassOptions config = base_config();
        set(config);
        CensusChain chain = build_kotlin_pass_chain(config, prepare_kotlin_module(m, {}));
        chain.check_after_each_pass(true);
        auto r = chain.run(m);
        // Map and object entries that cannot be pairs are refused; anything else must go through.
        if (!r) {
          std::string text = r.error().render();
          EXPECT_TRUE(text.find("cannot become a map entry") != text.npos ||
                      text.find("cannot become an entry of _zO") != text.npos)
              << text;
        } else {
          EXPECT_EQ(chain.timings().size(), kRows.size());
        }
      });
    }
  }
}

}  // namespace
}  // namespace zek::driver

namespace zek::driver {
namespace {

// The chain leaves a module item out of a pass only where walking it could change nothing:
// with the census on and off, every pass leaves the same module behind, over the parser's
// corpora and a module with an item for each kind of syntax a pass keys on, under the
// option sets that open the optional rows. The census is checked against a fresh count
// before every pass it steers.
TEST(KotlinPassChain, TheCensusLeavesOutOnlyItemsAPassCannotChange) {
  const std::string keyed = pass_test::fixture_text("chains/kotlin_keyed.zek");
  // Loops lowered plainly (no closure keeps a head binding, no `var` head outlives its loop),
  // which make nothing the census counts.
  const std::string plain_loops = pass_test::fixture_text("chains/kotlin_plain_loops.zek");
  // Parameter properties, which the preparation lowers after its walk has counted them.
  const std::string param_props = pass_test::fixture_text("chains/kotlin_param_props.zek");
  // Async functions among other members and statements: whole async functions, and async
  // arrows and methods nested in parts that are not.
  const std::string async_parts = pass_test::fixture_text("chains/kotlin_async_parts.zek");
  // Static members beside members that hold classes with static members of their own, and
  // members that hold none, before and after the static ones.
  const std::string static_parts = pass_test::fixture_text("chains/kotlin_static_parts.zek");
  // Map literals taken apart wholly, and with object literals left in their values, in
  // items and in parts, beside typed object literals, and pairs keyed by a parameter.
  const std::string map_parts = pass_test::fixture_text("chains/kotlin_map_parts.zek");
  // Array literals and JSON-object builds the object-literal lowering types without an object
  // literal in their item, and an array declared in one item that another item pushes onto.
  const std::string array_parts = pass_test::fixture_text("chains/kotlin_array_parts.zek");
  // Classes without a constructor of their own whose bases' constructors are forwarded (their
  // defaults holding what later rows act on), beside items without a class, and enums merged
  // and read as numbers.
  const std::string bases = pass_test::fixture_text("chains/kotlin_bases.zek");
  // Assignments as statements only (for loops' heads and steps among them), beside
  // assignments read as values and parentheses around values read again, in items and parts.
  const std::string assignments = pass_test::fixture_text("chains/kotlin_assignments.zek");
  // Nullable members declared in items of their own and tested in others.
  const std::string narrowing = pass_test::fixture_text("chains/kotlin_narrowing.zek");
  // Tests of names, written so and left so by lowerings, beside tests that compare; sequences
  // and bare temporaries.
  const std::string tested_names = pass_test::fixture_text("chains/kotlin_tested_names.zek");
  // Literals the object-literal lowering and the property expansion rewrite (an item whose walk
  // rewrote nothing keeps its census), beside literals they leave as they were.
  const std::string object_lits = pass_test::fixture_text("chains/object_lit_rewrites.zek");
  const std::string sources[] = {keyed,       plain_loops, param_props, async_parts,  static_parts,
                                 map_parts,   array_parts, bases,       assignments,  narrowing,
                                 tested_names, object_lits, read_fixture("typical_module.ts"),
                                 read_fixture("valid_corpus.ts")};
  // The census off, counted by the chain, and taken by the preparation's walk.
  enum Census { kOff, kCounted, kGiven };
  for (const auto& source : sources) {
    ASSERT_FALSE(source.empty());
    for (bool lower : {false, true}) {
      for (const auto& set : kOptionSets) {
        std::string texts[3];
        for (Census census : {kOff, kCounted, kGiven}) {
          pass_test::run_in_hygiene_scope([&] {
            ast::Module m = pass_test::parse_module(source);
            KotlinPassOptions config = base_config();
            set(config);
            ModuleCensus first;
            auto names = prepare_module_names(m, {}, lower, census == kGiven ? &first : nullptr);
            CensusChain chain = build_kotlin_pass_chain(config, std::move(names));
            chain.use_census(census != kOff);
            if (census == kGiven) {
              EXPECT_EQ(first.items.size(), m.body.size());
              EXPECT_FALSE(first.failed);
              chain.use_first_census(std::move(first));
            }
            chain.check_after_each_pass(true);
            auto r = chain.run(m);
            // The module made for this test goes through every pass under the defaults (objects
            // that become maps refuse its method entry).
            if (&source == &sources[0] && &set == &kOptionSets[0]) { EXPECT_TRUE(r) << r.error().render(); }
            texts[census] = r ? ast::debug_text(m) : r.error().render();
          });
        }
        EXPECT_EQ(texts[kOff], texts[kCounted]);
        EXPECT_EQ(texts[kOff], texts[kGiven]);
      }
    }
  }
}

// The conditional and `~` rewrites run joined, in one walk: the tree is the one their two rows
// give one after the other, wherever conditionals and `~` nest in each other, in items walked
// whole and in parts walked alone or from their item, with the census off and on (checked
// after each row).
TEST(KotlinPassChain, JoinedRowsGiveTheTreeOfTheirRowsOneAfterTheOther) {
  const char* sources[] = {
      "let a = c ? ~x : ~~y;",
      "let b = ~(c ? x : y);",
      "let d = ~(c ? ~(e ? ~-1 : f) : ~g) ? h : ~i;",
      "let plain = 1; let only = ~plain; let other = plain ? 1 : 2;",
      "function f(n: number): number { let k = 0; k = n > 1 ? ~n : n; if (n) { return ~(n ? 1 : 2); } return k; }",
      "function g(n: number = ~1 ? 2 : ~3): number { const h = (): number => ~(n ? n : ~n); let z = 0; return h() ? ~h() : z; }",
      "export class K { m(n: number) { return n ? ~n : (~n ? n : -n); } p = ~1 ? 2 : 3; plain() { return 1; } }",
      "export function e(xs: number[]) { for (const x of xs) { if (x ? ~x : 0) { continue; } } return ~xs.length; }",
  };
  auto by_part_alone = [](NodeCensus acts_on, NodeCensus creates) {
    PassReach r{acts_on, creates, ItemChanges::None};
    r.by_part = r.parts_alone = true;
    return r;
  };
  const PassReach cond = by_part_alone(census_of<ast::CondExpr>(), census_of<ast::IfStmt>());
  const PassReach tilde = by_part_alone(census_of_unary({ast::UnaryOperator::Tilde}), NodeCensus{});
  for (const char* source : sources) {
    SCOPED_TRACE(source);
    for (bool census : {false, true}) {
      std::string texts[2];
      for (bool joined : {false, true}) {
        pass_test::run_in_hygiene_scope([&] {
          ast::Module m = pass_test::parse_module(source);
          CensusChain chain;
          if (joined) {
            chain.add("CondExprRewriter", true, JoinedEnterHooks(kotlin::CondExprRewriter{}, kotlin::BitwiseNotLowering{}),
                      joined_reach("CondExprRewriter", cond, tilde))
                .fused_with({"BitwiseNotLowering"});
          } else {
            chain.add("CondExprRewriter", true, kotlin::CondExprRewriter{}, cond)
                .add("BitwiseNotLowering", true, kotlin::BitwiseNotLowering{}, tilde);
          }
          chain.use_census(census);
          chain.check_after_each_pass(true);
          ASSERT_TRUE(chain.run(m));
          ASSERT_EQ(chain.timings().size(), 2u);
          EXPECT_TRUE(chain.timings()[1].ran);
          texts[joined] = ast::debug_text(m);
        });
      }
      EXPECT_EQ(texts[0], texts[1]);
      EXPECT_EQ(texts[0].find("CondExpr"), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace zek::driver
