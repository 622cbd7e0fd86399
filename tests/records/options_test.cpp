// Option records: keys, defaults, the array form, and the error texts of each record.
#include <gtest/gtest.h>

#include <string>

#include "records/options.h"

namespace zek::records {
namespace {

// Reads JSON text into the option records and checks the resulting fields, the defaults, the
// positional array form and the exact error messages. Tests pass text through one of two helpers:
// one returns the record, the other only the message of the failure. Atom lists are turned into
// plain strings so that they can be compared in order. The tests share no state and go from the
// whole target records through input, output and transform options down to the small nested
// records.
template <class T>
T read_ok(std::string_view text) {
  auto r = read_whole<T>(text);
  // A fatal assertion cannot be used in a function that returns a value, so a failed read is
  // recorded here and the caller goes on.
  EXPECT_TRUE(r) << text << ": " << (r ? "" : r.error().text());
  // After a failure the caller gets a default record, so its later checks may fail as well; the
  // first reported failure, with the text and the error, is the one to look at.
  return r ? std::move(*r) : T{};
}

// Returns the message without its line and column, so the tables below need not count characters.
// A text that reads without error gives "<ok>", which a table can also expect as its result.
template <class T>
std::string read_err(std::string_view text) {
  auto r = read_whole<T>(text);
  if (r) return "<ok>";
  return r.error().message;
}

// Keeps the order of the list, so a comparison with the result checks the order of the atoms as
// well as their values.
std::vector<std::string> names(const AtomList& list) {
  std::vector<std::string> out;
  for (auto& a : list) out.push_back(a.to_string());
  return out;
}

using Names = std::vector<std::string>;

// ---- target records -------------------------------------------------------------------------

TEST(TargetOptions, EmptyObjectAndEmptyArrayAreTheDefault) {
  // An object without keys and an array without elements both leave the fields at their defaults,
  // including those of the nested input and output records. The third text adds white space
  // before, inside and after the braces.
  for (auto text : {"{}", "[]", " \n{ } \t"}) {
    auto o = read_ok<CppOptions>(text);
    EXPECT_EQ(o.mode, "");
    EXPECT_EQ(o.qvd_version, "");
    EXPECT_FALSE(o.vapor);
    EXPECT_EQ(o.input.filename, "");
    EXPECT_FALSE(o.output.is_app);
    EXPECT_FALSE(o.output.transform.obj_to_map);
  }
}

TEST(TargetOptions, KeysAndArrayForm) {
  // Keys may come in any order, here with vapor before mode. Key names are case-sensitive: "Mode"
  // is an unknown key, so it neither overwrites "dev" nor counts as a duplicate of "mode".
  auto o = read_ok<KotlinOptions>(
      R"({"vapor": true, "qvdVersion": "4.1", "mode": "dev", "Mode": "x",
          "input": {"filename": "a.zek"}, "output": {"isApp": true}})");
  EXPECT_EQ(o.mode, "dev");
  EXPECT_EQ(o.qvd_version, "4.1");
  EXPECT_TRUE(o.vapor);
  EXPECT_EQ(o.input.filename, "a.zek");
  EXPECT_TRUE(o.output.is_app);

  // In the array form the position selects the field: mode, qvdVersion, vapor, input, output. An
  // array may stop early, and the fields it does not reach keep their defaults, as input does
  // here.
  auto a = read_ok<CppOptions>(R"(["m", "q", true])");
  EXPECT_EQ(a.mode, "m");
  EXPECT_EQ(a.qvd_version, "q");
  EXPECT_TRUE(a.vapor);
  EXPECT_EQ(a.input.root, "");

  auto full = read_ok<SwiftOptions>(R"(["m", "q", false, {"root": "/r"}, {"outDir": "/o"}])");
  EXPECT_EQ(full.input.root, "/r");
  EXPECT_EQ(full.output.out_dir, "/o");
  // The record has five positions, so a sixth element is an error and is not skipped the way an
  // unknown key is.
  EXPECT_EQ(read_err<SwiftOptions>(R"(["m", "q", false, {}, {}, 1])"), "trailing characters");
}

TEST(TargetOptions, ErrorTable) {
  // A repeated key is refused even when both values are equal. Null does not stand for the default
  // of a plain field or of the nested input and output records: it is a type error there.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"vapor": true, "vapor": true})", "duplicate field `vapor`"},
      {R"({"mode": null})", "invalid type: null, expected a string"},
      {R"({"vapor": null})", "invalid type: null, expected a boolean"},
      {R"({"vapor": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"output": null})", "invalid type: null, expected struct OutputBaseOptions"},
      {R"({"input": null})", "invalid type: null, expected struct InputBaseOptions"},
      {R"({"input": "x"})", "invalid type: string \"x\", expected struct InputBaseOptions"},
  };
  for (auto [json, message] : cases) EXPECT_EQ(read_err<ArkTSOptions>(json), message) << json;
}

