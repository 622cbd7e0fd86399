// Where the walks of the loader's post-parse visitors reach their overrides: each row puts the
// node an override acts on in one place of a module and checks, through the printed result,
// whether it was rewritten.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "pass_test_support.h"
#include "tests/support/pass_harness.h"
#include "tests/support/run_on_stack.h"
#include "transforms/common/console_calls.h"
#include "transforms/common/declaration_files.h"
#include "transforms/common/ets_imports.h"
#include "transforms/common/global_functions.h"
#include "transforms/common/import_paths.h"
#include "transforms/common/source_positions.h"
#include "transforms/toolkit/build.h"

namespace zek::loader {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;
using TL = TargetLanguage;
namespace tk = zek::toolkit;

// Plain TypeScript (namespaces with statements, computed keys in type literals); JSX on request.
Road loose_road(bool jsx = false) { return Road{.jsx = jsx, .loose = true}; }
Module loose(std::string_view src, bool jsx = false) { return parse_module(src, loose_road(jsx)); }
// The printed module is the printed parse of `want` (strings a pass makes print with double
// quotes, so the rows write them so).
void expect_printed_as(const Module& m, std::string_view want, const std::string& label, bool jsx = false) {
  EXPECT_EQ(print_module(m, loose_road(jsx)), print_module(loose(want, jsx), loose_road(jsx))) << label;
}

// The three visitors with a call override, each with the rewrite of one call `c(a)` it makes.
struct CallVisitor {
  const char* name;
  std::function<void(List<ModuleItem>&)> run;
  const char* call;       // the call it rewrites, as written in the rows
  const char* rewritten;  // the same call after the rewrite
};

const CallVisitor kCallVisitors[] = {
    {"GlobalFunctionRewriter", [](List<ModuleItem>& items) { transforms::wrap_global_functions(items, TL::Kotlin); },
     "JSON.parse(a)", "ZEKAndroid.consoleDebugError(JSON.parse(a))"},
    {"ConsoleCallRewriter", [](List<ModuleItem>& items) { transforms::rewrite_console_calls(items, TL::Kotlin); },
     "__f__('log', 'L', a)", "console.log(a, \" L\")"},
    {"ConsoleLogRewriter",
     [](List<ModuleItem>& items) {
       // Every line of these rows is line 1 of this file.
       auto file = std::make_shared<SourceFile>(SourceName::anon(), std::string(4096, ' '), SourcePos(1));
       transforms::rewrite_console_logs(items, "f.zek", file, TL::Kotlin);
     },
     "console.log(a)", "console.log(a, \" at f.zek:1\")"},
};

std::string with_call(std::string_view pattern, std::string_view call) {
  std::string out(pattern);
  for (size_t at; (at = out.find('$')) != std::string::npos;) out.replace(at, 1, call);
  return out;
}

TEST(PostParseWalks, CallsReachTheCallOverrides) {
  HygieneHolder h;
  const char* reached[] = {
      "f($);",
      "f(g(1, $));",
      "class A { p = () => $; }",
      "switch (x) { case $: break; }",
      "if (a) {} else if (b) {} else { $; }",
      "const o = { [$]: 1, m() { return $; } };",
      "f?.($);",
      "for (const k of $) {}",
      "label: while ($) {}",
  };
  for (const CallVisitor& v : kCallVisitors) {
    for (const char* row : reached) {
      auto m = loose(with_call(row, v.call));
      v.run(m.body);
      expect_printed_as(m, with_call(row, v.rewritten), std::string(v.name) + ": " + row);
    }
  }
}

TEST(PostParseWalks, JsxReachesTheCallOverrides) {
  HygieneHolder h;
  for (const CallVisitor& v : kCallVisitors) {
    const char* row = "const e = <div a={$}>{$}</div>;";
    auto m = loose(with_call(row, v.call), true);
    v.run(m.body);
    expect_printed_as(m, with_call(row, v.rewritten), v.name, true);
  }
}

// The optional call itself is no call expression; only the plain call among its arguments is.
TEST(PostParseWalks, OptionalCallsAreNotCalls) {
  HygieneHolder h;
  auto m = parse("JSON?.parse(a); JSON.parse?.(JSON.parse(b));");
  transforms::wrap_global_functions(m.body, TL::Kotlin);
  expect_printed_as(m, "JSON?.parse(a); JSON.parse?.(ZEKAndroid.consoleDebugError(JSON.parse(b)));", "optional");
}

// The dialect's explicit super call of a constructor and the branches of its if-expression
// are walked like any call; its decorator statement is not entered.
TEST(PostParseWalks, DialectNodes) {
  HygieneHolder h;
  for (const CallVisitor& v : kCallVisitors) {
    auto m = parse("class A extends B { constructor() { f(); } }");
    auto& cls = *m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_;
    auto& ctor = cls.body[0].as<Constructor>();
    auto call_of = [&](std::string_view src) {
      auto parsed = parse(std::string(src) + ";");
      return std::move(parsed.body[0].as<Stmt>().as<ExprStmt>().expr);
    };
    ctor.super_expr = std::move(call_of(with_call("f($)", v.call))->as<CallExpr>());
    IfStmt zek_if{SourceSpan(), call_of("c"), Box<Stmt>(Stmt(ExprStmt{SourceSpan(), call_of(v.call)})),
                  Box<Stmt>(Stmt(ExprStmt{SourceSpan(), call_of(v.call)}))};
    m.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(std::move(zek_if)))})));
    List<Decorator> decorators;
    decorators.push_back(Decorator{SourceSpan(), call_of(v.call)});
    m.body.push_back(ModuleItem(Stmt(DecoratorStmt{SourceSpan(), std::move(decorators)})));
    v.run(m.body);

    auto& walked_ctor = m.body[0].as<Stmt>().as<Decl>().as<ClassDecl>().class_->body[0].as<Constructor>();
    Module super_call;
    super_call.body.push_back(
        ModuleItem(Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(std::move(*walked_ctor.super_expr)))})));
    expect_printed_as(super_call, with_call("f($);", v.rewritten), std::string(v.name) + ": super call");

    Module branches;
    auto& if_expr = m.body[1].as<Stmt>().as<ExprStmt>().expr->as<IfStmt>();
    branches.body.push_back(ModuleItem(std::move(*if_expr.cons)));
    branches.body.push_back(ModuleItem(std::move(**if_expr.alt)));
    expect_printed_as(branches, with_call("$; $;", v.rewritten), std::string(v.name) + ": if-expression");

    Module decorated;
    auto& deco = m.body[2].as<Stmt>().as<DecoratorStmt>();
    decorated.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(deco.decorators[0].expr)})));
    expect_printed_as(decorated, std::string(v.call) + ";", std::string(v.name) + ": decorator statement");
  }
}

