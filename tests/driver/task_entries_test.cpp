// The task entries run without Node: the Kotlin and Swift code entries return their text, and a
// pipeline not built yet says so instead of failing in some other way.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "common/diagnostics.h"
#include "common/hygiene.h"
#include "common/kept_memory.h"
#include "driver/entries/task_entries.h"
#include "driver/road/dead_code.h"
#include "driver/targets/kotlin/kotlin_passes.h"
#include "driver/targets/swift/swift_passes.h"
#include "records/results.h"
#include "transforms/optimization/dce.h"

using namespace zek;
using namespace zek::loader;
using namespace zek::records;

namespace {

PlatformEnv test_env() {
  PlatformEnv env;
  env.sources = std::make_unique<EnvSourceMaps>([] { return nullptr; });
  env.hygiene = std::make_shared<HygieneGlobals>();
  return env;
}

TEST(TaskEntries, ReachableWithoutNode) {
  PlatformEnv env = test_env();
  auto input = register_source(env, std::nullopt, "let a = 1;");
  ASSERT_TRUE(input);
  // A compile task runs under the task's handler.
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  KotlinOptions options;
  auto code = driver::compile_kotlin_code(options, env, *input);
  ASSERT_TRUE(code) << code.error().render();
  EXPECT_EQ(code->code, "var a: Number = 1\n");

  SwiftOptions swift;
  auto swift_code = driver::compile_swift_code(swift, env, *input);
  ASSERT_TRUE(swift_code) << swift_code.error().render();
  EXPECT_EQ(swift_code->code, "var a: NSNumber = 1\n");
}

// With somewhere to leave it, a Kotlin compile hands its tree over instead of freeing it, and
// gives the same text; a failed compile leaves nothing.
TEST(TaskEntries, KotlinCompilesLeaveTheirTreeWhenAsked) {
  struct Case {
    const char* source;
    const char* code;  // null: the compile fails
    bool comments;
  } cases[] = {
      {"let a = 1;", "var a: Number = 1\n", false},
      {"// kept\nlet b = 2;", "// kept\nvar b: Number = 2\n", true},
      {"let = ;", nullptr, false},
  };
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  for (const Case& c : cases) {
    auto input = register_source(env, std::nullopt, c.source);
    ASSERT_TRUE(input);
    KotlinOptions options;
    options.input.comments = c.comments;
    auto freed_here = driver::compile_kotlin_code(options, env, *input);
    std::unique_ptr<Leftovers> left;
    auto leaving = driver::compile_kotlin_code(options, env, *input, &left);
    if (!c.code) {
      EXPECT_FALSE(freed_here) << c.source;
      EXPECT_FALSE(leaving) << c.source;
      EXPECT_EQ(left, nullptr) << c.source;
      continue;
    }
    ASSERT_TRUE(freed_here) << freed_here.error().render();
    ASSERT_TRUE(leaving) << leaving.error().render();
    EXPECT_EQ(freed_here->code, c.code);
    EXPECT_EQ(leaving->code, c.code);
    EXPECT_NE(left, nullptr) << c.source;
  }
}

// The roads that end with the dead-code elimination keep its tables for the thread's next call
// only when they are a small module's: a large module's go before its print, which would hold
// them beside the text.
TEST(TaskEntries, OnlyASmallModuleLeavesItsDeadCodeTables) {
  auto module_of = [](int functions) {
    std::string text;
    for (int i = 0; i < functions; ++i)
      text += "function f" + std::to_string(i) + "(a: number): number { return a + " + std::to_string(i) + "; }\n";
    return text + "export const kept = f0(1);\n";
  };
  struct Case {
    const char* road;
    int functions;
    bool kept;  // the tables stay for the next call
  } cases[] = {
      {"ArkTS", 20, true},
      {"ArkTS", 6000, false},
      {"C++", 20, true},
      {"C++", 6000, false},
  };
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.road << " with " << c.functions << " functions");
    opt::drop_dce_spares_over(0);
    const std::string text = module_of(c.functions);
    if (std::string_view(c.road) == "ArkTS") {
      auto input = register_source(env, std::nullopt, text);
      ASSERT_TRUE(input);
      ArkTSOptions options;
      auto code = driver::compile_arkts_code(options, env, *input);
      ASSERT_TRUE(code) << code.error().render();
    } else {
      CppCodeOptions options{.code = text, .treeshake = true};
      auto input = register_source(env, std::nullopt, text);
      ASSERT_TRUE(input);
      auto code = driver::compile_cpp_code(options, env, *input);
      ASSERT_TRUE(code) << code.error().render();
    }
    if (c.kept) {
      EXPECT_GT(opt::dce_spare_bytes(), 0u);
    } else {
      EXPECT_EQ(opt::dce_spare_bytes(), 0u);
    }
  }
  opt::drop_dce_spares_over(0);
}