TEST(TargetOptions, UnknownKeysAreSkippedWhateverTheirValue) {
  // An unknown key may appear twice without a duplicate error. The string in its value holds an
  // escaped quote and a closing bracket, which would end the skip too early if strings were not
  // read as strings.
  auto o = read_ok<KotlinOptions>(
      R"({"x": [1, {"y": null, "z": [true, false, -1.5e3, "s\"]"]}], "mode": "m", "x": 2})");
  EXPECT_EQ(o.mode, "m");
  // Skipping a value still checks its syntax: after the comma in "[1, }" a value must follow, so
  // the whole read fails although nothing would have been stored.
  EXPECT_EQ(read_err<KotlinOptions>(R"({"x": [1, }], "mode": "m"})"), "expected value");
}

TEST(TargetOptions, DeepCopyIsIndependent) {
  auto o = read_ok<KotlinOptions>(R"({"input": {"kivModules": ["a"]}, "output": {"transform": {"reactiveObjects": ["r"]}}})");
  // The copy is changed through one nested list and one nested set. If it shared storage with the
  // source, the source would show two elements in place of one.
  KotlinOptions copy = o;
  copy.input.kiv_modules.push_back(Atom("b"));
  copy.output.transform.reactive_objects.insert(Atom("s"));
  EXPECT_EQ(o.input.kiv_modules.size(), 1u);
  EXPECT_EQ(o.output.transform.reactive_objects.size(), 1u);
}

TEST(CppCodeOptions, KeysDefaultsAndErrors) {
  // The unknown key holds a nested structure with a null inside, and skipping it must not disturb
  // the fields of the record.
  auto o = read_ok<CppCodeOptions>(R"({"code": "let a = 1", "other": {"deep": [null]}})");
  EXPECT_EQ(o.code, "let a = 1");
  EXPECT_FALSE(o.treeshake);
  auto a = read_ok<CppCodeOptions>(R"(["c", true])");
  EXPECT_EQ(a.code, "c");
  EXPECT_TRUE(a.treeshake);
  // The boolean accepts neither null nor a number: 0 is not read as false.
  EXPECT_EQ(read_err<CppCodeOptions>(R"({"treeshake": null})"), "invalid type: null, expected a boolean");
  EXPECT_EQ(read_err<CppCodeOptions>(R"({"treeshake": 0})"), "invalid type: integer `0`, expected a boolean");
  // Two positions, code and treeshake, are all this record has, so the third element is refused.
  EXPECT_EQ(read_err<CppCodeOptions>(R"(["c", true, 1])"), "trailing characters");
}

TEST(BundleOptions, PluginJoinsTheModuleList) {
  struct Case {
    const char* json;
    Names expected;
  };
  // The plugin is added at the end, so Q with plugin P gives Q, P. When P is already listed, the
  // list keeps its order and length. A null plugin adds nothing, while an empty string is a value
  // that is present and is added as an empty name.
  const Case cases[] = {
      {R"({"pluginId": "P", "kivModules": ["Q"]})", {"Q", "P"}},
      {R"({"pluginId": "P", "kivModules": ["P", "Q"]})", {"P", "Q"}},
      {R"({"kivModules": ["Q"]})", {"Q"}},
      {R"({"pluginId": null})", {}},
      {R"({"pluginId": ""})", {""}},
  };
  for (const auto& c : cases) {
    // Reading alone does not join the plugin to the modules; the separate call below does that on
    // the record already read.
    auto input = read_ok<InputBaseOptions>(c.json);
    add_plugin_module(input);
    EXPECT_EQ(names(input.kiv_modules), c.expected) << c.json;
    add_plugin_module(input);  // applying it again changes nothing
    EXPECT_EQ(names(input.kiv_modules), c.expected) << c.json;
  }
}

// ---- input ----------------------------------------------------------------------------------

TEST(InputBaseOptions, Defaults) {
  // Optional fields must come out unset, not set to an empty value, because callers can tell the
  // two apart. The path map and the atom lists are plain fields and start empty.
  auto o = read_ok<InputBaseOptions>("{}");
  EXPECT_FALSE(o.comments);
  EXPECT_EQ(o.root, "");
  EXPECT_EQ(o.filename, "");
  EXPECT_FALSE(o.file_content);
  EXPECT_FALSE(o.file_append_content);
  EXPECT_FALSE(o.plugin_id);
  EXPECT_TRUE(o.paths.empty());
  EXPECT_TRUE(o.externals.empty());
  EXPECT_TRUE(o.kiv_modules.empty());
  EXPECT_FALSE(o.kiv_modules_prefix);
  EXPECT_FALSE(o.globals);
  EXPECT_FALSE(o.parse_options);
  EXPECT_FALSE(o.kiv_x_pages);
}