// Long else-if chains and right-nested operator chains do not deepen the walks.
TEST(PostParseWalks, LongChainsFitAWorkerStack) {
  std::string chain = "if (a0) {}";
  for (int i = 1; i < 20000; ++i) chain += " else if (a" + std::to_string(i) + ") {}";
  chain += " else { JSON.parse(x); }\nconst s = 1";
  for (int i = 0; i < 20000; ++i) chain += " + JSON.parse(y)";
  chain += ";";
  HygieneHolder h;
  auto m = parse(chain);
  bool too_deep = true;
  testing::run_on_stack(512 * 1024, [&] {
    HygieneGlobals::Scope scope(h.globals);
    transforms::wrap_global_functions(m.body, TL::Kotlin);
    too_deep = visit::take_walk_too_deep();
  });
  EXPECT_FALSE(too_deep);
  std::string printed = print(m, false);
  size_t wrapped = 0;
  for (size_t at = 0; (at = printed.find("consoleDebugError", at)) != std::string::npos; ++at) ++wrapped;
  EXPECT_EQ(wrapped, 20001u);
}

TEST(PostParseWalks, SourcePositionsReachClassDeclarationsAndDeclarators) {
  HygieneHolder h;
  struct Row {
    const char* src;
    int classes;      // class declarations given the position method
    int declarators;  // JSON-object declarators given the position property
  };
  const Row rows[] = {
      {"class A {}", 1, 0},
      {"export class A {}", 1, 0},
      {"function f() { class A {} }", 1, 0},
      {"const B = class {};", 0, 0},
      {"export default class {}", 0, 0},
      {"const o: ZEKJSONObject = {};", 0, 1},
      // The position goes to variable declarations; a loop head declares none.
      {"for (let o: ZEKJSONObject = {}; ;) {}", 0, 0},
      {"const o = {};", 0, 0},
      {"const o = {} as ZEKJSONObject, p = new ZEKJSONObject();", 0, 2},
      {"function g() { let o: ZEKJSONObject = {}; }", 0, 1},
  };
  for (const Row& r : rows) {
    // The test parse places its text at position 1, where a fresh map places its first file.
    SourceFileMap files;
    auto file = files.new_source_file(SourceName::real("a.zek"), r.src);
    ASSERT_TRUE(file);
    auto m = loose(r.src);
    transforms::inject_source_positions(m.body, "a.zek", files, TL::Kotlin);
    std::string printed = print(m, false);
    int classes = 0, declarators = 0;
    for (size_t at = 0; (at = printed.find("__$getOriginalPosition", at)) != std::string::npos; ++at) ++classes;
    for (size_t at = 0; (at = printed.find("new ZEKSourceMapPosition", at)) != std::string::npos; ++at) ++declarators;
    declarators -= classes;
    EXPECT_EQ(classes, r.classes) << r.src << "\n" << printed;
    EXPECT_EQ(declarators, r.declarators) << r.src << "\n" << printed;
  }
}

