// CommonJS modules in bundles (the bundler's `require` option): graphs bundled to TypeScript,
// whose output is plain JavaScript when the sources carry no types, and run in Node, which
// must print what the program prints unbundled; and the printed forms of the wrapping.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "bundler/commonjs.h"
#include "tests/bundler/graph.h"
#include "transforms/toolkit/build.h"
#include "visit/visitors.h"

namespace zek::bundler {
// File-local names in a namespace of the file's own: the tests compile in unity batches.
namespace bundler_commonjs_test {

using namespace zek::ast;

constexpr auto kTs = ast::TargetLanguage::TypeScript;

bool have_node() {
  static const bool found = std::system("node --version > /dev/null 2>&1") == 0;
  return found;
}

// What Node prints (stdout and stderr) running `text` as an ES module.
std::string run_in_node(const Graph& g, const std::string& text) {
  const fs::path file = g.dir / "bundle.mjs";
  std::ofstream(file) << text;
  std::string out;
  FILE* p = ::popen(("node " + file.string() + " 2>&1").c_str(), "r");
  if (!p) return "cannot start node";
  std::array<char, 4096> buf;
  while (size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  ::pclose(p);
  return out;
}

struct Program {
  const char* name;
  std::map<std::string, std::string> files;
  // What the program prints unbundled (with Node's own CommonJS loader).
  const char* prints;
};

TEST(BundlerCommonJs, BundlesRunLikeTheirSources) {
  if (!have_node()) GTEST_SKIP() << "node is not installed";
  const Program programs[] = {
      {"require of require, from a CommonJS entry",
       {{"main.zek", "const a = require('./a')\nconsole.log(a.name, a.inner.value)\n"},
        {"a.zek", "const inner = require('./b')\nmodule.exports = { name: 'a', inner }\n"},
        {"b.zek", "exports.value = 42\n"}},
       "a 42\n"},
      {"a module runs once, however often and from wherever it is required",
       {{"main.zek", "const a = require('./a')\nconst b = require('./b')\n"
                     "console.log(a === require('./a'), b.a === a, a.count)\n"},
        {"a.zek", "console.log('a runs')\nexports.count = 1\n"},
        {"b.zek", "exports.a = require('./a')\nexports.a.count++\n"}},
       "a runs\ntrue true 2\n"},
      {"module.exports reassigned to a function, and to a value after a first read",
       {{"main.zek", "const greet = require('./greet')\nconst later = require('./later')\n"
                     "console.log(greet('x'), later.value)\n"},
        {"greet.zek", "module.exports = function greet(n) { return 'hi ' + n }\n"},
        {"later.zek", "exports.value = 'old'\nmodule.exports = { value: 'new' }\n"}},
       "hi x new\n"},
      {"a cycle of CommonJS modules sees the exports made so far",
       {{"main.zek", "const a = require('./a')\nconst b = require('./b')\nconsole.log('in main', a.done, b.done)\n"},
        {"a.zek", "exports.done = false\nconst b = require('./b')\nconsole.log('in a, b.done =', b.done)\n"
                  "exports.done = true\n"},
        {"b.zek", "exports.done = false\nconst a = require('./a')\nconsole.log('in b, a.done =', a.done)\n"
                  "exports.done = true\n"}},
       "in b, a.done = false\nin a, b.done = true\nin main true true\n"},
      {"an ES module imports a CommonJS module: default, names and the whole module",
       {{"main.zek", "import c, { answer } from './c'\nimport * as ns from './c'\nimport './side'\n"
                     "console.log(c.answer, answer, ns.default === c, ns.answer)\n"},
        {"c.zek", "console.log('c runs')\nexports.answer = 42\n"},
        {"side.zek", "console.log('side runs')\n"}},
       "c runs\nside runs\n42 42 true 42\n"},
      {"an ES module reads a CommonJS module's namespace whole and by member",
       {{"main.zek", "import * as ns from './c'\nconsole.log(ns.answer, typeof ns)\n"},
        {"c.zek", "exports.answer = 42\n"}},
       "42 object\n"},
      {"a cycle between an ES module and a CommonJS module (the ES module's exports read later)",
       {{"main.zek", "import { later } from './c'\nexport const value = 'from main'\nconsole.log('main runs')\n"
                     "setTimeout(() => console.log(later()), 0)\n"},
        {"c.zek", "console.log('c runs')\nexports.later = function () { return require('./main').value }\n"}},
       "c runs\nmain runs\nfrom main\n"},
      {"a CommonJS module between two ES modules: ES imports CommonJS that requires ES",
       {{"main.zek", "import { twice } from './c'\nconsole.log(twice(4))\n"},
        {"c.zek", "const { double } = require('./e')\nexports.twice = (x) => double(x) + 0\n"},
        {"e.zek", "export function double(x) { return x * 2 }\n"}},
       "8\n"},
      // The entry itself loads nothing: the helper comes in for the modules it imports.
      {"only a module the entry imports loads a CommonJS module",
       {{"main.zek", "import { shout } from './es'\nconsole.log(shout())\n"},
        {"es.zek", "import c from './c'\nexport function shout() { return c.word.toUpperCase() }\n"},
        {"c.zek", "exports.word = 'hey'\n"}},
       "HEY\n"},
  };
  for (const Program& p : programs) {
    Graph g(p.files);
    bundler::Run bundled = bundle_graph(g, 0, kTs, true);
    EXPECT_EQ(run_in_node(g, bundled.text), p.prints) << p.name << "\n" << bundled.text;
  }
}

// Which modules are CommonJS: module syntax makes an ES module; TypeScript's CommonJS forms
// count only when the module uses nothing of CommonJS; a plain script is CommonJS, so that it
// runs in import order beside the CommonJS modules imported with it. `namespace` rows have
// their items put in a namespace body first.
TEST(BundlerCommonJs, ModuleSystemOfAModule) {
  const struct {
    const char* src;
    bool in_namespace;
    bool es;
  } rows[] = {
      {"const x = require('y');", false, false},
      {"const x = require('y');\nexport {};", false, true},
      {"function f() { return require('y') }", false, false},
      {"export function f() { return require('y') }", false, true},
      {"import x = require('y');", false, true},
      {"import x = require('y');\nconst z = require('w');", false, false},
      {"export = 1;", false, true},
      {"module.id;", false, false},
      {"module?.id;", false, false},
      {"exports.foo = 1;", false, false},
      {"class A { constructor() { exports.a = 1 } }", false, false},
      {"import x = require('y');\nfoo.module;\nfoo.exports;", false, true},
      {"import x = require('y');\nrequire?.('x');", false, true},
      {"import x = require('y');\nlet t: typeof module.exports;", false, true},
      {"console.log('side');", false, false},
      {"export const a = 1;", true, true},
      {"const x = require('y');", true, false},
  };
  for (const auto& r : rows) {
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    Module m = pass_test::parse_module(r.src, {.loose = true});
    if (r.in_namespace) pass_test::wrap_in_namespace(m);
    EXPECT_EQ(is_es_module(m.body), r.es) << r.src << (r.in_namespace ? " (in a namespace)" : "");
  }
}

// The printed forms: the wrapper, what requires and imports become, what stays.
TEST(BundlerCommonJs, PrintedForms) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string want;
  };
  const std::string helper = [] {
    Module m;
    m.body = require_helper_items();
    return pass_test::print_module(m);
  }();
  const Case cases[] = {
      {"a CommonJS entry is wrapped and called; module and exports are the parameters",
       {{"main.zek", "module.exports = 1\nexports.x = 2\n"}},
       helper + "var load = __vrxpack_require__.bind(void 0, function(module, exports) {\n"
                "    module.exports = 1;\n    exports.x = 2;\n});\nload();\n"},
      {"a local binding named module or require keeps its own meaning",
       {{"main.zek", "function require(x) { return x }\nconst module = { exports: 0 }\nmodule.exports = require('./a')\n"}},
       helper + "var load = __vrxpack_require__.bind(void 0, function(module_, exports) {\n"
                "    function require(x) {\n        return x;\n    }\n    const module = {\n        exports: 0\n    };\n"
                "    module.exports = require('./a');\n});\nload();\n"},
      {"an empty module gives a function with an empty body", {{"main.zek", ""}},
       helper + "var load = __vrxpack_require__.bind(void 0, function(module, exports) {});\nload();\n"},
      {"a require of a script file stays a require",
       {{"main.zek", "const lib = require('./lib.js')\n"}},
       helper + "var load = __vrxpack_require__.bind(void 0, function(module, exports) {\n"
                "    const lib = require('./lib.js');\n});\nload();\n"},
      {"requires are reached in arrows, constructor arguments, enum members and namespaces",
       {{"main.zek", "import { B } from './b'\nexport const f = () => require('./a').x\n"
                     "class C extends B { constructor() { super(require('./a').x) } }\n"
                     "enum E { X = require('./a').x }\n"
                     "export { C, E }\n"},
        {"a.zek", "exports.x = 1\n"},
        {"b.zek", "export class B { constructor(x) {} }\n"}},
       ""},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    std::string got = bundle_graph(g, 1, kTs, true).text;
    if (c.want.empty()) {
      EXPECT_EQ(got.find("require('./a')"), std::string::npos) << c.name << "\n" << got;
      continue;
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(BundlerCommonJs, Failures) {
  struct Case {
    std::map<std::string, std::string> files;
    const char* want;
  };
  const Case cases[] = {
      {{{"main.zek", "export { x } from './c'\n"}, {"c.zek", "exports.x = 1\n"}},
       "not implemented: re-export of the CommonJS module ./c"},
      {{{"main.zek", "export * from './c'\n"}, {"c.zek", "exports.x = 1\n"}},
       "not implemented: re-export of the CommonJS module ./c"},
      // A required source that resolves nowhere, or a required module that fails to load, is
      // named at the place of the `require` that reached it first.
      {{{"main.zek", "const m = require('./missing')\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to analyze module\n"
       "    1: failed to resolve ./missing from @/main.zek (at @/main.zek:1:19)\n"},
      {{{"main.zek", "const a = 1\nconst m = require('./bad')\nconst n = require('./bad')\n"}, {"bad.zek", "let = 1\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to load ./bad from @/main.zek (at @/main.zek:2:19)\n"
       "    1: Bundler.load() failed\n"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    std::string got = bundle_graph(g, 1, kTs, true).text;
    EXPECT_TRUE(got.starts_with(c.want)) << got;
  }
}

// Without the option no module is wrapped: a module that uses CommonJS is refused at its first
// use, which nothing would load or export; a `require` of anything but one string is a call.
TEST(BundlerCommonJs, OffByDefault) {
  struct Case {
    std::map<std::string, std::string> files;
    const char* want;
  };
  const Case cases[] = {
      {{{"main.zek", "const a = require('./a')\nmodule.exports = a\n"}, {"a.zek", "export const x = 1\n"}},
       "`require('./a')` loads @/a.zek as a CommonJS module, which the bundle functions do not take: they bundle "
       "ES modules (at @/main.zek:1:11)"},
      {{{"main.zek", "import './a'\n"}, {"a.zek", "function f(): void { exports.x = 1 }\nf()\n"}},
       "@/a.zek is a CommonJS module (it uses `exports`), which the bundle functions do not take: they bundle ES "
       "modules (at @/a.zek:1:22)"},
      {{{"main.zek", "const module = { exports: 1 }\nrequire(module.exports > 0)\n"}},
       "const module = {\n    exports: 1\n};\nrequire(module.exports > 0);\n"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    EXPECT_EQ(bundle_graph(g, 1, kTs).text, c.want);
  }
}

// Every identifier named x becomes `default`, so that the rewrite meets the name in every place.
class NameDefault final : public visit::VisitMut {
 public:
  void visit_mut_ident(Ident& n) override {
    if (n.sym.str() == "x") n.sym = Atom("default");
  }
};

// `default` read as a value is `module.exports`; bindings, keys, member names and types keep it.
TEST(BundlerCommonJs, DefaultRewriteWalk) {
  const pass_test::Row rows[] = {
      {"values", "x;\nf(x, ...x);\nconst y = { k: x, [x]: 1 };\n",
       "module.exports;\nf(module.exports, ...module.exports);\nconst y = {\n    k: module.exports,\n    [module.exports]: 1\n};\n"},
      {"bindings, keys and member names stay", "function g(x) {\n    return o.x;\n}\nconst o = {\n    x: 1\n};\n",
       "function g(default) {\n    return o.default;\n}\nconst o = {\n    default: 1\n};\n"},
      {"function bodies, class members and decorators are reached",
       "class C {\n    v = x;\n    m() {\n        return x;\n    }\n}\n",
       "class C {\n    v = module.exports;\n    m() {\n        return module.exports;\n    }\n}\n"},
      {"types are not walked", "let t: typeof x = x;\n", "let t: typeof default = module.exports;\n"},
      {"exported declarations are reached", "export const e = x;\n", "export const e = module.exports;\n"},
  };
  pass_test::Road road{.loose = true, .want = pass_test::Want::Text};
  pass_test::expect_rows(rows,
                         {pass_test::walk<NameDefault>(),
                          pass_test::Pass([](Module& m) { rewrite_cjs_default(m.body, HygieneContext::empty()); })},
                         road);
}

// The helper goes after the leading directives and `super(...)` or `import(...)` calls; the
// import.meta declaration after the directives only.
TEST(BundlerCommonJs, LeadingDirectives) {
  struct Case {
    const char* src;
    size_t strings, with_calls;
  };
  const Case cases[] = {
      {"", 0, 0},
      {"'use strict';\n'x';\nf();\n", 2, 2},
      {"'use strict';\nimport('./a');\n1;\n", 1, 2},
      {"const a = 1;\n'use strict';\n", 0, 0},
      {"'a';\n'b';\n", 2, 2},
  };
  for (const Case& c : cases)
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(c.src, {.loose = true});
      EXPECT_EQ(after_directives(m.body), c.strings) << c.src;
      EXPECT_EQ(after_directives(m.body, true), c.with_calls) << c.src;
    });
}

// The helper's items are parsed once and handed out as independent copies without positions
// or contexts.
TEST(BundlerCommonJs, RequireHelperItems) {
  List<ModuleItem> a = require_helper_items();
  List<ModuleItem> b = require_helper_items();
  ASSERT_FALSE(a.empty());
  a.clear();
  EXPECT_FALSE(require_helper_items().empty());
  EXPECT_EQ(b.size(), require_helper_items().size());
  class SpanCheck final : public visit::Visit {
   public:
    bool clean = true;
    void visit_span(const SourceSpan& s) override {
      if (s.lo != SourcePos() || s.hi != SourcePos() || s.ctxt != HygieneContext::empty()) clean = false;
    }
  } check;
  check.visit_module_items(b);
  EXPECT_TRUE(check.clean);
  // After a leading directive, before the first other statement.
  Module m;
  m.body.push_back(toolkit::item(toolkit::expr_stmt(SourceSpan(), toolkit::str_expr({.span = SourceSpan(), .value = Atom("use strict")}))));
  m.body.push_back(toolkit::item(toolkit::expr_stmt(SourceSpan(), toolkit::str_expr({.span = SourceSpan(), .value = Atom("x")}))));
  m.body.push_back(toolkit::item(toolkit::expr_stmt(SourceSpan(), toolkit::num_expr({.span = SourceSpan(), .value = 1}))));
  inject_require_helper(false, m.body);
  EXPECT_EQ(pass_test::print_module(m), "\"use strict\";\n\"x\";\n1;\n");
  inject_require_helper(true, m.body);
  Module helper;
  helper.body = require_helper_items();
  EXPECT_EQ(pass_test::print_module(m), "\"use strict\";\n\"x\";\n" + pass_test::print_module(helper) + "1;\n");
}

}  // namespace bundler_commonjs_test
}  // namespace zek::bundler
