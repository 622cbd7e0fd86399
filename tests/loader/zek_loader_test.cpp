#include "loader/zek_loader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "common/hygiene.h"
#include "records/options.h"
#include "tests/support/pass_harness.h"

namespace zek::loader {
namespace loader_zek_loader_test {

const std::string kRoot = std::string(ZEK_FIXTURES_DIR) + "/loader/load/root";

LoaderOptions options_for(PlatformEnv& env, ast::TargetLanguage target) {
  LoaderOptions o;
  o.root = kRoot;
  o.filename = kRoot + "/main.zek";
  o.output_file = "main.zek";
  o.out_dir = "/out";
  o.target = target;
  // Environment values come from the options, never from the test's own environment (a read
  // of a name the map lacks becomes null).
  o.globals = opt::GlobalPassOption{};
  o.globals->envs = std::vector<std::pair<std::string, std::string>>{};
  HygieneGlobals::Scope scope(*env.hygiene);
  o.unresolved_mark = HygieneMark::fresh();
  return o;
}

struct Loader {
  std::shared_ptr<PlatformEnv> env;
  std::unique_ptr<ZekLoader> loader;

  explicit Loader(ast::TargetLanguage target = ast::TargetLanguage::Kotlin, EnvKind env_kind = EnvKind::Android,
                  const std::function<void(LoaderOptions&)>& adjust = {}) {
    env = platform_env(env_kind);
    LoaderOptions o = options_for(*env, target);
    if (adjust) adjust(o);
    loader = std::make_unique<ZekLoader>(std::move(o), env);
  }

  std::expected<LoadedModule, ErrorChain> load(const std::string& rel) const {
    return loader->load(SourceName::real(kRoot + "/" + rel));
  }
  // The loaded module printed, or the error chain joined by " <- ".
  std::string text(const std::string& rel) const { return outcome(load(rel)); }

