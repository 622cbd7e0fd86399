/*
 * Runs the API injection pass on small parsed sources and compares the module it leaves behind
 * with the expected one. A builder makes a config for the target language, api_inject rewrites the
 * module body in place and notes the APIs it met in that same config, and the test then checks
 * both results. Because the config collects state, each run gets a new one. The remaining tests
 * cover the shared identity of generated names, the name helpers, table validation and repeatable
 * output.
 */
#include <gtest/gtest.h>

#include "pass_test_support.h"
#include "transforms/common/api_injection.h"

namespace zek::transforms {
namespace {

using namespace zek::pass_test;
using ast::TargetLanguage;

constexpr auto K = TargetLanguage::Kotlin;
constexpr auto S = TargetLanguage::Swift;
constexpr auto A = TargetLanguage::ArkTS;

// Builds the config for the kiv object. A table entry holds an import source and an exported name;
// APIs without an entry are imported from io.kiv.default under their own name. The flag is true
// just for ArkTS, where the calls keep their kiv. form. The result of make is dereferenced
// unchecked, so the entries here must be complete.
ApiInjectorConfig kiv(TargetLanguage target) {
  ApiTable table;
  table[Atom("request")] = {Atom("io.kiv.net"), Atom("request")};
  // The exported name differs from the member name on purpose of the checks: Kotlin must give
  // import { getSystemInfo as kiv_getInfo }, which shows that each name lands in its own place.
  table[Atom("getInfo")] = {Atom("io.kiv.sys"), Atom("getSystemInfo")};
  ApiArgCountTable counts;
  // A call to padded is filled up to three arguments: kiv.padded(1) becomes kiv_padded(1, null,
  // null), while a call that already has three gets none.
  counts[Atom("padded")] = 3;
  return *ApiInjectorConfig::make(target, "kiv", target == TargetLanguage::ArkTS, "io.kiv.default", std::move(table),
                                  std::move(counts));
}

// The cloud config has no table and no argument counts, and its flag is true for each target, so
// calls stay written as kivCloud.x(). Kotlin still gets one wildcard import.
ApiInjectorConfig cloud(TargetLanguage target) {
  return *ApiInjectorConfig::make(target, "kivCloud", true, "io.kiv.cloud", {}, {});
}

// One row of a table test. The expected source includes the appended imports, and used lists the
// recorded APIs as object.member.
struct Case {
  const char* name;
  TargetLanguage target;
  const char* src;
  const char* want;
  std::vector<std::string> used;
};

// Copies the recorded names into a vector so that they compare with a row's list element by
// element, order included. The row with kiv.$on before kiv.$off shows that the order is that of
// use, not of the alphabet, and kiv.getInfo called twice is listed once.
std::vector<std::string> used(const ApiInjectorConfig& c) { return {c.used_apis.begin(), c.used_apis.end()}; }

// The three targets treat the same call differently. Kotlin turns kiv.getInfo() into kiv_getInfo()
// with an aliased import, Swift puts the import source in place of kiv, and ArkTS leaves the
// access alone and only records it.
TEST(ApiInjector, RewritesPlatformApis) {
  HygieneHolder h;
  // Rows on options show the derived type name: the API name with a capital first letter plus
  // Options, so request gives RequestOptions. That type is imported when the API is in the table
  // (request) and merely named when it is not (showToast). Objects are matched by their text, so
  // even a parameter called kiv is rewritten. Computed access such as kiv['request'] is neither
  // rewritten nor recorded.
  const Case cases[] = {
      {"kotlin access", K, "kiv.getInfo(); kiv.getInfo();",
       "kiv_getInfo(); kiv_getInfo(); import { getSystemInfo as kiv_getInfo } from 'io.kiv.sys';", {"kiv.getInfo"}},
      {"kotlin dollar member", K, "kiv.$on('e', cb);", "kiv__on('e', cb); import { $on as kiv__on } from 'io.kiv.default';",
       {"kiv.$on"}},
      {"swift access", S, "kiv.getInfo();", "io.kiv.sys.getInfo(); import { getSystemInfo } from 'io.kiv.sys';",
       {"kiv.getInfo"}},
      {"swift foundation", S, "kiv.env.X;", "TarvexZEKFoundation.env.X; import { env } from 'TarvexZEKFoundation';",
       {"kiv.env"}},
      {"arkts records only", A, "kiv.getInfo();", "kiv.getInfo();", {"kiv.getInfo"}},
      {"computed and private", K, "kiv['request']; kiv[x];", "kiv['request']; kiv[x];", {}},
      {"options cast and imported", K, "kiv.request({ url: u });",
       "kiv_request({ url: u } as RequestOptions); import { RequestOptions as RequestOptions } from 'io.kiv.net';"
       "import { request as kiv_request } from 'io.kiv.net';",
       {"kiv.request"}},
      {"unlisted api cast without import", K, "kiv.showToast({ title: t });",
       "kiv_showToast({ title: t } as ShowToastOptions); import { showToast as kiv_showToast } from 'io.kiv.default';",
       {"kiv.showToast"}},
      {"arkts options", A, "kiv.request({ url: u });",
       "kiv.request({ url: u } as RequestOptions); import { RequestOptions } from 'io.kiv.net';", {"kiv.request"}},
      {"callbacks get a placeholder", K, "kiv.showToast({ success: () => {}, fail: function () {}, complete() {}, other: () => {} });",
       "kiv_showToast({ success: (_) => {}, fail: function (_) {}, complete(_) {}, other: () => {} } as ShowToastOptions);"
       "import { showToast as kiv_showToast } from 'io.kiv.default';",
       {"kiv.showToast"}},
      {"padded call", K, "kiv.padded(1);", "kiv_padded(1, null, null); import { padded as kiv_padded } from 'io.kiv.default';",
       {"kiv.padded"}},
      {"padded call with enough arguments", K, "kiv.padded({ a }, 2, 3);",
       "kiv_padded({ a } as PaddedOptions, 2, 3); import { padded as kiv_padded } from 'io.kiv.default';", {"kiv.padded"}},
      {"special method on any object", K, "ctx.takeSnapshot({ a }); v.$viewToTempFilePath({ b }); o?.setPushChannel({ c });",
       "ctx.takeSnapshot({ a } as TakeSnapshotOptions); v.$viewToTempFilePath({ b } as ViewToTempFilePathOptions);"
       "o?.setPushChannel({ c } as SetPushChannelOptions);",
       {}},
      {"events are not typed", K, "kiv.$emit('e', { a }); kiv.setStorageSync('k', { v });",
       "kiv__emit('e', { a }); kiv_setStorageSync('k', { v });"
       "import { $emit as kiv__emit } from 'io.kiv.default';"
       "import { setStorageSync as kiv_setStorageSync } from 'io.kiv.default';",
       {"kiv.$emit", "kiv.setStorageSync"}},
      {"shadowing local compared by text", K, "function f(kiv) { kiv.getInfo(); }",
       "function f(kiv) { kiv_getInfo(); } import { getSystemInfo as kiv_getInfo } from 'io.kiv.sys';", {"kiv.getInfo"}},
      {"no api", K, "f();", "f();", {}},
      {"swift request type argument", S, "kiv.request<Foo | null>({ url: u });",
       "io.kiv.net.request<Foo | null>({ url: u } as RequestOptions, GENERIC_TYPE_SELF as Foo | null);"
       "import { RequestOptions as RequestOptions } from 'io.kiv.net'; import { request } from 'io.kiv.net';",
       {"kiv.request"}},
      {"swift request without type arguments", S, "kiv.request({ url: u });",
       "io.kiv.net.request({ url: u } as RequestOptions, GENERIC_TYPE_SELF as any);"
       "import { RequestOptions as RequestOptions } from 'io.kiv.net'; import { request } from 'io.kiv.net';",
       {"kiv.request"}},
      {"swift callback types", S,
       "kiv.request({ success: (res, x) => {}, fail: function (e, x) {}, complete: (c: C) => {} });",
       "io.kiv.net.request({ success: (res: RequestSuccess, x) => {}, fail: function (e, x) {}, complete: (c: C) => {} } as RequestOptions,"
       " GENERIC_TYPE_SELF as any);"
       "import { RequestOptions as RequestOptions } from 'io.kiv.net';"
       "import { RequestSuccess as RequestSuccess } from 'io.kiv.net'; import { request } from 'io.kiv.net';",
       {"kiv.request"}},
      {"swift placeholder is typed", S, "kiv.showToast({ complete: () => {} });",
       "io.kiv.default.showToast({ complete: (_: any) => {} } as ShowToastOptions); import { showToast } from 'io.kiv.default';",
       {"kiv.showToast"}},
      {"swift destructuring callback unchanged", S, "kiv.$on('e', ({ a }) => a); kiv.$off('e', (a) => a);",
       "io.kiv.default.$on('e', ({ a }) => a); io.kiv.default.$off('e', (a) => a);"
       "import { $on } from 'io.kiv.default'; import { $off } from 'io.kiv.default';",
       {"kiv.$on", "kiv.$off"}},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    // Built inside the loop, because api_inject adds to used_apis and a shared config would carry
    // one row's names into the next.
    auto config = kiv(c.target);
    api_inject(config, m.body);
    expect_module(m, c.want, c.name);
    EXPECT_EQ(used(config), c.used) << c.name;
  }
}

// The optional any type of the variadic parameter prints as `any?`, which the parser does
// not take back: the printed text is compared.
TEST(ApiInjector, SwiftVariadicEventCallbacks) {
  // For Swift, $on and $once callbacks take one rest parameter, and each former parameter becomes
  // a let that reads its index: a: string turns into _variadic[0] as string, an untyped b into
  // _variadic[1] as any?. An expression body has to become a block with a return to make room for
  // these lines. Callbacks without parameters get the rest parameter but no lets.
  HygieneHolder h;
  auto m = parse("kiv.$on('e', (a: string, b) => use(a, b)); kiv.$once('e', function (a) { use(a); });"
                 "kiv.$on('e', () => {}); kiv.$once('e', function () {});");
  auto config = kiv(S);
  api_inject(config, m.body);
  expect_printed(m,
                 "io.kiv.default.$on('e', (..._variadic: any?)=>{\n"
                 "    let a = _variadic[0] as string;\n"
                 "    let b = _variadic[1] as any?;\n"
                 "    return use(a, b);\n"
                 "});\n"
                 "io.kiv.default.$once('e', function(..._variadic: any?) {\n"
                 "    let a = _variadic[0] as any?;\n"
                 "    use(a);\n"
                 "});\n"
                 "io.kiv.default.$on('e', (..._variadic: any?)=>{});\n"
                 "io.kiv.default.$once('e', function(..._variadic: any?) {});\n"
                 "import { $on } from \"io.kiv.default\";\n"
                 "import { $once } from \"io.kiv.default\";\n",
                 "variadic");
}

// Only calls on kivCloud are touched here; the last row checks that kiv.request passes through
// this config unchanged and unrecorded. The options type carries the object's name as well, as in
// KivCloudCallFunctionOptions, except for setCustomClientInfo, which is cast to ZEKJSONObject.
TEST(ApiInjector, CloudRun) {
  HygieneHolder h;
  const Case cases[] = {
      {"kotlin cloud wildcard", K, "kivCloud.callFunction(x); kivCloud.database();",
       "kivCloud.callFunction(x); kivCloud.database(); import 'io.tarvex.kivcloud.*';",
       {"kivCloud.callFunction", "kivCloud.database"}},
      {"swift cloud", S, "kivCloud.callFunction(x);", "kivCloud.callFunction(x);", {"kivCloud.callFunction"}},
      {"client info", K, "kivCloud.setCustomClientInfo({ a });",
       "kivCloud.setCustomClientInfo({ a } as ZEKJSONObject); import 'io.tarvex.kivcloud.*';",
       {"kivCloud.setCustomClientInfo"}},
      {"cloud options", S, "kivCloud.callFunction({ a });", "kivCloud.callFunction({ a } as KivCloudCallFunctionOptions);",
       {"kivCloud.callFunction"}},
      {"kiv untouched by cloud run", K, "kiv.request(x);", "kiv.request(x);", {}},
  };
  for (const auto& c : cases) {
    auto m = parse(c.src);
    auto config = cloud(c.target);
    api_inject(config, m.body);
    expect_module(m, c.want, c.name);
    EXPECT_EQ(used(config), c.used) << c.name;
  }
}

// Equal names in the text do not prove that the calls refer to the import, so this test compares
// the spans, which carry the hygiene context.
TEST(ApiInjector, SharedBindingForOneApi) {
  HygieneHolder h;
  auto m = parse("kiv.getInfo(); kiv.getInfo();");
  auto config = kiv(K);
  api_inject(config, m.body);
  const auto& a = m.body[0].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>().callee.as<ast::Box<ast::Expr>>()->as<ast::Ident>();
  const auto& b = m.body[1].as<ast::Stmt>().as<ast::ExprStmt>().expr->as<ast::CallExpr>().callee.as<ast::Box<ast::Expr>>()->as<ast::Ident>();
  // Index 2 relies on the import being appended after the two statements.
  const auto& local = m.body[2].as<ast::ModuleDecl>().as<ast::ImportDecl>().specifiers[0].as<ast::ImportNamedSpecifier>().local;
  EXPECT_EQ(a.span, b.span);
  EXPECT_EQ(a.span, local.span);
  // Needed besides the equalities: three identifiers with an empty context could be equal too
  // without having been given a binding.
  EXPECT_FALSE(a.span.ctxt.is_empty());
}

// The type name checks need both the Kiv prefix and a fitting suffix. In local names the object
// and the member are joined by an underscore and a dollar sign becomes another, hence kiv__on. The
// request check holds only when target, object and member all fit.
TEST(ApiInjector, NameQuestions) {
  EXPECT_TRUE(is_kiv_options_type_name("KivRequestOptions"));
  EXPECT_FALSE(is_kiv_options_type_name("RequestOptions"));
  EXPECT_TRUE(is_kiv_callback_type_name("KivRequestSuccess"));
  EXPECT_TRUE(is_kiv_callback_type_name("KivRequestComplete"));
  EXPECT_FALSE(is_kiv_callback_type_name("KivRequestOptions"));
  EXPECT_EQ(api_local_name("kiv", "$on").str(), "kiv__on");
  EXPECT_TRUE(is_ios_kiv_request(S, "kiv", "request"));
  EXPECT_FALSE(is_ios_kiv_request(K, "kiv", "request"));
  EXPECT_FALSE(is_ios_kiv_request(S, "kivCloud", "request"));
}

TEST(ApiInjector, RefusesShortTableEntries) {
  ApiTable table;
  table[Atom("request")] = {Atom("io.kiv.net")};
  auto c = ApiInjectorConfig::make(K, "kiv", false, "d", std::move(table), {});
  // ASSERT ends the test if a config came back, so error() is read only when there is an error.
  ASSERT_FALSE(c.has_value());
  EXPECT_EQ(c.error(), "API table entry \"request\" must list an import source and an exported name");
}

TEST(ApiInjector, Deterministic) {
  for (auto target : {K, S, A}) {
    expect_deterministic("kiv.request({ success: () => {} }); kiv.getInfo(); kiv.showToast({ a }); kiv.request({});"
                         "kivCloud.callFunction(1); kiv.$on('e', (a) => a);",
                         [&](ast::Module& m) {
                           // Both configs are created inside the callback, so each run starts with
                           // nothing recorded. The cloud pass works on the module that the kiv
                           // pass has already changed.
                           auto c1 = kiv(target);
                           api_inject(c1, m.body);
                           auto c2 = cloud(target);
                           api_inject(c2, m.body);
                         },
                         "api injection");
  }
}

}  // namespace
}  // namespace zek::transforms