// A compile of a large module asks for the C library's heap to be trimmed once its passes are
// done (their tables freed, the print about to write into a block of its own); a small one's
// leaves the heap to be reused by the next call.
std::atomic<int> g_trims{0};

TEST(TaskEntries, OnlyALargeModuleHasTheHeapTrimmedAfterItsPasses) {
  struct Case {
    size_t bytes;
    int trims;
  } cases[] = {{1000, 0}, {(size_t{1} << 20) + 1000, 1}};
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  set_heap_trimmer([]() noexcept { ++g_trims; });
  for (const Case& c : cases) {
    std::string text;
    for (int i = 0; text.size() < c.bytes; ++i) text += "export const v" + std::to_string(i) + " = " + std::to_string(i) + ";\n";
    auto input = register_source(env, std::nullopt, text);
    ASSERT_TRUE(input);
    g_trims = 0;
    ArkTSOptions options;
    auto code = driver::compile_arkts_code(options, env, *input);
    ASSERT_TRUE(code) << code.error().render();
    EXPECT_EQ(g_trims, c.trims) << text.size() << " bytes";
  }
  set_heap_trimmer(nullptr);
}

// Calls that share chain plans: each case's first call (whose result holds the texts the case
// shows and none it hides), then the calls of `orders` in turn, each giving what the first call
// of its case gave, while no more than `most` plans are kept (`kept`), and that many at the end.
template <typename Case>
void expect_turns_give_first_results(const std::vector<Case>& cases, const std::function<std::string(size_t)>& call,
                                     const std::vector<std::vector<size_t>>& orders, size_t (*kept)(), size_t most) {
  std::vector<std::string> first;
  for (size_t at = 0; at < cases.size(); ++at) {
    first.push_back(call(at));
    for (const char* text : cases[at].shows) EXPECT_NE(first[at].find(text), std::string::npos) << cases[at].output << ": " << text;
    for (const char* text : cases[at].hides) EXPECT_EQ(first[at].find(text), std::string::npos) << cases[at].output << ": " << text;
  }
  for (const auto& order : orders)
    for (size_t at : order) {
      EXPECT_EQ(call(at), first[at]) << at << " " << cases[at].output;
      EXPECT_LE(kept(), most);
    }
  EXPECT_EQ(kept(), most);
}

