// The finalization steps that call the common transforms: platform and cloud API injection,
// one import per native binding, and references a class member would capture going through
// the package name.
#include "bundler/finalize_steps.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/bundler/graph.h"

namespace zek::bundler {
namespace bundler_finalize_steps_test {

using ast::TargetLanguage;
using Files = std::map<std::string, std::string>;
constexpr auto K = TargetLanguage::Kotlin;
constexpr auto S = TargetLanguage::Swift;
constexpr auto A = TargetLanguage::ArkTS;

// The API options of the tests: `request` is listed with its source, `padded` has three
// default parameters.
BundlerConfig api_config(TargetLanguage target) {
  BundlerConfig c;
  c.target = target;
  c.threads = 1;
  c.ext_api_default_namespace = "io.kiv.default";
  c.ext_api_namespaces[Atom("request")] = {Atom("io.kiv.net"), Atom("request")};
  c.ext_api_default_parameters[Atom("padded")] = {Atom("a"), Atom("b"), Atom("c")};
  c.cloud_default_namespace = "io.kiv.cloud";
  return c;
}

// APIs read in two modules: each listed once, in the order the bundle reads them, the
// platform's before the cloud's though the cloud's is read first; Kotlin and Swift import the
// API functions, ArkTS only records them.
TEST(FinalizeSteps, InjectsPlatformAndCloudApis) {
  Graph g(Files{{"main.zek", "import { go } from './b'\nkivCloud.callFunction('f')\nkiv.request({ url: 'u' })\n"
                             "kiv.padded(1)\ngo()\n"},
                {"b.zek", "export function go() { kiv.showToast({ title: 't' }); kiv.request({ url: 'v' }) }\n"}});
  const std::vector<std::string> apis = {"kiv.showToast", "kiv.request", "kiv.padded", "kivCloud.callFunction"};
  struct Case {
    TargetLanguage target;
    const char* want;
  } cases[] = {
      {K, "function go() {\n    kiv_showToast({\n        title: 't'\n    } as ShowToastOptions);\n"
          "    kiv_request({\n        url: 'v'\n    } as RequestOptions);\n}\n"
          "kivCloud.callFunction('f');\nkiv_request({\n    url: 'u'\n} as RequestOptions);\n"
          "kiv_padded(1, null, null);\ngo();\n"
          "import { RequestOptions as RequestOptions } from \"io.kiv.net\";\n"
          "import { showToast as kiv_showToast } from \"io.kiv.default\";\n"
          "import { request as kiv_request } from \"io.kiv.net\";\n"
          "import { padded as kiv_padded } from \"io.kiv.default\";\nimport \"io.tarvex.kivcloud.*\";\n"},
      {S, "function go() {\n    io.kiv.default.showToast({\n        title: 't'\n    } as ShowToastOptions);\n"
          "    io.kiv.net.request({\n        url: 'v'\n    } as RequestOptions, GENERIC_TYPE_SELF as any);\n}\n"
          "kivCloud.callFunction('f');\nio.kiv.net.request({\n    url: 'u'\n} as RequestOptions, GENERIC_TYPE_SELF as any);\n"
          "io.kiv.default.padded(1, null, null);\ngo();\n"
          "import { RequestOptions as RequestOptions } from \"io.kiv.net\";\n"
          "import { showToast } from \"io.kiv.default\";\nimport { request } from \"io.kiv.net\";\n"
          "import { padded } from \"io.kiv.default\";\n"},
      {A, "function go() {\n    kiv.showToast({\n        title: 't'\n    } as ShowToastOptions);\n"
          "    kiv.request({\n        url: 'v'\n    } as RequestOptions);\n}\n"
          "kivCloud.callFunction('f');\nkiv.request({\n    url: 'u'\n} as RequestOptions);\n"
          "kiv.padded(1, null, null);\ngo();\nimport { RequestOptions } from \"io.kiv.net\";\n"},
  };
  for (const Case& c : cases) {
    const bundler::Run run = bundle_graph_with(g, api_config(c.target));
    EXPECT_EQ(run.text, c.want) << static_cast<int>(c.target);
    EXPECT_EQ(run.inject_apis, apis) << static_cast<int>(c.target);
  }
  // Without the options nothing is listed, so an API goes to the default source, which is empty.
  Graph plain(Files{{"main.zek", "const n = 1\n"}});
  EXPECT_EQ(bundle_graph_with(plain, api_config(K)).inject_apis, std::vector<std::string>{});
}

// An API reached only in the last of many items is found wherever the pool's stretches cut the
// items: the platform's, the cloud's, a special API method on any object.
TEST(FinalizeSteps, ApisReachedInALateItem) {
  struct Case {
    const char* last;  // the bundle's last statement
    std::vector<std::string> apis;
    const char* written;  // what the bundle's text holds of it
  } cases[] = {
      {"kiv.request({ url: 'u' })\n", {"kiv.request"}, "} as RequestOptions);\n"},
      {"kivCloud.callFunction('f')\n", {"kivCloud.callFunction"}, "kivCloud.callFunction('f');\n"},
      {"console.log(kiv.version)\n", {"kiv.version"}, "console.log(kiv_version);\n"},
      {"const o: any = v0\no.takeSnapshot({ x: 1 })\n", {}, "} as TakeSnapshotOptions);\n"},
      {"console.log(v1)\n", {}, "console.log(v1);\n"},
  };
  for (const Case& c : cases) {
    std::string main;
    for (int k = 0; k < 40; ++k) main += "export const v" + std::to_string(k) + " = " + std::to_string(k) + "\n";
    Graph g(Files{{"main.zek", main + c.last}});
    for (int threads : {1, 4}) {
      BundlerConfig config = api_config(K);
      config.threads = threads;
      const bundler::Run run = bundle_graph_with(g, config);
      EXPECT_EQ(run.inject_apis, c.apis) << c.last << ", threads " << threads;
      EXPECT_NE(run.text.find(c.written), std::string::npos) << run.text;
    }
  }
}

// A namespace entry that names no exported name cannot be imported: the run stops with the
// option named.
TEST(FinalizeSteps, ApiNamespaceWithoutExportedNameStops) {
  Graph g(Files{{"main.zek", "kiv.request({ url: 'u' })\n"}});
  BundlerConfig c = api_config(K);
  c.ext_api_namespaces[Atom("request")] = {Atom("io.kiv.net")};
  EXPECT_EQ(bundle_graph_with(g, c).text,
            "transform option kivExtApiNamespaces: API table entry \"request\" must list an import source and an "
            "exported name");
}

// The option type the API injection imports is the one the module imports already: one import
// stays, and both uses name it.
TEST(FinalizeSteps, OneImportPerNativeBinding) {
  Graph g(Files{{"main.zek", "import { RequestOptions as RequestOptions } from 'io.kiv.net'\n"
                             "export const o: RequestOptions = { url: 'a' }\nkiv.request({ url: 'u' })\n"}});
  EXPECT_EQ(bundle_graph_with(g, api_config(K)).text,
            "import { RequestOptions as RequestOptions } from 'io.kiv.net';\nconst o: RequestOptions = {\n    url: 'a'\n};\n"
            "kiv_request({\n    url: 'u'\n} as RequestOptions);\nexport { o as o };\n"
            "import { request as kiv_request } from \"io.kiv.net\";\n");
}

// Kotlin and Swift bundles of a package reach a top-level declaration that a class member
// shadows through the package name; ArkTS bundles and bundles without a package do not.
TEST(FinalizeSteps, QualifiesMemberShadowedReferences) {
  Graph g(Files{{"main.zek", "function f() { return 1 }\nexport class C { f() { return f() } g() { return f() + 1 } }\n"}});
  struct Case {
    TargetLanguage target;
    const char* package;
    const char* call;
  } cases[] = {
      {K, "io.app", "io.app.f()"},
      {S, "io.app", "io.app.f()"},
      {A, "io.app", "f()"},
      {K, "", "f()"},
  };
  for (const Case& c : cases) {
    BundlerConfig config;
    config.target = c.target;
    config.threads = 1;
    config.package_name = Atom(c.package);
    const std::string call = c.call;
    EXPECT_EQ(bundle_graph_with(g, config).text,
              "function f() {\n    return 1;\n}\nclass C {\n    f() {\n        return " + call +
                  ";\n    }\n    g() {\n        return " + call + " + 1;\n    }\n}\nexport { C as C };\n")
        << static_cast<int>(c.target) << " " << c.package;
  }
}

}  // namespace bundler_finalize_steps_test
}  // namespace zek::bundler