TEST(InputBaseOptions, EveryKey) {
  // Covers the thirteen keys at once. The empty fileContent and the repeated "k" in paths are
  // deliberate edge cases, checked below.
  auto o = read_ok<InputBaseOptions>(R"({
    "comments": true, "root": "/p", "filename": "f.zek", "fileContent": "",
    "fileAppendContent": "tail", "pluginId": "plug", "paths": {"k": "x", "k": "y", "j": "z"},
    "externals": ["e1", "e2"], "kivModules": ["m"], "kivModulesPrefix": "pre",
    "globals": {}, "parseOptions": {"tsx": true}, "kivXPages": ["p1"]})");
  EXPECT_TRUE(o.comments);
  EXPECT_EQ(o.root, "/p");
  EXPECT_EQ(o.filename, "f.zek");
  // An empty string in the text is a value that is present, so the optional is set and holds "".
  // Only a missing key or null leaves it unset.
  ASSERT_TRUE(o.file_content);
  EXPECT_EQ(*o.file_content, "");
  EXPECT_EQ(o.file_append_content.value_or(""), "tail");
  EXPECT_EQ(o.plugin_id.value_or(""), "plug");
  // The three pairs give two entries, because a repeated key in a map is not an error as it is for
  // record fields: the later value "y" replaces "x".
  ASSERT_EQ(o.paths.size(), 2u);
  EXPECT_EQ(o.paths.at(Atom("k")), Atom("y"));
  EXPECT_EQ(o.paths.at(Atom("j")), Atom("z"));
  EXPECT_EQ(names(o.externals), (Names{"e1", "e2"}));
  EXPECT_EQ(names(o.kiv_modules), (Names{"m"}));
  EXPECT_EQ(o.kiv_modules_prefix, Atom("pre"));
  // An empty object is enough to make the optional record present, with its own defaults inside.
  ASSERT_TRUE(o.globals);
  ASSERT_TRUE(o.parse_options);
  EXPECT_TRUE(o.parse_options->tsx);
  EXPECT_EQ(o.kiv_x_pages, (std::optional<std::vector<std::string>>{{"p1"}}));
}

TEST(InputBaseOptions, NullAndCaseRules) {
  // For an optional field null means the same as leaving the key out, unlike root or comments,
  // where it is an error.
  EXPECT_FALSE(read_ok<InputBaseOptions>(R"({"fileContent": null})").file_content);
  EXPECT_EQ(read_ok<InputBaseOptions>(R"({"Root": "/p"})").root, "");
  EXPECT_EQ(read_ok<InputBaseOptions>(R"({"x": [1, {"y": null}], "root": "/p"})").root, "/p");
  // The first three positions are comments, root and filename; the ten that follow keep their
  // defaults.
  auto a = read_ok<InputBaseOptions>(R"([true, "/p", "a"])");
  EXPECT_TRUE(a.comments);
  EXPECT_EQ(a.root, "/p");
  EXPECT_EQ(a.filename, "a");
  // Thirteen valid elements come first, with null for the optional ones, so the error can only
  // come from the fourteenth.
  EXPECT_EQ(read_err<InputBaseOptions>("[false,\"\",\"\",null,null,null,{},[],[],null,null,null,null,1]"),
            "trailing characters");
}

TEST(InputBaseOptions, ErrorTable) {
  // The expected type in the message follows the field: lists and maps of atoms say "an Atom",
  // while root and the items of kivXPages say "a string". A key counts as seen even if its first
  // value was null, so a second pluginId is a duplicate. The word "nil" starts like null and fails
  // as a misspelled literal, not as a wrong type.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"root": null})", "invalid type: null, expected a string"},
      {R"({"comments": null})", "invalid type: null, expected a boolean"},
      {R"({"externals": null})", "invalid type: null, expected a sequence"},
      {R"({"externals": ["a", 1]})", "invalid type: integer `1`, expected an Atom"},
      {R"({"externals": "a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"paths": {"k": 1}})", "invalid type: integer `1`, expected an Atom"},
      {R"({"paths": []})", "invalid type: sequence, expected a map"},
      {R"({"pluginId": null, "pluginId": "a"})", "duplicate field `pluginId`"},
      {R"({"fileContent": nil})", "expected ident"},
      {R"({"kivXPages": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"kivModulesPrefix": 2})", "invalid type: integer `2`, expected an Atom"},
      {R"({"parseOptions": 1})", "invalid type: integer `1`, expected struct ParseOptions"},
      {"\"x\"", "invalid type: string \"x\", expected struct InputBaseOptions"},
      {"null", "invalid type: null, expected struct InputBaseOptions"},
  };
  for (auto [json, message] : cases) EXPECT_EQ(read_err<InputBaseOptions>(json), message) << json;
}