  static std::string outcome(const std::expected<LoadedModule, ErrorChain>& r) {
    if (!r) {
      std::string out;
      for (const std::string& m : r.error().chain) out += (out.empty() ? "" : " <- ") + m;
      return out;
    }
    return pass_test::print_module(r->module);
  }
};

std::string expand(std::string text) {
  for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, kRoot);
  return text;
}

struct Case {
  const char* file;
  const char* want;  // "@" stands for the root directory
};

TEST(ZekLoader, ModulesOfEachKind) {
  const Case cases[] = {
      // The simplifiers ran.
      {"lib/helper.zek",
       "export function helper(x: number): number {\n"
       "    return x + 2;\n"
       "    return 0;\n"
       "}\n"},
      // A bundle without CommonJS modules imports the value as the default export.
      {"data.json",
       "export default {\n"
       "    \"a\": 1,\n"
       "    \"b\": [\n"
       "        true,\n"
       "        null,\n"
       "        \"x\"\n"
       "    ]\n"
       "};\n"},
      {"static/img/logo.png", "export default ZEKAndroid.getResourcePath('static/img/logo.png');\n"},
      // A quote in a file name stays inside the string.
      {"static/it's \"q\".png", "export default ZEKAndroid.getResourcePath('static/it\\'s \"q\".png');\n"},
      // JSON data and sources under "static" are not assets.
      {"static/config.json", "export default {\n    \"theme\": \"dark\"\n};\n"},
      {"static/local.zek", "export const fromStatic: number = 1;\n"},
      // The query suffix is not part of the file read.
      {"lib/helper.zek?raw",
       "export function helper(x: number): number {\n"
       "    return x + 2;\n"
       "    return 0;\n"
       "}\n"},
      {"platform.zek", "export const name: string = 'android';\n"},
  };
  Loader l;
  for (const Case& c : cases) EXPECT_EQ(l.text(c.file), expand(c.want)) << c.file;
}

// With the bundler's CommonJS switch, a JSON file is a CommonJS module.
TEST(ZekLoader, JsonUnderCommonJs) {
  Loader l(ast::TargetLanguage::Kotlin, EnvKind::Android, [](LoaderOptions& o) { o.commonjs = true; });
  EXPECT_EQ(l.text("static/config.json"), "module.exports = {\n    \"theme\": \"dark\"\n};\n");
}

TEST(ZekLoader, Failures) {
  const Case cases[] = {
      {"nothing.zek", "failed to load file `@/nothing.zek` <- failed to read @/nothing.zek: @/nothing.zek not found"},
      {"dir.zek", "failed to load file `@/dir.zek` <- failed to read @/dir.zek: Is a directory"},
      {"directive.zek",
       "failed to load file `@/directive.zek` <- failed to read @/directive.zek: @/directive.zek:4: `endif` takes no "
       "argument"},
  };
  Loader l;
  for (const Case& c : cases) EXPECT_EQ(l.text(c.file), expand(c.want)) << c.file;
  // Page components go through the kvue file pass, which refuses a component without the
  // template compiler's render function.
  EXPECT_NE(l.text("comp.kvue").find("CompRender not found"), std::string::npos);
  EXPECT_NE(l.text("widget.vue").find("WidgetRender not found"), std::string::npos);

  EXPECT_EQ(l.text("bad.json"), expand("failed to load json file at @/bad.json <- failed parse json as javascript "
                                       "object: unexpected text after the value at line 1 column 3"));
  auto unparsable = l.load("unparsable.json");
  ASSERT_FALSE(unparsable);
  ASSERT_EQ(unparsable.error().chain.size(), 2u);
  EXPECT_EQ(unparsable.error().chain[0], "failed to load json file at " + kRoot + "/unparsable.json");
  EXPECT_EQ(unparsable.error().chain[1],
            "failed parse json as javascript object: Expression expected (at " + kRoot + "/unparsable.json:1:7)");
}

// The post-parse passes, by target and options, on one module.
TEST(ZekLoader, PostParsePasses) {
  // The class and the JSON object, with their source positions or without.
  const std::string positioned =
      "export class Box implements IZEKSourceMap {\n"
      "    __$getOriginalPosition(): ZEKSourceMapPosition? {\n"
      "        return new ZEKSourceMapPosition(\"Box\", \"passes.zek\", 3, 14);\n"
      "    }\n"
      "    value: number = 0;\n"
      "}\n"
      "export const config: ZEKJSONObject = {\n"
      "    __$originalPosition: new ZEKSourceMapPosition(\"config\", \"passes.zek\", 6, 14),\n"
      "    mode: null\n"
      "};\n";
  const std::string plain =
      "export class Box {\n"
      "    value: number = 0;\n"
      "}\n"
      "export const config: ZEKJSONObject = {\n"
      "    mode: null\n"
      "};\n";
  const std::string import_util = "import { util } from \"./lib/helper\";\n";
  // The function, with the given console lines.
  auto show = [](std::string_view log, std::string_view info, std::string_view warn) {
    return "export function show(): void {\n    " + std::string(log) + ";\n    " + std::string(info) +
           ";\n    if (DEBUG) {\n        " + std::string(warn) + ";\n    }\n    useState();\n}\n";
  };
  const std::string unlogged =
      show("console.log(util, JSON.parse('{}'))", "console.info(1, \" passes.zek:9\")", "console.warn('debug')");
  struct Row {
    const char* name;
    ast::TargetLanguage target;
    std::function<void(LoaderOptions&)> adjust;
    std::string want;
  };
  const Row rows[] = {
      {"kotlin", ast::TargetLanguage::Kotlin, {}, import_util + positioned + unlogged},
      // Swift adds the same positions (the class has no super class).
      {"swift", ast::TargetLanguage::Swift, {}, import_util + positioned + unlogged},
      {"kotlin with file names in logs", ast::TargetLanguage::Kotlin, [](LoaderOptions& o) { o.log_filename = true; },
       import_util + positioned +
           show("console.log(util, ZEKAndroid.consoleDebugError(JSON.parse('{}'), \" at passes.zek:8\"), \" at "
                "passes.zek:8\")",
                "console.info(1, \" passes.zek:9\")", "console.warn('debug', \" at passes.zek:11\")")},
      // Production builds carry no positions; the internal console calls are still rewritten.
      {"production", ast::TargetLanguage::Kotlin,
       [](LoaderOptions& o) {
         o.mode = "production";
         o.log_filename = true;
       },
       import_util + plain + unlogged},
      {"arkts", ast::TargetLanguage::ArkTS, [](LoaderOptions& o) { o.log_filename = true; },
       import_util + plain +
           show("kiv.__log__(\"log\", util, JSON.parse('{}'), \" at passes.zek:8\")",
                "ZEK.console.info(1, \" passes.zek:9\")", "kiv.__log__(\"warn\", 'debug', \" at passes.zek:11\")")},
      // Globals are inlined before the simplifiers fold what they decide; automatic imports
      // and import aliases apply.
      {"globals, automatic imports, aliases", ast::TargetLanguage::Kotlin,
       [](LoaderOptions& o) {
         o.mode = "production";
         o.globals->vars = {{"DEBUG", "false"}};
         o.globals->envs = std::vector<std::pair<std::string, std::string>>{{"NODE_ENV", "dev"}};
         o.auto_imports[Atom("hooks")] = {{Atom("useState")}};
         o.paths[Atom("@/lib/")] = Atom("@/shared/");
       },
       "import { util } from \"./shared/helper\";\n"
       "export class Box {\n"
       "    value: number = 0;\n"
       "}\n"
       "export const config: ZEKJSONObject = {\n"
       "    mode: \"dev\"\n"
       "};\n"
       "export function show(): void {\n"
       "    console.log(util, JSON.parse('{}'));\n"
       "    console.info(1, \" passes.zek:9\");\n"
       "    useState();\n"
       "}\n"
       "import { useState } from \"hooks\";\n"},
  };
  for (const Row& r : rows) EXPECT_EQ(Loader(r.target, EnvKind::Android, r.adjust).text("passes.zek"), r.want) << r.name;
  // A module of the runtime package gets no positions.
  EXPECT_EQ(Loader().text("lib/@tarvexio/kit/index.zek"), "export class Kit {\n}\n");
}

TEST(ZekLoader, DeclarationFiles) {
  const std::string common =
      "export type Alias = Map<string, number | null>;\n"
      "export declare const count: number;\n";
  EXPECT_EQ(Loader(ast::TargetLanguage::Kotlin).text("types.d.ts"),
            "export interface Options {\n    values: Map<string, number | null>;\n}\n" + common);
  EXPECT_EQ(Loader(ast::TargetLanguage::Swift, EnvKind::Ios).text("types.d.ts"),
            "export interface Options {\n    values: Map<string, number>;\n}\n" + common);
}

TEST(ZekLoader, PluginComponents) {
  Loader l(ast::TargetLanguage::Kotlin, EnvKind::Android, [](LoaderOptions& o) { o.plugin_id = "plugin"; });
  // The native component pass leaves a module without an options-object default export alone.
  EXPECT_EQ(l.text("widget.vue"), "export const a: number = 1;\n");
  // A page component of a plug-in build runs neither component pass.
  EXPECT_EQ(l.text("comp.kvue"), "export const a: number = 1;\n");
}

// The scan of extension-API imports is not built: a module that imports a configured plug-in
// module fails; others load.
TEST(ZekLoader, ExtensionApiImports) {
  Loader l(ast::TargetLanguage::Kotlin, EnvKind::Android,
           [](LoaderOptions& o) { o.kiv_modules = {Atom("zek-kiv-pay")}; });
  EXPECT_EQ(l.text("ext.zek"), "scan_ext_api_imports is not available in this build");
  EXPECT_EQ(l.text("static/local.zek"), "export const fromStatic: number = 1;\n");
  EXPECT_EQ(Loader().text("ext.zek"), "import { pay } from \"./kiv_modules/zek-kiv-pay/index\";\nexport const p = pay;\n");
}

// The files a loader registered leave the environment's map with it.
TEST(ZekLoader, RegisteredFilesLeaveWithTheLoader) {
  auto registered = [](const std::shared_ptr<PlatformEnv>& env) {
    size_t n = 0;
    for (const auto& f : env->sources->current()->files())
      if (f->name().text().starts_with(kRoot) || f->name().text() == "lib:gone") ++n;
    return n;
  };
  std::shared_ptr<PlatformEnv> env;
  size_t before = 0;
  {
    Loader l(ast::TargetLanguage::Kotlin, EnvKind::HarmonyX);
    env = l.env;
    before = registered(env);
    ASSERT_TRUE(l.load("main.zek"));
    ASSERT_TRUE(l.load("data.json"));
    ASSERT_TRUE(l.loader->load(SourceName::custom("lib:gone")));
    EXPECT_EQ(registered(env), before + 3);
  }
  EXPECT_EQ(registered(env), before);
}

TEST(ZekLoader, CustomNamesAreEmptyModules) {
  Loader l;
  for (const char* name : {"lib:vue", "ext/mod"}) {
    auto r = l.loader->load(SourceName::custom(name));
    ASSERT_TRUE(r) << name;
    EXPECT_TRUE(r->module.body.empty());
    EXPECT_EQ(r->source_file->name(), SourceName::custom(name));
    EXPECT_EQ(r->source_file->text(), "");
    ASSERT_TRUE(r->helpers);
  }
}

TEST(ZekLoader, EntryText) {
  Loader l(ast::TargetLanguage::Kotlin, EnvKind::Android,
           [](LoaderOptions& o) { o.file_content = "export const entry: number = 3 * 4;\n"; });
  EXPECT_EQ(l.text("main.zek"), "export const entry: number = 12;\n");
  // Only the entry's exact name takes the text.
  EXPECT_NE(l.text("main.zek?x"), "export const entry: number = 12;\n");
}

TEST(ZekLoader, PlatformBlocks) {
  EXPECT_EQ(Loader(ast::TargetLanguage::Swift, EnvKind::Ios).text("platform.zek"), "export const name: string = 'ios';\n");
  EXPECT_EQ(Loader(ast::TargetLanguage::Kotlin, EnvKind::AndroidX).text("platform.zek"),
            "export const name: string = 'android';\n");
}

TEST(ZekLoader, DiagnosticsBecomeTheError) {
  auto graphical = Loader().load("syntax.zek");
  ASSERT_FALSE(graphical);
  ASSERT_EQ(graphical.error().chain.size(), 2u);
  EXPECT_NE(graphical.error().chain[0].find(kRoot + "/syntax.zek"), std::string::npos) << graphical.error().chain[0];
  EXPECT_EQ(graphical.error().chain[1], "Syntax Error");
  EXPECT_FALSE(graphical.error().json_text);

  auto json = Loader(ast::TargetLanguage::Kotlin, EnvKind::Android, [](LoaderOptions& o) { o.error_format = "json"; })
                  .load("syntax.zek");
  ASSERT_FALSE(json);
  ASSERT_EQ(json.error().chain.size(), 1u);
  ASSERT_TRUE(json.error().json_text);
  EXPECT_EQ(*json.error().json_text, json.error().chain[0]);
  // The first record alone, as one line.
  EXPECT_EQ(json.error().chain[0].find('\n'), std::string::npos);
  EXPECT_NE(json.error().chain[0].find("\"line\":1"), std::string::npos) << json.error().chain[0];
}

// On ArkTS the globals are inlined in the walk that rewrites the sources of the imports of
// script files: a read of a global or of process.env, a shorthand property of a global, never
// an assignment's target.
TEST(ZekLoader, GlobalsBesideArkTSImportPaths) {
  const Loader loader(ast::TargetLanguage::ArkTS, EnvKind::Android, [](LoaderOptions& o) {
    o.globals->vars = {{"DEBUG", "false"}};
    o.globals->envs = std::vector<std::pair<std::string, std::string>>{{"NODE_ENV", "dev"}};
  });
  EXPECT_EQ(loader.text("ets_globals.zek"),
            expand("import { h } from \"..@/lib/helper.ets\";\nexport const mode = \"dev\";\nexport const on = {\n"
                   "    DEBUG: false\n};\nexport function set(): void {\n    process.env.NODE_ENV = h(false);\n}\n"));
}

// A source that an alias leads outside the root fails the load with its message, on every
// target (the import paths are resolved in a walk shared with the console rewriting).
TEST(ZekLoader, ImportPathsOutsideTheRoot) {
  for (auto target : {ast::TargetLanguage::Kotlin, ast::TargetLanguage::Swift, ast::TargetLanguage::ArkTS}) {
    const std::string outcome =
        Loader(target, EnvKind::Android, [](LoaderOptions& o) { o.paths[Atom("@/lib/")] = Atom("/elsewhere/"); })
            .text("passes.zek");
    EXPECT_NE(outcome.find("import source \"@/lib/helper\" leads outside the project root"), std::string::npos)
        << outcome;
  }
}

// Loads on a pool give the same modules whatever the number of threads.
TEST(ZekLoader, SameModulesOnAnyPool) {
  const std::vector<std::string> files = {"main.zek",     "lib/helper.zek", "data.json",   "static/img/logo.png",
                                          "platform.zek", "types.d.ts",     "nothing.zek", "syntax.zek",
                                          "comp.kvue",    "lib/@tarvexio/kit/index.zek"};
  auto run = [&](int threads) {
    Loader l;
    std::vector<std::string> out(files.size() * 4);
    tbb::task_arena arena(threads);
    arena.execute([&] {
      tbb::parallel_for(size_t{0}, out.size(), [&](size_t i) { out[i] = l.text(files[i % files.size()]); });
    });
    return out;
  };
  std::vector<std::string> one = run(1);
  EXPECT_EQ(one, run(8));
  for (size_t i = files.size(); i < one.size(); ++i) EXPECT_EQ(one[i], one[i % files.size()]) << files[i % files.size()];
}

}  // namespace
}  // namespace zek::loader