// In a Swift declaration file only interface members lose the null of a Map's value type.
TEST(PostParseWalks, DeclarationInterfacesOnly) {
  HygieneHolder h;
  auto m = loose(
      "interface I<T extends Map<string, T | null>> extends J<Map<string, number | null>> {"
      " m: Map<string, number | null>; }\n"
      "export default interface D { n: Map<string, string | null>; }\n"
      "type A = Map<string, number | null>;\n"
      "let v: { w: Map<string, number | null> };");
  transforms::rewrite_declaration_interfaces(m.body);
  expect_printed_as(m,
                           "interface I<T extends Map<string, T | null>> extends J<Map<string, number | null>> {"
                           " m: Map<string, number>; }\n"
                           "export default interface D { n: Map<string, string>; }\n"
                           "type A = Map<string, number | null>;\n"
                           "let v: { w: Map<string, number | null> };",
                           "interfaces");
}

// Imports inside namespace bodies reach both import walks; re-exports only the path walk. The
// dialect's parser reads no namespace bodies, so the namespace is built here.
TEST(PostParseWalks, ImportsInNamespaces) {
  HygieneHolder h;
  auto run = [](const char* import_src, const char* exports_src, const std::function<void(Module&)>& pass) {
    Module m = loose(exports_src);
    TsModuleBlock block{SourceSpan(), loose(import_src).body};
    TsModuleDecl ns{SourceSpan(), true, false, IdentOrStr(tk::str({.span = SourceSpan(), .value = Atom("m")})),
                    TsNamespaceContent(std::move(block))};
    m.body.insert(m.body.begin(), ModuleItem(Stmt(Decl(Box<TsModuleDecl>(std::move(ns))))));
    pass(m);
    auto& inner = m.body[0].as<Stmt>().as<Decl>().as<Box<TsModuleDecl>>()->body->as<TsModuleBlock>().body;
    std::vector<std::string> sources = {std::string(inner[0].as<ModuleDecl>().as<ImportDecl>().src->value.str())};
    sources.emplace_back(m.body[1].as<ModuleDecl>().as<NamedExport>().src.value()->value.str());
    sources.emplace_back(m.body[2].as<ModuleDecl>().as<ExportAll>().src->value.str());
    return sources;
  };
  EXPECT_EQ(run("import a from './a.ts';", "export { c } from './c.ts'; export * from './d.ts';",
                [](Module& m) { transforms::EtsImportPathRewriter("/r", "src/x.zek", "/r/out/x.ets").run(m.body); }),
            (std::vector<std::string>{"../src/a.ts", "./c.ts", "./d.ts"}));
  EXPECT_EQ(run("import a from '@/a';", "export { c } from '@/c'; export * from '@/d';",
                [](Module& m) {
                  transforms::ImportPathContext ctx{"/r", "/r/src/x.zek", {}, TL::Kotlin};
                  EXPECT_TRUE(transforms::resolve_import_paths(m.body, ctx).empty());
                }),
            (std::vector<std::string>{"../a", "../c", "../d"}));
}

}  // namespace
}  // namespace zek::loader