// ---- output ---------------------------------------------------------------------------------

TEST(OutputBaseOptions, Defaults) {
  // The strings and the import list start empty and the flags false. The optional fields are
  // checked together further down, where a single one being set would make the condition true.
  auto o = read_ok<OutputBaseOptions>("{}");
  EXPECT_EQ(o.out_dir, "");
  EXPECT_EQ(o.package, "");
  EXPECT_EQ(o.source_map, "");
  EXPECT_EQ(o.extname, "");
  EXPECT_TRUE(o.imports.empty());
  // The flags are copied into an array to be checked in a loop, so a failure does not say which
  // one was wrong. A flag added to the record has to be added to this list and to the one in the
  // next test.
  bool flags[] = {o.inline_sources_content, o.is_public, o.log_filename, o.no_color, o.is_app,
                  o.is_x, o.is_single_thread, o.is_plugin, o.is_module, o.is_ext_api,
                  o.is_pure_swift, o.is_dom2, o.is_js_driven, o.split, o.split_class,
                  o.disable_open_by_default, o.disable_split_manifest, o.remove_imports,
                  o.return_export_ident, o.force_preprocess};
  for (bool f : flags) EXPECT_FALSE(f);
  EXPECT_FALSE(o.out_filename || o.kiv_app_x || o.drop_imports || o.treeshake ||
               o.wrapper_function_name || o.wrapper_function_args || o.banner || o.footer ||
               o.error_format);
}

TEST(OutputBaseOptions, EveryKeyByName) {
  // Gives each key a value that differs from its default, so a key that is not recognised would
  // leave its field visibly unchanged. Most field names are the key in another spelling, but the
  // key "public" fills is_public.
  auto o = read_ok<OutputBaseOptions>(R"({
    "outDir": "/o", "outFilename": "", "package": "p", "imports": ["i"], "sourceMap": "/m",
    "inlineSourcesContent": true, "extname": ".kt", "public": true, "logFilename": true,
    "noColor": true, "isApp": true, "isX": true, "isSingleThread": true, "isPlugin": true,
    "isModule": true, "isExtApi": true, "isPureSwift": true, "isDom2": true, "isJsDriven": true,
    "transform": {"objToMap": true}, "split": true, "splitClass": true,
    "disableOpenByDefault": true, "disableSplitManifest": true, "kivAppX": {"kvueOutDir": "k"},
    "removeImports": true, "dropImports": ["a", "b", "a"], "treeshake": {"noSideEffects": true},
    "wrapperFunctionName": "w", "wrapperFunctionArgs": [["a", "b"], []], "banner": "B",
    "footer": "F", "returnExportIdent": true, "forcePreprocess": true, "errorFormat": "json"})");
  EXPECT_EQ(o.out_dir, "/o");
  // An empty output name is kept as present, which differs from no name at all.
  EXPECT_EQ(o.out_filename, std::optional<std::string>(""));
  EXPECT_EQ(o.package, "p");
  EXPECT_EQ(o.imports, (Names{"i"}));
  EXPECT_EQ(o.source_map, "/m");
  EXPECT_EQ(o.extname, ".kt");
  bool flags[] = {o.inline_sources_content, o.is_public, o.log_filename, o.no_color, o.is_app,
                  o.is_x, o.is_single_thread, o.is_plugin, o.is_module, o.is_ext_api,
                  o.is_pure_swift, o.is_dom2, o.is_js_driven, o.split, o.split_class,
                  o.disable_open_by_default, o.disable_split_manifest, o.remove_imports,
                  o.return_export_ident, o.force_preprocess};
  for (bool f : flags) EXPECT_TRUE(f);
  EXPECT_TRUE(o.transform.obj_to_map);
  EXPECT_EQ(o.kiv_app_x->kvue_out_dir, "k");
  ASSERT_TRUE(o.drop_imports);
  // The repeated "a" is stored once, so three names give two entries.
  EXPECT_EQ(o.drop_imports->size(), 2u);
  EXPECT_TRUE(o.treeshake->no_side_effects);
  EXPECT_EQ(o.wrapper_function_name, Atom("w"));
  // The outer list holds one argument list per entry, and an empty inner list is kept as an entry
  // of its own.
  ASSERT_EQ(o.wrapper_function_args->size(), 2u);
  EXPECT_EQ(names((*o.wrapper_function_args)[0]), (Names{"a", "b"}));
  EXPECT_TRUE((*o.wrapper_function_args)[1].empty());
  EXPECT_EQ(o.banner, std::optional<std::string>("B"));
  EXPECT_EQ(o.footer, std::optional<std::string>("F"));
  EXPECT_EQ(o.error_format, std::optional<std::string>("json"));
}