namespace zek::loader {
namespace loader_zek_loader_test {

TEST(LoaderOptions, FromTaskOptions) {
  records::TargetOptions t;
  t.mode = "production";
  t.input.root = "/p";
  t.input.filename = "/p/pages/a.zek";
  t.input.paths[Atom("@/")] = Atom("./src/");
  t.output.out_dir = "out";
  t.output.error_format = "json";
  auto made = [&] { return make_loader_options(t, ast::TargetLanguage::Swift, HygieneMark(7)); };

  LoaderOptions o = made();
  EXPECT_EQ(o.output_file, "pages/a.zek");
  EXPECT_EQ(o.mode, "production");
  EXPECT_TRUE(o.json_errors());
  EXPECT_EQ(o.target, ast::TargetLanguage::Swift);
  EXPECT_EQ(o.unresolved_mark, HygieneMark(7));
  EXPECT_EQ(o.paths.at(Atom("@/")), Atom("./src/"));
  EXPECT_FALSE(o.globals);
  EXPECT_TRUE(o.manual_pure_functions.empty());
  EXPECT_FALSE(o.no_side_effects);
  EXPECT_FALSE(o.drop_imports);

  // The output name: "outFilename" unless empty, else the entry relative to the root.
  t.output.out_filename = "";
  EXPECT_EQ(made().output_file, "pages/a.zek");
  t.output.out_filename = "x/b.zek";
  EXPECT_EQ(made().output_file, "x/b.zek");
  t.output.out_filename.reset();
  t.input.root = "/p/x";
  t.input.filename = "/p/y/a.zek";
  EXPECT_EQ(made().output_file, "../y/a.zek");

  t.output.treeshake = records::TreeshakeOptions{records::AtomList{Atom("pure")}, true};
  t.output.drop_imports = records::AtomSet{Atom("vue")};
  t.input.parse_options = records::ParseOptions{};
  t.input.parse_options->tsx = true;
  t.input.globals = records::GlobalPassOption{};
  t.input.globals->vars[Atom("DEBUG")] = Atom("false");
  o = made();
  EXPECT_EQ(o.manual_pure_functions, std::vector<Atom>{Atom("pure")});
  EXPECT_TRUE(o.no_side_effects);
  EXPECT_TRUE(o.drop_imports && o.drop_imports->contains("vue"));
  EXPECT_TRUE(o.tsx);
  ASSERT_TRUE(o.globals);
  EXPECT_EQ(o.globals->vars, (std::vector<std::pair<std::string, std::string>>{{"DEBUG", "false"}}));
  ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(o.globals->envs));
  EXPECT_EQ(std::get<std::vector<std::string>>(o.globals->envs), (std::vector<std::string>{"NODE_ENV", "VRX_ENV"}));
}

}  // namespace
}  // namespace zek::loader