// Kotlin calls share the chain's plan of their options (see build_kotlin_pass_chain): calls
// whose options take turns, more of them than the plans kept, and calls whose options differ
// only in what the plan leaves out (a source map, whose names the finish walk notes), each give
// what the first call of its options gave, which shows its options, and only a few plans are
// kept. The module makes rows run that take fresh names and read its object types and app class.
TEST(TaskEntries, KotlinCallsSharingChainPlansGiveWhatTheirFirstCallsGave) {
  static constexpr const char* kSource =
      "function obj(): any { return null }\n"
      "obj().x ||= true;\n"
      "let w = (obj().y = 5);\n"
      "type P = { x: number; s: string }\n"
      "export class PreApp { static n: number = 0; get v(): number { return 1; } }\n"
      "const p: P = { x: 1, s: 'q' };\n"
      "for (const k of [1, 2]) { switch (k) { case 1: w++; break; default: w--; } }\n"
      "export async function f(o?: number): Promise<number> { return typeof o === 'number' ? o : 0; }\n";
  struct Case {
    const char* output;  // the call's output record
    std::vector<const char*> shows, hides;  // texts its result holds, and does not
    bool app_class = true;  // the module declares the app class of the prefix Pre
  };
  // The first two differ only in the source map; the third and the last only in the module.
  const std::vector<Case> cases = {
      {R"({"isModule": true})", {"val p = P(x = 1", "val _ref = obj()"}, {"KivApp", "ZEKNumber(", "import a.b.C", "mappings"}},
      {R"({"isModule": true, "sourceMap": "map"})", {"val p = P(x = 1", "mappings"}, {"KivApp", "ZEKNumber("}},
      {R"({"isApp": true, "sourceMap": "map", "transform": {"kvueClassNamePrefix": "Pre", "objToMap": true}})",
       {R"(_zM(\"x\" to 1)", "PreKivApp"}, {"val p = P(x = 1"}},
      {R"({"isModule": true, "transform": {"enableNarrowType": true, "enableZekNumber": true}})", {"ZEKNumber(0)"}, {"KivApp"}},
      {R"({"isX": true, "isPlugin": true, "isDom2": true, "removeImports": true})",
       {"CloudObjectImportRewriter is not available"}, {}},
      {R"({"isModule": true, "imports": ["a.b.C"], "transform": {"constructorInvocation": true}})", {"import a.b.C"}, {"ZEKNumber("}},
      {R"({"isApp": true, "transform": {"kvueClassNamePrefix": "Other"}})", {"val p = P(x = 1"}, {"KivApp", "import a.b.C"}},
      {R"({"isApp": true, "sourceMap": "map", "transform": {"kvueClassNamePrefix": "Pre", "objToMap": true}})",
       {R"(_zM(\"x\" to 1)", "class NoApp"}, {"KivApp"}, false},
  };
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  auto call = [&](size_t at) -> std::string {
    auto read = read_kotlin_options(R"({"input": {"filename": "/t/m.zek", "root": "/t"}, "output": )" +
                                    std::string(cases[at].output) + "}");
    EXPECT_TRUE(read) << cases[at].output;
    if (!read) return {};
    std::string source = kSource;
    if (!cases[at].app_class) source.replace(source.find("PreApp"), 6, "NoApp");
    auto input = register_source(env, std::string("/t/m.zek"), source);
    EXPECT_TRUE(input);
    auto out = driver::compile_kotlin_code(*read, env, *input);
    if (!out) return "refused: " + out.error().render();
    return serialize_code_output(*out);
  };
  expect_turns_give_first_results(cases, call,
                                  {{0, 1, 0, 1}, {2, 3, 2, 3, 2}, {6, 2, 6, 2}, {7, 2, 7, 2}, {5, 4, 3, 2, 1, 0},
                                   {0, 0, 2, 2, 1, 1}, {4, 6, 0, 5, 7, 1, 3, 2}},
                                  driver::kotlin_chain_plans_kept, driver::kKotlinChainPlansKept);
}