TEST(OutputBaseOptions, ArrayForm) {
  // Null is accepted at the second position because outFilename is optional; it still takes up its
  // place, so "pkg" falls on package.
  auto o = read_ok<OutputBaseOptions>(R"(["/o", null, "pkg"])");
  EXPECT_EQ(o.out_dir, "/o");
  EXPECT_FALSE(o.out_filename);
  EXPECT_EQ(o.package, "pkg");
  EXPECT_FALSE(o.is_app);

  // All 35 positions, then one too many.
  std::string all = R"(["", null, "", [], "", false, "", false, false, false, false, true, false,
      false, false, false, false, false, false, {}, false, false, false, false, null, false, null,
      null, null, null, null, null, false, true, "json"])";
  // The only true values are at positions 12 and 34, so finding them in is_x and force_preprocess
  // shows that the order of the positions has not shifted. Inserting a field in the middle of the
  // record would break this array.
  auto full = read_ok<OutputBaseOptions>(all);
  EXPECT_TRUE(full.is_x);
  EXPECT_TRUE(full.force_preprocess);
  EXPECT_EQ(full.error_format, std::optional<std::string>("json"));
  // The extra element goes in just before the closing bracket, which is the last character of the
  // text.
  all.insert(all.size() - 1, ", 1");
  EXPECT_EQ(read_err<OutputBaseOptions>(all), "trailing characters");
}

TEST(OutputBaseOptions, ErrorTable) {
  // An empty array is a valid record with no positions given, so treeshake accepts it, while a
  // string is refused. The nested transform record is not optional and rejects null. A flag does
  // not accept 1 for true, and sourceMap takes a string, not a flag.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"transform": null})", "invalid type: null, expected struct TransformOptions"},
      {R"({"logFilename": "x.log"})", "invalid type: string \"x.log\", expected a boolean"},
      {R"({"sourceMap": true})", "invalid type: boolean `true`, expected a string"},
      {R"({"noColor": true, "noColor": false})", "duplicate field `noColor`"},
      {R"({"banner": null, "banner": "b"})", "duplicate field `banner`"},
      {R"({"imports": null})", "invalid type: null, expected a sequence"},
      {R"({"isX": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"wrapperFunctionArgs": ["a"]})", "invalid type: string \"a\", expected a sequence"},
      {R"({"treeshake": []})", "<ok>"},
      {R"({"treeshake": "x"})", "invalid type: string \"x\", expected struct TreeshakeOptions"},
      {R"({"kivAppX": 1})", "invalid type: integer `1`, expected struct KivAppXOptions"},
      {"null", "invalid type: null, expected struct OutputBaseOptions"},
  };
  for (auto [json, message] : cases) EXPECT_EQ(read_err<OutputBaseOptions>(json), message) << json;
  EXPECT_EQ(read_ok<OutputBaseOptions>(R"({"OutDir": "/o"})").out_dir, "");
  // Both of these records are optional, so null reads without error and leaves them unset.
  EXPECT_FALSE(read_ok<OutputBaseOptions>(R"({"treeshake": null, "kivAppX": null})").treeshake);
}

// ---- transform ------------------------------------------------------------------------------

TEST(TransformOptions, DefaultsAndArrayForm) {
  // Both empty forms must give the same defaults: unset optionals, false flags and empty
  // collections.
  for (auto text : {"{}", "[]"}) {
    auto t = read_ok<TransformOptions>(text);
    EXPECT_FALSE(t.param_default_value);
    EXPECT_FALSE(t.kiv_ext_api_providers);
    EXPECT_FALSE(t.kvue_gen_default_as);
    EXPECT_TRUE(t.reactive_objects.empty());
    EXPECT_TRUE(t.auto_imports.empty());
  }
  // The second position is constructorInvocation, so only that flag changes.
  auto t = read_ok<TransformOptions>("[false, true]");
  EXPECT_FALSE(t.param_default_value);
  EXPECT_TRUE(t.constructor_invocation);
  std::string too_long = "[" ;
  // The first element goes in without a comma, giving 26 times false. The read never gets as far
  // as a trailing element, because one of these positions holds a string field and the type error
  // there comes first.
  for (int i = 0; i < 26; ++i) too_long += i ? ",false" : "false";
  too_long += "]";
  EXPECT_EQ(read_err<TransformOptions>(too_long), "invalid type: boolean `false`, expected a string");
}

TEST(TransformOptions, CollectionsKeepTheRules) {
  // Mixes repeated items, repeated keys, empty collections and both record forms in one text. The
  // last key, "objtomap", differs from the real one in case, so it is skipped and its wrong type
  // does not matter.
  auto t = read_ok<TransformOptions>(R"({
    "reactiveObjects": ["a", "b", "a"],
    "autoImports": {"k": [["x"]], "k": [["y", "z"]]},
    "kivExtApiNamespaces": {"ns": ["a", "b"], "e": []},
    "kivExtApiProviders": [],
    "kivCloudObjectInfo": [{"name": "c", "methodList": ["m"]}, ["d", []]],
    "kivModulesArtifacts": [{}, [], {"name": "n", "package": "p", "scopedSlots": ["s"]}],
    "kvueGenDefaultAs": null, "objtomap": 5})");
  EXPECT_EQ(t.reactive_objects.size(), 2u);
  // The second "k" replaces the first value as a whole: the result is the one list y, z, not x
  // joined with it.
  ASSERT_EQ(t.auto_imports.size(), 1u);
  ASSERT_EQ(t.auto_imports.at(Atom("k")).size(), 1u);
  EXPECT_EQ(names(t.auto_imports.at(Atom("k"))[0]), (Names{"y", "z"}));
  EXPECT_EQ(names(t.kiv_ext_api_namespaces.at(Atom("ns"))), (Names{"a", "b"}));
  EXPECT_TRUE(t.kiv_ext_api_namespaces.at(Atom("e")).empty());
  // An empty list leaves this optional set, so it can be told apart from a missing key, which the
  // defaults test shows as unset.
  ASSERT_TRUE(t.kiv_ext_api_providers);
  EXPECT_TRUE(t.kiv_ext_api_providers->empty());
  // Elements of one list may use different forms: the first entry is an object with named fields,
  // the second an array of name and methodList.
  ASSERT_EQ(t.kiv_cloud_object_info.size(), 2u);
  EXPECT_EQ(t.kiv_cloud_object_info[1].name, Atom("d"));
  ASSERT_EQ(t.kiv_modules_artifacts.size(), 3u);
  // The artifact records have no required fields, so both {} and [] are accepted and give empty
  // values.
  EXPECT_TRUE(t.kiv_modules_artifacts[0].name.empty());
  EXPECT_TRUE(t.kiv_modules_artifacts[1].scoped_slots.empty());
  EXPECT_EQ(t.kiv_modules_artifacts[2].package, Atom("p"));
  EXPECT_FALSE(t.kvue_gen_default_as);
  EXPECT_FALSE(t.obj_to_map);
}

TEST(TransformOptions, ErrorTable) {
  // KivCloudObjectInfo needs both of its fields. The object form names the missing one, while the
  // array form reports how many elements it found, 1 for ["n"] and 0 for []. The nested auto
  // imports are checked at both levels: the value of a key must be a list, and so must each of its
  // items.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"objToMap": null})", "invalid type: null, expected a boolean"},
      {R"({"objToMap": 1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"objToMap": true, "objToMap": true})", "duplicate field `objToMap`"},
      {R"({"kvueGenDefaultAs": null, "kvueGenDefaultAs": "x"})", "duplicate field `kvueGenDefaultAs`"},
      {R"({"reactiveObjects": "a"})", "invalid type: string \"a\", expected a sequence"},
      {R"({"kivCloudDefaultNamespace": null})", "invalid type: null, expected a string"},
      {R"({"kivCloudObjectInfo": null})", "invalid type: null, expected a sequence"},
      {R"({"kivCloudObjectInfo": [{}]})", "missing field `name`"},
      {R"({"kivCloudObjectInfo": [{"name": "n"}]})", "missing field `methodList`"},
      {R"({"kivCloudObjectInfo": [["n"]]})",
       "invalid length 1, expected struct KivCloudObjectInfo with 2 elements"},
      {R"({"kivCloudObjectInfo": [[]]})",
       "invalid length 0, expected struct KivCloudObjectInfo with 2 elements"},
      {R"({"kivModulesArtifacts": ["x"]})", "invalid type: string \"x\", expected struct KivModulesArtifacts"},
      {R"({"kivModulesArtifacts": [{"package": null}]})", "invalid type: null, expected an Atom"},
      {R"({"kivModulesArtifacts": [{"scopedSlots": [1]}]})", "invalid type: integer `1`, expected an Atom"},
      {R"({"autoImports": []})", "invalid type: sequence, expected a map"},
      {R"({"autoImports": {"k": "x"}})", "invalid type: string \"x\", expected a sequence"},
      {R"({"autoImports": {"k": ["x"]}})", "invalid type: string \"x\", expected a sequence"},
      {R"({"kivExtApiNamespaces": {"k": null}})", "invalid type: null, expected a sequence"},
      {R"({"kivExtApiNamespaces": {"k": [null]}})", "invalid type: null, expected an Atom"},
      {"null", "invalid type: null, expected struct TransformOptions"},
  };
  for (auto [json, message] : cases) EXPECT_EQ(read_err<TransformOptions>(json), message) << json;
}