// Swift calls share the chain's plan of their switches (see build_swift_pass_chain) as Kotlin's
// do: calls whose options take turns, more of them than the plans kept, each give what the
// first call of its options and module gave. What a call alone brings stays its own: the
// module's object types and function-type aliases (a module with none takes another plan),
// the source map's names, and the file a refusal names.
TEST(TaskEntries, SwiftCallsSharingChainPlansGiveWhatTheirFirstCallsGave) {
  static constexpr const char* kSource =
      "type Pt = { x: number; s: string }\n"
      "type F = (n: number) => void\nfunction run(cb: F) { cb(1) }\n"
      "const p: Pt = { x: 1, s: 'q' };\n"
      "let w = 0;\n"
      "for (const k of [1, 2]) { switch (k) { case 1: w++; break; default: w--; } }\n"
      "export async function g(o?: number): Promise<number> { return typeof o === 'number' ? o : 0; }\n";
  struct Case {
    const char* output;  // the call's output record
    std::vector<const char*> shows, hides;  // texts its result holds, and does not
    // The module's file, and a change of its text: a text replaced by another.
    const char* file = "/t/m.zek";
    std::pair<const char*, const char*> edit = {"", ""};
  };
  // The first call's module has no function-type alias, and those after it one.
  const std::vector<Case> cases = {
      {R"({"isModule": true})", {"@escaping (_ n: NSNumber) -> Void"}, {"@escaping F"}, "/t/m.zek", {"type F = (n: number) => void\nfunction run(cb: F)", "function run(cb: (n: number) => void)"}},
      {R"({"isModule": true})", {"@escaping F", "Pt(ZEKJSONObject(["}, {"? = nil", "import UIKit", "mappings"}},
      {R"({"isModule": true, "sourceMap": "map"})", {"@escaping F", "mappings"}, {"? = nil"}},
      {R"({"isModule": true, "transform": {"paramDefaultValue": true}})", {"NSNumber? = nil", "@escaping F"}, {"PreKivApp"}},
      {R"({"isApp": true, "imports": ["UIKit"], "transform": {"kvueClassNamePrefix": "Pre"}})",
       {"import UIKit", "PreKivApp", "Pt(ZEKJSONObject(["}, {"? = nil"}},
      {R"({"isModule": true, "isPlugin": true})", {"js_interop_step is not available"}, {}},
      // Another object type.
      {R"({"isModule": true})", {"Qt(ZEKJSONObject([", "@escaping F"}, {"Pt(ZEKJSONObject(["}, "/t/m.zek", {"Pt", "Qt"}},
      // Refused, each naming its own file.
      {R"({"isModule": true})", {"finally block", "/t/r7.zek:"}, {"r8.zek"}, "/t/r7.zek", {"let w = 0;", "function h() { try { run((n) => {}) } finally { return } }"}},
      {R"({"isModule": true})", {"finally block", "/t/r8.zek:"}, {"r7.zek"}, "/t/r8.zek", {"let w = 0;", "function h() { try { run((n) => {}) } finally { return } }"}},
  };
  PlatformEnv env = test_env();
  DiagnosticHandler handler(std::make_unique<CollectingEmitter>());
  DiagnosticHandler::Scope scope(handler);
  auto call = [&](size_t at) -> std::string {
    const Case& c = cases[at];
    auto read = read_swift_options(R"({"input": {"filename": ")" + std::string(c.file) + R"(", "root": "/t"}, "output": )" +
                                   std::string(c.output) + "}");
    EXPECT_TRUE(read) << c.output;
    if (!read) return {};
    std::string source = kSource;
    const std::string_view from = c.edit.first;
    for (size_t found; !from.empty() && (found = source.find(from)) != std::string::npos;)
      source.replace(found, from.size(), c.edit.second);
    auto input = register_source(env, std::string(c.file), source);
    EXPECT_TRUE(input);
    auto out = driver::compile_swift_code(*read, env, *input);
    if (!out) return "refused: " + out.error().render();
    return serialize_code_output(*out);
  };
  expect_turns_give_first_results(cases, call,
                                  {{0, 1, 0, 1}, {2, 3, 2, 3, 2}, {0, 5, 0, 5}, {6, 0, 6}, {7, 8, 7, 8},
                                   {4, 3, 2, 1, 5, 0}, {8, 5, 1, 6, 3, 7, 2, 0, 4}},
                                  driver::swift_chain_plans_kept, driver::kSwiftChainPlansKept);
}

}  // namespace