TEST(TransformOptions, MissingFieldPointsPastTheRecord) {
  auto r = read_whole<TransformOptions>(R"({"kivCloudObjectInfo": [{"name": "n"}]})");
  ASSERT_FALSE(r);
  // The missing field is only known once the inner record closes. Counting from 1, its closing
  // brace is the character in column 37, and that is where the error points.
  EXPECT_EQ(r.error().text(), "missing field `methodList` at line 1 column 37");
}

// ---- small records --------------------------------------------------------------------------

TEST(SmallRecords, TreeshakeAndAppX) {
  // A null list leaves the optional unset, and the flag that was not given stays false.
  auto t = read_ok<TreeshakeOptions>(R"({"manualPureFunctions": null})");
  EXPECT_FALSE(t.manual_pure_functions);
  EXPECT_FALSE(t.no_side_effects);
  // In the array form the function list comes first and the flag second.
  auto t2 = read_ok<TreeshakeOptions>(R"([["f", "g"], true])");
  EXPECT_EQ(names(*t2.manual_pure_functions), (Names{"f", "g"}));
  EXPECT_TRUE(t2.no_side_effects);
  EXPECT_EQ(read_ok<KivAppXOptions>("{}").kvue_out_dir, "");
  EXPECT_EQ(read_ok<KivAppXOptions>(R"(["d"])").kvue_out_dir, "d");
  // This record has a single position, so a second element is already too many.
  EXPECT_EQ(read_err<KivAppXOptions>(R"(["d", 1])"), "trailing characters");
}

// ---- global inlining ------------------------------------------------------------------------

TEST(GlobalPassOption, DefaultsAndForms) {
  // Without the key, envs is not empty but a list of two names. The value has two possible forms,
  // a list or a map, so the form is checked before the content is read.
  auto g = read_ok<GlobalPassOption>("{}");
  EXPECT_TRUE(g.vars.empty());
  EXPECT_TRUE(g.typeofs.empty());
  ASSERT_TRUE(g.envs.is_list());
  EXPECT_EQ(g.envs.list().size(), 2u);
  EXPECT_TRUE(g.envs.list().contains("NODE_ENV"));
  EXPECT_TRUE(g.envs.list().contains("VRX_ENV"));

  // A given list replaces the default names and is not added to them, so an empty one leaves none.
  EXPECT_TRUE(read_ok<GlobalPassOption>(R"({"envs": []})").envs.list().empty());
  // An object selects the map form even when it is empty.
  auto m = read_ok<GlobalPassOption>(R"({"envs": {}})");
  ASSERT_FALSE(m.envs.is_list());
  EXPECT_TRUE(m.envs.map().empty());
  // The list keeps a repeated name once, and in the map form the last value of a repeated key
  // wins.
  EXPECT_EQ(read_ok<GlobalPassOption>(R"({"envs": ["NODE_ENV", "NODE_ENV"]})").envs.list().size(), 1u);
  auto pairs = read_ok<GlobalPassOption>(R"({"envs": {"A": "1", "A": "2"}})");
  EXPECT_EQ(pairs.envs.map().at(Atom("A")), Atom("2"));

  auto v = read_ok<GlobalPassOption>(R"({"vars": {"a": "1", "b": "2", "a": "3"}})");
  ASSERT_EQ(v.vars.size(), 2u);
  // Walking the map gives "a" first, with its later value 3, and then "b": the repeated key
  // replaces the value without adding an entry after "b".
  auto it = v.vars.begin();
  EXPECT_EQ(it->first, Atom("a"));
  EXPECT_EQ(it->second, Atom("3"));
  ++it;
  EXPECT_EQ(it->first, Atom("b"));

  // Only vars is given by position, so envs keeps its two default names.
  auto arr = read_ok<GlobalPassOption>(R"([{"a": "1"}])");
  EXPECT_EQ(arr.vars.size(), 1u);
  EXPECT_TRUE(arr.envs.is_list());
  EXPECT_EQ(arr.envs.list().size(), 2u);
}

TEST(GlobalPassOption, ErrorTable) {
  // A wrong type in envs gives this one text whichever form was tried: ["A", 1] does not say that
  // an Atom was expected. A syntax error, such as the trailing comma in the table, keeps its own
  // message.
  const char* kNoMatch = "data did not match any variant of untagged enum GlobalInliningPassEnvs";
  // Unlike the other records here, this one refuses unknown keys and lists the allowed ones in the
  // order of its three positions.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"vars": {}, "x": 1})", "unknown field `x`, expected one of `vars`, `envs`, `typeofs`"},
      {R"({"vars": {}, "vars": {}})", "duplicate field `vars`"},
      {R"({"vars": null})", "invalid type: null, expected a map"},
      {R"({"typeofs": {"a": 1}})", "invalid type: integer `1`, expected an Atom"},
      {R"({"envs": null})", kNoMatch},
      {R"({"envs": 1})", kNoMatch},
      {R"({"envs": "x"})", kNoMatch},
      {R"({"envs": ["A", 1]})", kNoMatch},
      {R"({"envs": {"A": 1}})", kNoMatch},
      {R"({"envs": ["A", ]})", "trailing comma"},
      {R"([{}, [], {}, 1])", "trailing characters"},
      {"\"g\"", "invalid type: string \"g\", expected struct GlobalPassOption"},
  };
  for (auto [json, message] : cases) EXPECT_EQ(read_err<GlobalPassOption>(json), message) << json;
}

TEST(GlobalPassOption, OptionalInInputAndUnknownKeysOnlyRejectedInside) {
  EXPECT_FALSE(read_ok<InputBaseOptions>(R"({"globals": null})").globals);
  // The strict rule holds only inside globals. The same key "x" placed directly in the input
  // record is skipped, as the last check shows.
  EXPECT_EQ(read_err<InputBaseOptions>(R"({"globals": {"x": 1}})"),
            "unknown field `x`, expected one of `vars`, `envs`, `typeofs`");
  EXPECT_EQ(read_ok<InputBaseOptions>(R"({"x": 1})").root, "");
}

// ---- parse options --------------------------------------------------------------------------

TEST(ParseOptions, KeysDefaultsAndArrayOrder) {
  // The flags are joined with "or", so one of them being true fails the check. The two optional
  // strings stay unset.
  auto d = read_ok<ParseOptions>("{}");
  EXPECT_FALSE(d.comments || d.tsx || d.no_color || d.no_early_errors);
  EXPECT_FALSE(d.filename);
  EXPECT_FALSE(d.error_format);

  // The keys are given in an order different from the array positions. "jsx" is not a key of this
  // record, so its number is skipped without a type error.
  auto o = read_ok<ParseOptions>(R"({"filename": "a.ts", "errorFormat": "json", "tsx": true,
      "allowImportWithoutSpecifiers": true, "noGetterOrSetterProp": true, "noColor": true,
      "noEarlyErrors": true, "allowComplexUnionType": true, "allowTsLitType": true,
      "comments": true, "jsx": 1})");
  EXPECT_EQ(o.filename, std::optional<std::string>("a.ts"));
  EXPECT_EQ(o.error_format, std::optional<std::string>("json"));
  EXPECT_TRUE(o.tsx && o.allow_import_without_specifiers && o.no_getter_or_setter_prop &&
              o.no_color && o.no_early_errors && o.allow_complex_union_type &&
              o.allow_ts_lit_type && o.comments);

  // Positions: comments, filename, allowImportWithoutSpecifiers, noGetterOrSetterProp, noColor,
  // tsx, noEarlyErrors, allowComplexUnionType, allowTsLitType, errorFormat.
  auto a = read_ok<ParseOptions>(R"([true, "f", false, false, false, true, false, false, false, "json"])");
  EXPECT_TRUE(a.comments);
  EXPECT_EQ(a.filename, std::optional<std::string>("f"));
  EXPECT_TRUE(a.tsx);
  EXPECT_FALSE(a.no_color);
  EXPECT_EQ(a.error_format, std::optional<std::string>("json"));
  // Ten elements fill the record, with null for the two optional strings, and the eleventh is
  // refused.
  EXPECT_EQ(read_err<ParseOptions>(R"([false,null,false,false,false,false,false,false,false,null,1])"),
            "trailing characters");
}

TEST(ParseOptions, ErrorTable) {
  // The string "true" is not converted to a boolean. In "[1]" the element falls on comments, the
  // first position, so a boolean is expected there.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"tsx": "true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"tsx": true, "tsx": true})", "duplicate field `tsx`"},
      {R"({"filename": 1})", "invalid type: integer `1`, expected a string"},
      {"[1]", "invalid type: integer `1`, expected a boolean"},
  };
  for (auto [json, message] : cases) EXPECT_EQ(read_err<ParseOptions>(json), message) << json;
  // The filename is optional, so null is accepted although a number in the table above is not.
  EXPECT_FALSE(read_ok<ParseOptions>(R"({"filename": null})").filename);
}

}  // namespace
}  // namespace zek::records
