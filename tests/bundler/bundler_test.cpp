#include "bundler/bundler.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "bundler/ordering.h"
#include "common/log.h"
#include "tests/bundler/graph.h"
#include "loader/platform_env.h"

namespace zek::bundler {
namespace {

TEST(Bundler, ExternalModules) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  auto make = [&](ast::TargetLanguage target) {
    BundlerConfig c;
    c.target = target;
    c.external_modules = {Atom("./configured")};
    HygieneMark mark;
    {
      HygieneGlobals::Scope scope(*env->hygiene);
      mark = HygieneMark::fresh();
    }
    return std::make_unique<Bundler>(*env->hygiene, env->sources->current(), nullptr, nullptr, c, nullptr, mark);
  };
  auto kotlin = make(ast::TargetLanguage::Kotlin);
  auto arkts = make(ast::TargetLanguage::ArkTS);
  struct Row {
    const char* specifier;
    bool kotlin, arkts;
  };
  const Row rows[] = {
      {"./a", false, false},         {"../b/c", false, false},      {"@/pages/index", false, false},
      {"vue", true, true},           {"@kiv/x", true, true},        {"/abs/file.zek", false, false},
      {"", true, true},              {"./native.ets", false, true}, {"./lib.js", false, true},
      {"@/x.ts", false, true},       {"./page.zek", false, false},  {"./configured", true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(kotlin->is_external(r.specifier), r.kotlin) << r.specifier;
    EXPECT_EQ(arkts->is_external(r.specifier), r.arkts) << r.specifier;
  }
}

TEST(Bundler, ModuleIdentity) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  HygieneGlobals::Scope scope(*env->hygiene);
  ModuleIdGenerator ids;
  ModuleIdentity a = ids.generate(SourceName::real("/p/a.zek"));
  ModuleIdentity b = ids.generate(SourceName::real("/p/b.zek"));
  ModuleIdentity a2 = ids.generate(SourceName::real("/p/a.zek?type=x"));
  EXPECT_EQ(a.id, 0u);
  EXPECT_EQ(b.id, 1u);
  EXPECT_EQ(a2.id, 0u);
  EXPECT_EQ(a2.local_mark, a.local_mark);
  EXPECT_EQ(a2.export_mark, a.export_mark);
  EXPECT_NE(a.local_mark, b.local_mark);
  // No normalisation: another spelling of a path is another file; a custom name keeps its "?".
  EXPECT_EQ(ids.generate(SourceName::real("/p/./a.zek")).id, 2u);
  EXPECT_EQ(ids.generate(SourceName::custom("x?y")).id, 3u);
  EXPECT_EQ(ids.generate(SourceName::custom("x")).id, 4u);
  EXPECT_EQ(ids.generate(SourceName::custom("x?y")).id, 3u);
  // Within one new file the local mark is made before the export mark, and the namespace
  // object's mark after them.
  ModuleIdentity c = ids.generate(SourceName::real("/p/c.zek"));
  EXPECT_EQ(HygieneMark::fresh().id, c.namespace_mark.id + 1);
  EXPECT_EQ(c.namespace_mark.id, c.export_mark.id + 1);
  EXPECT_EQ(c.export_mark.id, c.local_mark.id + 1);
  EXPECT_EQ(module_id_text(0), "ModuleId(0)");
  const HygieneContext ctxt = HygieneContext::empty().apply_mark(a.local_mark);
  const ast::Ident x = ident_with_ctxt(Atom("x"), ctxt);
  EXPECT_EQ(ast::to_key(x), (IdentKey{Atom("x"), ctxt}));
  EXPECT_EQ(key_text(ast::to_key(x)), "x#" + std::to_string(ctxt.id));
  EXPECT_EQ(key_text(IdentKey{Atom("foo"), HygieneContext::empty()}), "foo#0");
}

// The store: lookups by id and by file name, the flags, the namespace object of wrapped modules.
TEST(Bundler, Store) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  HygieneGlobals::Scope scope(*env->hygiene);
  BundlerScope store;
  EXPECT_EQ(store.get_module_by_name(SourceName::real("/p/a.zek")), nullptr);
  EXPECT_FALSE(store.is_commonjs(0));
  store.set_commonjs(0);
  store.set_commonjs(0);
  EXPECT_TRUE(store.is_commonjs(0));
  EXPECT_FALSE(store.is_commonjs(1));
  store.set_wrapped(0);
  EXPECT_EQ(store.wrapped_module_var(0), std::nullopt);  // marked, not stored yet
  auto first = std::make_shared<TransformedModule>();
  first->id = 0;
  first->export_ctxt = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  first->namespace_ctxt = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  store.store_module(first);
  EXPECT_EQ(store.get_module_by_name(SourceName::real("/p/a.zek")), first);
  auto mod = store.wrapped_module_var(0);
  ASSERT_TRUE(mod.has_value());
  EXPECT_EQ(mod->sym.str(), "mod");
  // Not the export context: an export named `mod` is another binding.
  EXPECT_EQ(mod->span.ctxt, first->namespace_ctxt);
  // A second record under the same id replaces the first.
  auto second = std::make_shared<TransformedModule>(*first);
  store.store_module(second);
  EXPECT_EQ(store.get_module(0), second);
  EXPECT_EQ(first.use_count(), 1);
}

// The merged module as the bundler leaves it (before any target pass), the same whatever the
// pool's size.
TEST(Bundler, MergedModules) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    std::string want;
  };
  const Case cases[] = {
      {"imports become the bindings they name; a clash gets a numbered name",
       {{"main.zek", "import { add, PI as pi } from './math'\nimport greet from './greet'\nconst value = 1\n"
                     "export function run(): number { return add(pi, value) + greet() }\n"},
        {"math.zek", "const value = 2\nexport const PI = 3\nexport function add(a: number, b: number): number { "
                     "return a + b + value }\n"},
        {"greet.zek", "export default function greet(): number { return 1 }\n"}},
       "const value = 2;\nconst PI = 3;\nfunction add(a: number, b: number): number {\n    return a + b + value;\n}\n"
       "function greet(): number {\n    return 1;\n}\nconst value__1 = 1;\nfunction run(): number {\n"
       "    return add(PI, value__1) + greet();\n}\nexport { run as run };\n"},
      {"export * chains and cycles of them",
       {{"main.zek", "import { x } from './a'\nexport function f(): number { return x }\n"},
        {"a.zek", "export * from './b'\n"},
        {"b.zek", "export * from './a'\nexport const x = 1\n"}},
       "const x = 1;\nfunction f(): number {\n    return x;\n}\nexport { f as f };\n"},
      {"in a cycle, an item comes after the function it calls from the other module",
       {{"main.zek", "import { f } from './b'\nexport const x = f()\n"},
        {"b.zek", "import { x } from './main'\nexport function f(): number { return 1 }\n"
                  "export function g(): number { return x }\n"}},
       "function f(): number {\n    return 1;\n}\nconst x = f();\nexport { x as x };\n"},
      {"a re-export from a package that cannot be found stays an export of the output",
       {{"main.zek", "export { a as b } from 'missing-package/x'\nexport const c = 1\n"}},
       "export { a as b } from 'missing-package/x';\nconst c = 1;\nexport { c as c };\n"},
      {"import.meta of a module",
       {{"main.zek", "export const u = import.meta.url\n"}},
       "const importMeta = {\n    url: \"@/main.zek\",\n    main: import.meta.main\n};\nconst u = importMeta.url;\n"
       "export { u as u };\n"},
      // A type and a value may share a name: the name is exported once.
      {"an exported interface or type alias beside a value of its name",
       {{"main.zek", "import { Box, T } from './a'\nexport const b: Box = new Box(T)\n"},
        {"a.zek", "export interface Box { v: number }\nexport class Box { constructor(public v: number) {} }\n"
                  "export type T = number\nconst T = 3\nexport { T }\n"}},
       "interface Box {\n    v: number;\n}\nclass Box {\n    constructor(public v: number){}\n}\ntype T = number;\n"
       "const T = 3;\nconst b: Box = new Box(T);\nexport { b as b };\n"},
      // The namespace object's variable and the module's own export `mod` are two bindings.
      {"a namespace read whole, of a module that exports a name `mod`",
       {{"main.zek", "import * as ns from './m'\nexport const v = [ns, ns.mod()]\n"},
        {"m.zek", "export function mod(): number { return 5 }\n"}},
       "function mod(): number {\n    return 5;\n}\nconst mod__1 = {\n    mod: mod\n};\n"
       "const v = [\n    mod__1,\n    mod()\n];\nexport { v as v };\n"},
      {"a namespace read whole, of a module that exports a type",
       {{"main.zek", "import * as ns from './m'\nexport const v = [ns]\n"},
        {"m.zek", "export type T = number\nexport interface I {}\nexport const k: T = 1\n"}},
       "type T = number;\nconst k: T = 1;\nconst mod = {\n    k: k\n};\nconst v = [\n    mod\n];\nexport { v as v };\n"},
      // Nor does it hold a type an `export *` brings, exported by a list or reached through a
      // second star; a value of a type's name is held.
      {"a namespace read whole, of a module whose export star brings types",
       {{"main.zek", "import * as ns from './m'\nexport const v = [ns]\n"},
        {"m.zek", "export * from './n'\n"},
        {"n.zek", "export * from './o'\ntype T = number\ninterface I {}\ntype W = number\nconst W: W = 2\nexport { T, I, W }\n"},
        {"o.zek", "export type U = string\nexport const k = 1\n"}},
       "const k = 1;\ntype W = number;\nconst W: W = 2;\nconst mod = {\n    W,\n    k\n};\nconst v = [\n    mod\n];\n"
       "export { v as v };\n"},
      {"a namespace read whole, of a module that exports an imported type by a list",
       {{"main.zek", "import * as ns from './m'\nexport const v = [ns]\n"},
        {"m.zek", "import { T, I } from './n'\nexport const k: T = 1\nexport { T as U, I }\n"},
        {"n.zek", "export type T = number\nexport interface I {}\n"}},
       "type T = number;\nconst k: T = 1;\nconst mod = {\n    k: k\n};\nconst v = [\n    mod\n];\nexport { v as v };\n"},
      // The namespace is an argument inside the object of `.length`: read whole, it stays; the
      // member read names the export itself.
      {"a namespace read by member and passed whole inside a member's object",
       {{"main.zek", "import * as ns from './m'\nexport const v = [ns.k, Object.keys(ns).length]\n"},
        {"m.zek", "export const k = 1\n"}},
       "const k = 1;\nconst mod = {\n    k: k\n};\nconst v = [\n    k,\n    Object.keys(mod).length\n];\n"
       "export { v as v };\n"},
      // Two namespace imports of one module are one import entry: the member reads of the
      // second name the export too, read live, where the object holds a copy.
      {"member reads of a second namespace import of a module kept whole",
       {{"main.zek", "import * as a from './m'\nimport * as b from './m'\nexport const v = [a.k, b.k, Object.keys(b).length]\n"},
        {"m.zek", "export const k = 1\n"}},
       "const k = 1;\nconst mod = {\n    k: k\n};\nconst v = [\n    k,\n    k,\n    Object.keys(mod).length\n];\n"
       "export { v as v };\n"},
      // As a module's `export *` gives them: the entry's own `run` wins, `x` comes from two
      // bindings and is not exported, `y` is one binding reached twice.
      {"one export per name from the entry's export *",
       {{"main.zek", "export * from './m1'\nexport * from './m2'\nconst e = 2\nexport { e as run }\n"},
        {"m1.zek", "export * from './y'\nexport function run(): number { return 1 }\nexport const x = 1\n"},
        {"m2.zek", "export * from './y'\nexport const x = 2\n"},
        {"y.zek", "export const y = 3\n"}},
       "const y = 3;\nexport { y as y };\nconst e = 2;\nexport { e as run };\n"},
      // An enum declares its name: it keeps it unless another binding holds it.
      {"enums keep their names unless they clash",
       {{"main.zek", "import { E as F } from './e'\nenum E { B }\nexport enum G { C }\nexport const v = [E.B, F.A, G.C]\n"},
        {"e.zek", "export enum E { A }\n"}},
       "enum E {\n    A\n}\nenum E__1 {\n    B\n}\nenum G {\n    C\n}\nconst v = [\n    E__1.B,\n    E.A,\n    G.C\n];\n"
       "export { G as G };\nexport { v as v };\n"},
      // Each re-export of `leaf` carries f: the one the entry imports through is not lost to
      // the other (which one won used to depend on the loading's timing).
      {"a module re-exported by two modules",
       {{"main.zek", "import { f } from './a'\nimport './b'\nexport const v = f()\n"},
        {"a.zek", "export * from './leaf'\n"},
        {"b.zek", "export * from './leaf'\n"},
        {"leaf.zek", "export function f(): string { return 'f' }\n"}},
       "function f(): string {\n    return 'f';\n}\nconst v = f();\nexport { v as v };\n"},
      // The object lists every name the chain brings, whatever the code reads of it; the
      // member reads, in code and in a type, name the exports themselves.
      {"a namespace read whole and by member, of a module whose names come through a chain of export *",
       {{"main.zek", "import * as ns from './m'\nexport const v: ns.T = ns.k\nexport const o = [ns]\n"},
        {"m.zek", "export * from './n'\n"},
        {"n.zek", "export * from './o'\nexport type T = number\nexport const j = 2\n"},
        {"o.zek", "export const k = 1\nexport const q = 3\n"}},
       "const k = 1;\nconst q = 3;\ntype T = number;\nconst j = 2;\nconst mod = {\n    j,\n    k,\n    q\n};\n"
       "const v: T = k;\nconst o = [\n    mod\n];\nexport { v as v };\nexport { o as o };\n"},
      {"a namespace exported by export * as, of a module with a chain of export *, reached through a chain",
       {{"main.zek", "import { ns } from './a'\nexport const v = [ns]\n"},
        {"a.zek", "export * from './b'\n"},
        {"b.zek", "export * as ns from './c'\n"},
        {"c.zek", "export * from './d'\nexport const j = 2\n"},
        {"d.zek", "export * from './e'\n"},
        {"e.zek", "export const k = 1\n"}},
       "const k = 1;\nconst j = 2;\nconst mod = {\n    j: j,\n    k\n};\nconst v = [\n    mod\n];\nexport { v as v };\n"},
      {"a name re-exported by name from the end of a chain of export *",
       {{"main.zek", "import { r } from './a'\nexport const v = r\n"},
        {"a.zek", "export { k as r } from './b'\n"},
        {"b.zek", "export * from './c'\n"},
        {"c.zek", "export * from './d'\nexport const j = 2\n"},
        {"d.zek", "export const k = 1\nexport const q = 3\n"}},
       "const k = 1;\nconst v = k;\nexport { v as v };\n"},
      // Defaults are never brought by `export *`.
      {"the entry's export * of a chain exports every name the chain brings",
       {{"main.zek", "export * from './a'\nexport const m = 0\n"},
        {"a.zek", "export * from './b'\nexport const x = 1\n"},
        {"b.zek", "export * from './c'\nexport function y(): number { return 2 }\n"},
        {"c.zek", "export const z = 3\nexport default 4\n"}},
       "const z = 3;\nexport { z as z };\nfunction y(): number {\n    return 2;\n}\nexport { y as y };\nconst x = 1;\n"
       "export { x as x };\nconst m = 0;\nexport { m as m };\n"},
      {"import.meta of a module the entry imports: its own file, and not the main one",
       {{"main.zek", "import { u } from './lib'\nexport const v = u + import.meta.url\n"},
        {"lib.zek", "export const u = import.meta.url\n"}},
       "const importMeta = {\n    url: \"@/lib.zek\",\n    main: false\n};\nconst u = importMeta.url;\n"
       "const importMeta__1 = {\n    url: \"@/main.zek\",\n    main: import.meta.main\n};\n"
       "const v = u + importMeta__1.url;\nexport { v as v };\n"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    std::string want = c.want;
    for (size_t at; (at = want.find('@')) != std::string::npos;) want.replace(at, 1, g.dir.string());
    EXPECT_EQ(bundle_graph(g, 1).text, want) << c.name;
    for (int round = 0; round < 4; ++round) EXPECT_EQ(bundle_graph(g, 8).text, want) << c.name;
  }
}

// Chains of `export *` contexts: what reaches what, and the constants that carry a name along.
TEST(Bundler, ContextChains) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  HygieneGlobals::Scope scope(*env->hygiene);
  auto fresh = [] { return HygieneContext::empty().apply_mark(HygieneMark::fresh()); };
  const HygieneContext a = fresh(), b = fresh(), t = fresh(), injected = fresh();
  MergeContext ctx;
  ctx.remap(a, b);
  ctx.remap(b, t);
  EXPECT_TRUE(ctx.is_exported_context(a, t));
  EXPECT_FALSE(ctx.is_exported_context(b, a));
  EXPECT_TRUE(ctx.is_exported_context(t, t));
  std::vector<std::pair<ModuleId, ast::ModuleItem>> out;
  absl::flat_hash_set<IdentKey> declared;
  add_alias_chain(injected, out, declared, ctx, 7, Atom("x"), a);
  ASSERT_EQ(out.size(), 2u);
  auto alias = [](const ast::ModuleItem& item) {
    const auto& v = item.as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>();
    return std::pair{v->decls[0].name.as<ast::BindingIdent>().id.span.ctxt, (*v->decls[0].init)->as<ast::Ident>().span.ctxt};
  };
  EXPECT_EQ(out[0].first, 7u);
  EXPECT_EQ(alias(out[0].second), std::pair(t, b));
  EXPECT_EQ(alias(out[1].second), std::pair(b, a));
  add_alias_chain(injected, out, declared, ctx, 7, Atom("x"), a);
  EXPECT_EQ(out.size(), 2u);
  // A context re-exported by two: each gets its constant, in the remap's order.
  {
    const HygieneContext l = fresh(), c = fresh(), d = fresh();
    MergeContext branching;
    branching.remap(l, c);
    branching.remap(l, d);
    branching.remap(c, t);
    EXPECT_TRUE(branching.is_exported_context(l, d));
    EXPECT_TRUE(branching.is_exported_context(l, t));
    std::vector<std::pair<ModuleId, ast::ModuleItem>> made;
    absl::flat_hash_set<IdentKey> known;
    add_alias_chain(injected, made, known, branching, 7, Atom("x"), l);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(alias(made[0].second), std::pair(t, c));
    EXPECT_EQ(alias(made[1].second), std::pair(c, l));
    EXPECT_EQ(alias(made[2].second), std::pair(d, l));
  }
  // A chain that comes back on itself ends.
  ctx.remap(t, a);
  EXPECT_FALSE(ctx.is_exported_context(a, fresh()));
  out.clear();
  declared.clear();
  add_alias_chain(injected, out, declared, ctx, 7, Atom("y"), a);
  EXPECT_EQ(out.size(), 2u);
}

// A chain of a name goes only through the contexts where it is read, or that lead to one where it
// is, and leaves constants only where it is read, each reading the last context on the way that
// has the name: contexts l -> c -> t and l -> d, the chain of x starting in l.
TEST(Bundler, ContextChainsOfReadNames) {
  auto env = loader::platform_env(loader::EnvKind::Plain);
  HygieneGlobals::Scope scope(*env->hygiene);
  auto fresh = [] { return HygieneContext::empty().apply_mark(HygieneMark::fresh()); };
  const HygieneContext l = fresh(), c = fresh(), d = fresh(), t = fresh(), injected = fresh();
  MergeContext ctx;
  ctx.remap(l, c);
  ctx.remap(l, d);
  ctx.remap(c, t);
  using Pair = std::pair<HygieneContext, HygieneContext>;
  struct Row {
    const char* name;
    std::vector<std::pair<const char*, HygieneContext>> reads;
    std::vector<HygieneContext> all_names;
    std::vector<Pair> want;
    // Contexts that have x already (their module exports one of its own).
    std::vector<HygieneContext> declared = {};
  };
  const Row rows[] = {
      {"read nowhere", {}, {}, {}},
      {"read at the end of the chain", {{"x", t}}, {}, {{t, l}}},
      {"read at the end and midway", {{"x", t}, {"x", c}}, {}, {{t, c}, {c, l}}},
      {"read midway", {{"x", c}}, {}, {{c, l}}},
      {"read on the other branch", {{"x", d}}, {}, {{d, l}}},
      {"read where the chain starts", {{"x", l}}, {}, {}},
      {"another name read", {{"y", t}}, {}, {}},
      {"every name read midway", {}, {c}, {{c, l}}},
      {"every name read at the end, and x on the branch", {{"x", d}}, {t}, {{t, l}, {d, l}}},
      {"read at the end, had midway", {{"x", t}}, {}, {{t, c}}, {c}},
      {"every name read at the end, had midway", {}, {t}, {{t, c}}, {c}},
      {"read where it is had", {{"x", c}}, {}, {}, {c}},
  };
  for (const Row& r : rows) {
    ChainReads reads;
    for (const auto& [sym, at] : r.reads) reads.add(ctx, Atom(sym), at);
    for (HygieneContext at : r.all_names) reads.add_all(ctx, at);
    std::vector<std::pair<ModuleId, ast::ModuleItem>> out;
    absl::flat_hash_set<IdentKey> declared;
    for (HygieneContext at : r.declared) declared.insert(IdentKey{Atom("x"), at});
    add_alias_chain(injected, out, declared, ctx, 7, Atom("x"), l, &reads);
    std::vector<Pair> got;
    for (const auto& [id, item] : out) {
      const auto& v = item.as<ast::Stmt>().as<ast::Decl>().as<ast::Box<ast::VarDecl>>();
      got.emplace_back(v->decls[0].name.as<ast::BindingIdent>().id.span.ctxt, (*v->decls[0].init)->as<ast::Ident>().span.ctxt);
    }
    EXPECT_EQ(got, r.want) << r.name;
  }
  // The contexts an export reaches: one walk answers for each.
  EXPECT_EQ(ctx.contexts_exported_by(t), (absl::flat_hash_set<HygieneContext>{t, c, l}));
  EXPECT_EQ(ctx.contexts_exported_by(l), (absl::flat_hash_set<HygieneContext>{l}));
}

TEST(Bundler, ModuleGroups) {
  ModuleGraph chain;
  chain.add_edge(0, 1);
  chain.add_edge(1, 2);
  EXPECT_EQ(module_groups({0, 1, 2}, chain, {}), (std::vector<std::vector<ModuleId>>{{2}, {1}, {0}}));
  // Modules that import each other go together; one outside the cycle goes first.
  ModuleGraph cycle;
  cycle.add_edge(0, 1);
  cycle.add_edge(1, 0);
  cycle.add_edge(1, 2);
  EXPECT_EQ(module_groups({0, 1, 2}, cycle, {{0, 1}, {1, 0}}),
            (std::vector<std::vector<ModuleId>>{{2}, {1, 0}}));
  // A cycle the cycle list does not cover still ends, every module placed once.
  auto uncovered = module_groups({0, 1}, cycle, {});
  std::vector<ModuleId> placed;
  for (const auto& g : uncovered) placed.insert(placed.end(), g.begin(), g.end());
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (std::vector<ModuleId>{0, 1, 2}));
}

// The group of modules in cycles: the members of the cycles that hold the first module, then,
// depth first, those of the cycles that hold each member in turn; placed last to first.
TEST(Bundler, ModuleGroupsOfCycles) {
  struct Row {
    const char* name;
    std::vector<std::vector<ModuleId>> cycles;
    std::vector<ModuleId> want;
  };
  std::vector<ModuleId> ring(5000), ring_placed(5000);
  for (ModuleId i = 0; i < ring.size(); ++i) {
    ring[i] = i;
    ring_placed[ring.size() - 1 - i] = i;
  }
  const Row rows[] = {
      {"one cycle", {{0, 1, 2}}, {2, 1, 0}},
      {"cycles through one module each", {{0, 1}, {1, 2}, {2, 3}}, {3, 2, 1, 0}},
      // 3's cycle (reached through 1) comes before 2's: depth first, not breadth first.
      {"a member's cycles before the next member's", {{0, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 5}}, {4, 5, 3, 2, 1, 0}},
      {"a cycle listed twice, a module twice in one", {{0, 1, 1, 2}, {2, 0, 1}}, {2, 1, 0}},
      // One large cycle is walked once, not once per member.
      {"a ring of 5,000 modules", {ring}, ring_placed},
  };
  for (const Row& r : rows) {
    ModuleGraph g;
    for (const auto& c : r.cycles)
      for (size_t i = 0; i < c.size(); ++i) g.add_edge(c[i], c[(i + 1) % c.size()]);
    EXPECT_EQ(module_groups({0}, g, r.cycles), (std::vector<std::vector<ModuleId>>{r.want})) << r.name;
  }
}

// The plan's walk, written plainly after its rules: each (from, to) pair walked once, and a
// cycle listed whenever the walk comes back to a module on its path.
struct PlainPlan {
  explicit PlainPlan(const std::vector<std::vector<ModuleId>>& d) : deps(d) {}
  const std::vector<std::vector<ModuleId>>& deps;
  std::vector<ModuleId> path{0}, visited, all;
  std::set<std::pair<ModuleId, ModuleId>> walked;
  std::vector<std::vector<ModuleId>> cycles;
  void walk(ModuleId m) {
    auto in = [](const std::vector<ModuleId>& list, ModuleId x) { return std::find(list.begin(), list.end(), x) != list.end(); };
    if (in(visited, m) && in(path, m)) {
      auto last = std::find(path.rbegin(), path.rend(), m);
      cycles.emplace_back(std::prev(last.base()), path.end());
    }
    if (!walked.insert({path.back(), m}).second) return;
    path.push_back(m);
    if (!in(visited, m)) visited.push_back(m);
    if (!in(all, m)) all.push_back(m);
    for (ModuleId d : deps[m]) walk(d);
    path.pop_back();
  }
};

// The plan lists fewer cycles than the plain walk where the ones it leaves out lie inside one
// listed before; the modules, the graph and the module groups are the same.
TEST(Bundler, PlanOfModules) {
  auto check = [](const std::string& name, const std::vector<std::vector<ModuleId>>& deps) -> ChunkPlan {
    PlainPlan plain(deps);
    plain.walk(0);
    ChunkPlan plan = plan_modules(0, [&](ModuleId m) { return deps[m]; });
    EXPECT_EQ(plan.all, plain.all) << name;
    ModuleGraph graph;
    for (ModuleId m : plain.all) {
      graph.add_node(m);
      for (ModuleId d : deps[m]) graph.add_edge(m, d);
    }
    for (ModuleId m : plain.all) {
      std::vector<std::pair<ModuleId, bool>> want, got;
      for (const auto& nb : graph.neighbours(m)) want.emplace_back(nb.id, nb.outgoing);
      for (const auto& nb : plan.graph.neighbours(m)) got.emplace_back(nb.id, nb.outgoing);
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, want) << name << ", module " << m;
    }
    // Its cycles are some of the plain walk's, in the same order.
    auto next = plain.cycles.begin();
    for (const auto& c : plan.cycles) {
      next = std::find(next, plain.cycles.end(), c);
      EXPECT_NE(next, plain.cycles.end()) << name;
      if (next == plain.cycles.end()) break;
      ++next;
    }
    EXPECT_EQ(module_groups(plan.all, plan.graph, plan.cycles), module_groups(plain.all, plan.graph, plain.cycles)) << name;
    return plan;
  };
  // Two modules that import each other: the plain walk lists both orders, the second of which
  // holds the first one's modules.
  EXPECT_EQ(check("a pair", {{1}, {0}}).cycles, (std::vector<std::vector<ModuleId>>{{0, 1}}));
  auto members_of = [](const ChunkPlan& p) {
    size_t members = 0;
    for (const auto& c : p.cycles) members += c.size();
    return members;
  };
  // A barrel (module 1) re-exports modules 2 to n, each of which imports it back.
  const ModuleId n = 120;
  std::vector<std::vector<ModuleId>> barrel(n + 1);
  barrel[0] = {1};
  for (ModuleId m = 2; m <= n; ++m) {
    barrel[1].push_back(m);
    barrel[m] = {1};
  }
  // The plain walk lists about n * n / 2 cycles of up to 2n modules; the plan about n cycles.
  EXPECT_LT(members_of(check("a barrel", barrel)), 2 * n * n);
  // One large cycle: each module imports the next and three others.
  std::mt19937 rng(20261217);
  std::vector<std::vector<ModuleId>> dense(n);
  for (ModuleId m = 0; m < n; ++m) {
    dense[m].push_back((m + 1) % n);
    for (int k = 0; k < 3; ++k) dense[m].push_back(static_cast<ModuleId>(rng() % n));
  }
  // The plain walk lists about 1,600 cycles holding about 117,000 modules in all.
  EXPECT_LT(members_of(check("one large cycle", dense)), 4 * n);
  // Random graphs, self-imports and repeated imports included.
  for (int seed = 0; seed < 3000; ++seed) {
    const auto count = static_cast<ModuleId>(2 + rng() % 10);
    std::vector<std::vector<ModuleId>> deps(count);
    for (auto& d : deps)
      for (uint32_t k = rng() % 5; k > 0; --k) d.push_back(static_cast<ModuleId>(rng() % count));
    check("random graph " + std::to_string(seed), deps);
  }
}

// What makes a wrapped module's namespace function async: await that runs when the module is
// evaluated. Functions, arrows, class members (but the computed keys of methods and
// properties) and object property values are not entered.
TEST(Bundler, TopLevelAwait) {
  const struct {
    const char* src;
    bool found;
  } rows[] = {
      {"const v = await x;", true},
      {"if (c) { await x; }", true},
      {"for await (const a of b) {}", true},
      {"const f = async () => { await x; };", false},
      {"async function g() { await x; }", false},
      {"class A { async m() { await x; } }", false},
      {"class A { [await k()]() {} }", true},
      {"class A { [await k()] = 1; }", true},
      {"const o = { [await k()]: 1 };", true},
      {"const o = { async m() { await x; } };", false},
      {"export const v = await x;", true},
      {"export default await x;", true},
      {"export async function f() { await x; }", false},
  };
  for (const auto& r : rows) {
    HygieneGlobals globals;
    HygieneGlobals::Scope scope(globals);
    ast::Module m = pass_test::parse_module(r.src, {.loose = true});
    EXPECT_EQ(has_top_level_await(m.body), r.found) << r.src;
  }
}

// Records the events of one target.
struct TargetLog final : LogSink {
  explicit TargetLog(std::string_view t) : target(t) {}
  void log(const LogEvent& e) override {
    if (e.target == target) events.emplace_back(e.level, std::string(e.message));
  }
  std::string_view target;
  std::vector<std::pair<LogLevel, std::string>> events;
};

TEST(Bundler, ModuleGroupsFallBackOnACycleThroughAnOutsideModule) {
  const std::pair<LogLevel, std::string> fallback{LogLevel::Info, "Using slow, fallback logic for topological sorting"};
  struct Row {
    const char* name;
    std::vector<std::pair<ModuleId, ModuleId>> edges;
    std::vector<std::vector<ModuleId>> want;
    bool logged;
  };
  const Row rows[] = {
      // The module outside the cycle goes first: no fallback.
      {"an outside import that leads nowhere back", {{0, 1}, {1, 0}, {1, 2}}, {{2}, {1, 0}}, false},
      // The outside module imports the cycle again: it joins the cycle's group.
      {"an outside import that leads back", {{0, 1}, {1, 0}, {1, 2}, {2, 0}}, {{1, 0, 2}}, true},
  };
  for (const Row& r : rows) {
    ModuleGraph g;
    for (auto [from, to] : r.edges) g.add_edge(from, to);
    TargetLog log("zek_bundler::modules::sort::chunk");
    {
      ScopedLogSink sink(&log);
      EXPECT_EQ(module_groups({0, 1, 2}, g, {{0, 1}}), r.want) << r.name;
    }
    const std::vector<std::pair<LogLevel, std::string>> want_events =
        r.logged ? std::vector{fallback} : std::vector<std::pair<LogLevel, std::string>>{};
    EXPECT_EQ(log.events, want_events) << r.name;
  }
}

TEST(Bundler, DependencyNames) {
  Graph g({{"main.zek", "import { b } from './b'\nimport './c'\nexport const a = b\n"},
           {"b.zek", "import { a } from './main'\nexport const b = 1\nexport const c = () => a\n"},
           {"c.zek", "console.log(1)\n"}});
  EXPECT_EQ(bundle_graph(g).deps, (std::vector<std::string>{"b.zek", "main.zek", "c.zek"}));
}

TEST(Bundler, Failures) {
  struct Case {
    std::map<std::string, std::string> files;
    const char* want;
  };
  const Case cases[] = {
      // A source that resolves nowhere is named at its specifier, in an import, a re-export or
      // an `export *`.
      {{{"main.zek", "import { x } from './missing'\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to analyze module\n"
       "    1: failed to resolve ./missing from @/main.zek (at @/main.zek:1:19)\n    2: index not found"},
      {{{"main.zek", "import './m'\n"}, {"m.zek", "export const a = 1\nexport { x } from './missing'\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to analyze module\n"
       "    1: failed to resolve ./missing from @/m.zek (at @/m.zek:2:19)\n"},
      {{{"main.zek", "import './m'\n"}, {"m.zek", "export * from './missing'\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to analyze module\n"
       "    1: failed to resolve ./missing from @/m.zek (at @/m.zek:1:15)\n"},
      {{{"main.zek", "export { x as 'a b' }\nconst x = 1\n"}},
       "load_transformed failed\n\nCaused by:\n    not implemented: module string names unimplemented (at @/main.zek:1:15)"},
      // A global augmentation has no name a module could export.
      {{{"main.zek", "export declare global { }\nconsole.log(1)\n"}},
       "load_transformed failed\n\nCaused by:\n    `export declare global` exports nothing: a global augmentation cannot "
       "be exported (at @/main.zek:1:8)"},
      // Overload signatures that cannot forward to their implementation fail the load at their
      // place.
      {{{"main.zek", "export function f([a]: number[]): void\nexport function f(x: any): void {}\n"}},
       "load_transformed failed\n\nCaused by:\n    0: Bundler.load() failed\n    1: Bundler.loader.load(@/main.zek) failed\n"
       "    2:   x a destructuring parameter of an overloaded function cannot be forwarded; name the parameter\n"
       "         --> @/main.zek:1:19\n"},
      // A stop at a place while a module is analysed is kept with the module: of two, the one
      // the walk meets first is reported, whichever thread stopped first.
      {{{"main.zek", "import './a'\nimport './b'\n"}, {"a.zek", "const x = 1\nexport { x as 'p q' }\n"},
        {"b.zek", "const y = 1\nexport { y as 'r s' }\n"}},
       "load_transformed failed\n\nCaused by:\n    not implemented: module string names unimplemented (at @/a.zek:2:15)"},
      // A dependency that fails to load is named at the specifier of the import that reached
      // it, above its own failure.
      {{{"main.zek", "import './bad'\n"}, {"bad.zek", "let = 1\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to load ./bad from @/main.zek (at @/main.zek:1:8)\n"
       "    1: Bundler.load() failed\n    2: Bundler.loader.load(@/bad.zek) failed\n"
       "    3:   x `let` cannot be used as an identifier in strict mode\n         --> @/bad.zek:1:1\n"},
      {{{"main.zek", "import { b } from './b'\nconsole.log(b)\n"}, {"b.zek", "export { b } from './d.json'\n"},
        {"d.json", "{ \"b\": "}},
       "load_transformed failed\n\nCaused by:\n    0: failed to load ./d.json from @/b.zek (at @/b.zek:1:19)\n"
       "    1: Bundler.load() failed\n    2: Bundler.loader.load(@/d.json) failed\n"
       "    3: failed to load json file at @/d.json\n"},
      // Of several failing modules, the first met depth first from the entry is reported,
      // however the parallel loads finish: deep.zek (through a.zek) before b.zek.
      {{{"main.zek", "import './a'\nimport './b'\n"},
        {"a.zek", "import './deep'\n"},
        {"deep.zek", "let = 1\n"},
        {"b.zek", "let = 2\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to load ./deep from @/a.zek (at @/a.zek:1:8)\n"
       "    1: Bundler.load() failed\n    2: Bundler.loader.load(@/deep.zek) failed\n"},
      // A module both branches reach fails once, under the first; a module imported twice is
      // named at the first import of it that the walk meets (the entry's, met first).
      {{{"main.zek", "import './a'\nimport './b'\n"},
        {"a.zek", "import './shared'\n"},
        {"b.zek", "import './shared'\nimport { x } from './gone'\n"},
        {"shared.zek", "import { y } from './missing'\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to analyze module\n"
       "    1: failed to resolve ./missing from @/shared.zek (at @/shared.zek:1:19)\n"},
      {{{"main.zek", "import './a'\nimport './b'\nimport './bad'\n"},
        {"a.zek", "import './b'\n"},
        {"b.zek", "import './bad'\n"},
        {"bad.zek", "let = 1\n"}},
       "load_transformed failed\n\nCaused by:\n    0: failed to load ./bad from @/main.zek (at @/main.zek:3:8)\n"},
      // An import of a name its module does not export would read a name nothing declares.
      {{{"main.zek", "import { nope } from './m1'\nconsole.log(nope)\n"}, {"m1.zek", "export const a = 1\n"}},
       "failed to resolve the import of `nope` from ./m1 in @/main.zek\n\nCaused by:\n    @/m1.zek does not export `nope`"},
      {{{"main.zek", "import d from './m1'\nconsole.log(d)\n"}, {"m1.zek", "export const a = 1\n"}},
       "failed to resolve the import of `default` from ./m1 in @/main.zek\n\nCaused by:\n    @/m1.zek has no default export"},
      {{{"main.zek", "import { default as d } from './m1'\nconsole.log(d)\n"}, {"m1.zek", "export * from './m2'\n"},
        {"m2.zek", "export default 1\n"}},
       "failed to resolve the import of `default` from ./m1 in @/main.zek\n\nCaused by:\n    @/m1.zek has no default export"},
      // The module named is the one where the search ends: here the one re-exported.
      {{{"main.zek", "import { x } from './m1'\nconsole.log(x)\n"}, {"m1.zek", "export { y as x } from './m2'\n"},
        {"m2.zek", "export const x = 1\n"}},
       "failed to resolve the import of `x` from ./m1 in @/main.zek\n\nCaused by:\n    @/m2.zek does not export `y`"},
      {{{"main.zek", "import { x } from './m1'\nconsole.log(x)\n"}, {"m1.zek", "export * from './m2'\nexport * from './m3'\n"},
        {"m2.zek", "export const y = 1\n"}, {"m3.zek", "export * from './m1'\n"}},
       "failed to resolve the import of `x` from ./m1 in @/main.zek\n\nCaused by:\n    @/m1.zek does not export `x`"},
      // A type-only import names an export too.
      {{{"main.zek", "import type { T } from './m1'\nexport const v: T = 1\n"}, {"m1.zek", "export type U = number\n"}},
       "failed to resolve the import of `T` from ./m1 in @/main.zek\n\nCaused by:\n    @/m1.zek does not export `T`"},
      // A re-export of a name its module lacks fails though nothing imports it.
      {{{"main.zek", "import './m1'\n"}, {"m1.zek", "export { nope } from './m2'\nconsole.log(1)\n"},
        {"m2.zek", "export const a = 1\n"}},
       "failed to resolve the re-export of `nope` from ./m2 in @/m1.zek\n\nCaused by:\n    @/m2.zek does not export `nope`"},
      // Re-exports that lead around a ring of modules reach no declaration, by name or by an
      // export list of an import.
      {{{"main.zek", "import { x } from './m1'\nconsole.log(x)\n"}, {"m1.zek", "export { x } from './m2'\n"},
        {"m2.zek", "export { x } from './m1'\n"}},
       "failed to resolve the import of `x` from ./m1 in @/main.zek\n\nCaused by:\n"
       "    the re-exports of `x` lead around a cycle of modules, none of which declares it"},
      {{{"main.zek", "import { x } from './m1'\nconsole.log(x)\n"}, {"m1.zek", "import { y } from './m2'\nexport { y as x }\n"},
        {"m2.zek", "export { x as y } from './m3'\n"}, {"m3.zek", "import { x } from './m1'\nexport { x }\n"}},
       "failed to resolve the import of `x` from ./m1 in @/main.zek\n\nCaused by:\n"
       "    the re-exports of `x` lead around a cycle of modules, none of which declares it"},
      // Two `export *` that bring different bindings of a name: neither is the one imported.
      {{{"main.zek", "import { x } from './m1'\nconsole.log(x)\n"}, {"m1.zek", "export * from './m2'\nexport * from './m3'\n"},
        {"m2.zek", "export const x = 1\n"}, {"m3.zek", "export const x = 2\n"}},
       "failed to resolve the import of `x` from ./m1 in @/main.zek\n\nCaused by:\n"
       "    @/m1.zek exports `x` through two `export *` declarations, from different bindings"},
      // The cause names the module and the name where the search ended.
      {{{"main.zek", "import { y } from './m1'\nconsole.log(y)\n"}, {"m1.zek", "export { x as y } from './m2'\n"},
        {"m2.zek", "export * from './m3'\nexport * from './m4'\n"}, {"m3.zek", "export const x = 1\n"},
        {"m4.zek", "export const x = 2\n"}},
       "failed to resolve the import of `y` from ./m1 in @/main.zek\n\nCaused by:\n"
       "    @/m2.zek exports `x` through two `export *` declarations, from different bindings"},
      // A module that exports one name twice is no module: the name would stand for two things,
      // or for one thing twice. Every form of export counts, the entry's as a dependency's.
      {{{"main.zek", "import './m1'\n"}, {"m1.zek", "export * as a from './m2'\nexport * as a from './m3'\n"},
        {"m2.zek", "export const x = 1\n"}, {"m3.zek", "export const x = 2\n"}},
       "failed to resolve the export of `a` in @/m1.zek\n\nCaused by:\n    @/m1.zek exports `a` twice"},
      {{{"main.zek", "const x = 1\nconst y = 2\nexport { x as a }\nexport { y as a }\n"}},
       "failed to resolve the export of `a` in @/main.zek\n\nCaused by:\n    @/main.zek exports `a` twice"},
      {{{"main.zek", "import './m1'\n"}, {"m1.zek", "export const a = 1\nconst b = 2\nexport { b as a }\n"}},
       "failed to resolve the export of `a` in @/m1.zek\n\nCaused by:\n    @/m1.zek exports `a` twice"},
      {{{"main.zek", "export { a } from './m1'\nexport const a = 1\n"}, {"m1.zek", "export const a = 2\n"}},
       "failed to resolve the export of `a` in @/main.zek\n\nCaused by:\n    @/main.zek exports `a` twice"},
      {{{"main.zek", "export * as a from './m1'\nexport { b as a } from './m1'\n"}, {"m1.zek", "export const b = 2\n"}},
       "failed to resolve the export of `a` in @/main.zek\n\nCaused by:\n    @/main.zek exports `a` twice"},
      {{{"main.zek", "export const a = 1\nexport { a }\n"}},
       "failed to resolve the export of `a` in @/main.zek\n\nCaused by:\n    @/main.zek exports `a` twice"},
      {{{"main.zek", "export { a } from './m1'\nexport { a } from './m1'\n"}, {"m1.zek", "export const a = 2\n"}},
       "failed to resolve the export of `a` in @/main.zek\n\nCaused by:\n    @/main.zek exports `a` twice"},
      {{{"main.zek", "import d from './m1'\nconsole.log(d)\n"}, {"m1.zek", "const x = 2\nexport default 1\nexport { x as default }\n"}},
       "failed to resolve the export of `default` in @/m1.zek\n\nCaused by:\n    @/m1.zek has two default exports"},
      {{{"main.zek", "export default function f(): number { return 1 }\nexport default 2\n"}},
       "failed to resolve the export of `default` in @/main.zek\n\nCaused by:\n    @/main.zek has two default exports"},
      {{{"main.zek", "export default 1\nexport { a as default } from './m1'\n"}, {"m1.zek", "export const a = 2\n"}},
       "failed to resolve the export of `default` in @/main.zek\n\nCaused by:\n    @/main.zek has two default exports"},
      {{{"main.zek", "export default interface A { x: number }\nexport default 1\n"}},
       "failed to resolve the export of `default` in @/main.zek\n\nCaused by:\n    @/main.zek has two default exports"},
      {{{"main.zek", "export { f as default }\nexport default function f(): number { return 1 }\n"}},
       "failed to resolve the export of `default` in @/main.zek\n\nCaused by:\n    @/main.zek has two default exports"},
      // A type the module declares shares its exported name only with a value of its binding:
      // importers would read the name as the type and as a value of another binding, and the
      // merge carries a name by one.
      {{{"main.zek", "import { a } from './m1'\nconst x: a = {}\nconsole.log(a, x)\n"},
        {"m1.zek", "export interface a {}\nexport { a } from './m2'\n"}, {"m2.zek", "export const a = 1\n"}},
       "failed to resolve the export of `a` in @/m1.zek\n\nCaused by:\n"
       "    @/m1.zek exports `a` both as a type it declares and as another binding"},
      {{{"main.zek", "import { a } from './m1'\nconst x: a = {}\nconsole.log(a.b, x)\n"},
        {"m1.zek", "export interface a {}\nexport * as a from './m2'\n"}, {"m2.zek", "export const b = 1\n"}},
       "failed to resolve the export of `a` in @/m1.zek\n\nCaused by:\n"
       "    @/m1.zek exports `a` both as a type it declares and as another binding"},
      {{{"main.zek", "import { X } from './m1'\nconst x: X = 2\nconsole.log(X, x)\n"},
        {"m1.zek", "export type X = number\nconst y = 1\nexport { y as X }\n"}},
       "failed to resolve the export of `X` in @/m1.zek\n\nCaused by:\n"
       "    @/m1.zek exports `X` both as a type it declares and as another binding"},
      {{{"main.zek", "import { a } from './m1'\nconsole.log(a)\n"},
        {"m1.zek", "export { a } from './m2'\nexport type a = number\n"}, {"m2.zek", "export const a = 1\n"}},
       "failed to resolve the export of `a` in @/m1.zek\n\nCaused by:\n"
       "    @/m1.zek exports `a` both as a type it declares and as another binding"},
      // Of modules that each export wrongly, the first in the modules' order is refused, whichever
      // of the two faults it has.
      {{{"main.zek", "import './m1'\nimport './m2'\n"}, {"m1.zek", "export type X = number\nconst y = 1\nexport { y as X }\n"},
        {"m2.zek", "export const a = 1\nexport { a }\n"}},
       "failed to resolve the export of `X` in @/m1.zek\n\nCaused by:\n"
       "    @/m1.zek exports `X` both as a type it declares and as another binding"},
      {{{"main.zek", "import './m1'\nimport './m2'\n"}, {"m1.zek", "export const b = 1\n"},
        {"m2.zek", "export const a = 1\nexport { a }\n"}},
       "failed to resolve the export of `a` in @/m2.zek\n\nCaused by:\n    @/m2.zek exports `a` twice"},
      // Of several such modules the first in the bundle's order is named, before any import
      // that fails to resolve.
      {{{"main.zek", "import { nope } from './m1'\nimport './m2'\nconsole.log(nope)\n"},
        {"m1.zek", "export const a = 1\nexport { a as b }\nexport const b = 2\n"},
        {"m2.zek", "export const c = 1\nexport { c as d }\nexport const d = 2\n"}},
       "failed to resolve the export of `b` in @/m1.zek\n\nCaused by:\n    @/m1.zek exports `b` twice"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    for (int threads : {1, 8}) {
      const std::string got = bundle_graph(g, threads).text;
      EXPECT_TRUE(got.starts_with(c.want)) << got;
    }
  }
}

// Imports that name a binding bundle as before, whatever way their module exports it; so do
// those whose names cannot be known: from a module outside the bundle or a CommonJS module.
TEST(Bundler, ImportsThatResolve) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    bool require = false;
  };
  const Case cases[] = {
      {"type-only imports of a type alias, an interface and an enum",
       {{"main.zek", "import type { T } from './m1'\nimport { type I, E } from './m1'\nexport const v: T = 1\n"
                     "export const w: I = { p: E.A }\n"},
        {"m1.zek", "export type T = number\nexport interface I { p: E }\nexport enum E { A, B }\n"}}},
      {"names export * brings, through two levels and from two modules",
       {{"main.zek", "import { a, b, c } from './m1'\nconsole.log(a, b, c)\n"},
        {"m1.zek", "export * from './m2'\nexport * from './m3'\n"},
        {"m2.zek", "export * from './m4'\nexport const b = 2\n"},
        {"m3.zek", "export * from './m4'\nexport const c = 3\n"},
        {"m4.zek", "export const a = 1\n"}}},
      {"renamed exports, re-exports and an exported import",
       {{"main.zek", "import { y, z, q } from './m1'\nconsole.log(y, z, q)\n"},
        {"m1.zek", "import { w } from './m2'\nconst x = 1\nexport { x as y }\nexport { w as z } from './m2'\n"
                   "export { w as q }\n"},
        {"m2.zek", "export const w = 2\n"}}},
      {"default imports of a default export, of a name exported as default and re-exported",
       {{"main.zek", "import d, { default as e } from './m1'\nimport f from './m2'\nimport { g } from './m3'\n"
                     "console.log(d(1), e(2), f, g)\n"},
        {"m1.zek", "export default function (a: number): number { return a }\n"},
        {"m2.zek", "const k = 3\nexport { k as default }\n"},
        {"m3.zek", "export { default as g } from './m2'\n"}}},
      {"a namespace import read by a member it lacks, by parts and whole",
       {{"main.zek", "import * as ns from './m1'\nimport * as whole from './m1'\nconsole.log(ns.a, ns.missing, whole)\n"},
        {"m1.zek", "export const a = 1\n"}}},
      {"namespaces exported by export * as and by an export list",
       {{"main.zek", "import { ns, ms } from './m1'\nconsole.log(ns.a, ms.a)\n"},
        {"m1.zek", "import * as ms from './m2'\nexport * as ns from './m2'\nexport { ms }\n"},
        {"m2.zek", "export const a = 1\n"}}},
      {"names from packages and platform modules, re-exported or brought by export *",
       {{"main.zek", "import { useState } from 'react'\nimport { x, y, z } from './m1'\nconsole.log(useState, x, y, z)\n"},
        {"m1.zek", "export { x } from 'some-pkg'\nexport * from 'other-pkg'\n"}}},
      {"modules that import each other",
       {{"main.zek", "import { f } from './m1'\nexport function g(a: number): number { return a <= 0 ? 0 : f(a - 1) }\n"},
        {"m1.zek", "import { g } from './main'\nexport function f(a: number): number { return a <= 0 ? 1 : g(a - 1) }\n"}}},
      {"a JSON module's default export", {{"main.zek", "import data from './d.json'\nconsole.log(data)\n"}, {"d.json", "{\"a\": 1}"}}},
      {"a name of a CommonJS module",
       {{"main.zek", "import { a } from './m1'\nconsole.log(a)\n"}, {"m1.zek", "module.exports = { a: 1 }\n"}},
       true},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    const std::string text = bundle_graph(g, 1, ast::TargetLanguage::Kotlin, c.require).text;
    EXPECT_FALSE(text.starts_with("failed to resolve")) << c.name << "\n" << text;
  }
}

// Names modules export from modules outside the bundle (packages the resolver stands in for, named
// with or without a "/"): what the bundle reads of them it imports from there, in a dependency
// as in the entry, through named re-exports, `export *`, `export * as` and member reads; a
// namespace kept whole lists the names its module re-exports so. Only the entry's own
// re-exports stay as such.
TEST(Bundler, NamesFromOutsideTheBundle) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* want;
  };
  const Case cases[] = {
      {"a named re-export in a dependency, renamed and as default",
       {{"main.zek", "import { ref, r2, d } from './re'\nconsole.log(ref, r2, d)\n"},
        {"re.zek", "export { ref, other as r2, default as d } from 'extlib'\n"}},
       "import { ref } from \"extlib\";\nimport { other } from \"extlib\";\nimport d from \"extlib\";\nconsole.log(ref, other, d);\n"},
      {"export * along a chain, beside a name of the bundle's own",
       {{"main.zek", "import { ref, own } from './top'\nimport * as b from './barrel'\nconsole.log(ref, own, b.x)\n"},
        {"top.zek", "export * from './barrel'\n"},
        {"barrel.zek", "export * from 'extlib'\nexport const own = 1\n"}},
       "import { ref } from \"extlib\";\nimport { x } from \"extlib\";\nconsole.log(ref, 1, x);\n"},
      {"export * as of a package, and a namespace kept whole",
       {{"main.zek", "import { ns } from './re'\nimport * as whole from './re'\nconsole.log(ns.a, whole)\n"},
        {"re.zek", "export * as ns from 'm2'\nexport { b } from '@scope/m3'\nexport const c = 3\n"}},
       "import * as ns from \"m2\";\nimport { b } from \"@scope/m3\";\nconst mod = Object.freeze(function() {\n    return {\n"
       "        __proto__: null,\n        get b () {\n            return b;\n        },\n        get c () {\n            return 3;\n"
       "        },\n        get ns () {\n            return ns;\n        },\n        [Symbol.toStringTag]: \"Module\"\n    };\n"
       "}());\nconsole.log(ns.a, mod);\n"},
      {"one package's name brought along two paths is one name",
       {{"main.zek", "import { ref } from './top'\nconsole.log(ref)\n"},
        {"top.zek", "export * from './a'\nexport * from './b'\n"},
        {"a.zek", "export * from 'extlib'\n"},
        {"b.zek", "export * from 'extlib'\n"}},
       "import { ref } from \"extlib\";\nconsole.log(ref);\n"},
      {"the entry's own re-exports",
       {{"main.zek", "export { ref } from 'extlib'\nexport * from 'm2'\nexport * as ns from 'm3'\n"}},
       "export { ref as ref } from \'extlib\';\nexport * from \'m2\';\nexport * as ns from \'m3\';\n"},
      {"a re-export nothing reads",
       {{"main.zek", "import { own } from './re'\nconsole.log(own)\n"},
        {"re.zek", "export { ref } from 'extlib'\nexport * from 'm2'\nexport const own = 1\n"}},
       "console.log(1);\n"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::ArkTS).text, c.want) << c.name;
  }
}

// Names a module exports more than once without exporting them twice: a type and a value that
// share a name, declarations that merge, one name two `export *` bring, one an `export *` brings
// beside the module's own.
TEST(Bundler, ExportsThatShareAName) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
  };
  const Case cases[] = {
      {"an interface, a type alias and a class beside a value or an interface of their name",
       {{"main.zek", "import { A, B, C } from './m1'\nexport const v: A = 1\nexport const w: B = 2\nexport const c: C = new C()\n"
                     "console.log(A, B, c)\n"},
        {"m1.zek", "export interface A { x: number }\nexport const A = 1\nexport type B = number\nexport const B = 2\n"
                   "export class C { x: number = 1 }\nexport interface C { y?: number }\n"}}},
      {"a type beside a value of its binding exported by a list",
       {{"main.zek", "import { A } from './m1'\nexport const v: A = { x: A }\n"},
        {"m1.zek", "export interface A { x: number }\nconst A = 1\nexport { A }\n"}}},
      {"the signatures of an overloaded function",
       {{"main.zek", "import { f } from './m1'\nconsole.log(f(1), f('a'))\n"},
        {"m1.zek", "export function f(a: number): number\nexport function f(a: string): string\n"
                   "export function f(a: any): any { return a }\n"}}},
      {"one name from two `export *`, and one beside the module's own",
       {{"main.zek", "import * as ns from './m1'\nimport { b } from './m1'\nconsole.log(ns, b)\n"},
        {"m1.zek", "export * from './m2'\nexport * from './m3'\nexport const b = 3\n"},
        {"m2.zek", "export const a = 1\nexport const b = 1\n"}, {"m3.zek", "export const a = 2\n"}}},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    const std::string text = bundle_graph(g, 1).text;
    EXPECT_FALSE(text.starts_with("failed to resolve")) << c.name << "\n" << text;
    EXPECT_EQ(text.find("internal error"), std::string::npos) << c.name << "\n" << text;
  }
}

// Declarations that merge into one binding export it once: the parts of an enum or of an
// interface, a default interface beside the default function of its name. The bundle prints
// the parts as the module's own compile does, each read naming the one binding.
TEST(Bundler, MergedDeclarationsExportedOnce) {
  struct Case {
    const char* name;
    const char* module;
    const char* main;
    const char* want;
  };
  const Case cases[] = {
      {"an enum in two parts", "export enum E { a = 1 }\nexport enum E { b = 2 }\n",
       "import { E } from './m1'\nconst x: E = E.a\nconsole.log(E.b, x)\n",
       "enum E {\n    a = 1\n}\nenum E {\n    b = 2\n}\nconst x: E = E.a;\nconsole.log(E.b, x);\n"},
      {"an interface in two parts", "export interface I { n: number }\nexport interface I { m: number }\n",
       "import { I } from './m1'\nconst x: I = { n: 1, m: 2 }\nconsole.log(x)\n",
       "interface I {\n    n: number;\n}\ninterface I {\n    m: number;\n}\nconst x: I = {\n    n: 1,\n    m: 2\n};\n"
       "console.log(x);\n"},
      {"a default interface beside the default function of its name",
       "export default interface A { n: number }\nexport default function A(): number { return 1 }\n",
       "import B from './m1'\nconst x: B = { n: B() }\nconsole.log(x)\n",
       "interface A {\n    n: number;\n}\nfunction A(): number {\n    return 1;\n}\nconst x: A = {\n    n: A()\n};\n"
       "console.log(x);\n"},
      {"the default function first", "export default function A(): number { return 1 }\nexport default interface A { n: number }\n",
       "import B from './m1'\nconst x: B = { n: B() }\nconsole.log(x)\n",
       "function A(): number {\n    return 1;\n}\ninterface A {\n    n: number;\n}\nconst x: A = {\n    n: A()\n};\n"
       "console.log(x);\n"},
  };
  for (const Case& c : cases) {
    Graph g({{"main.zek", c.main}, {"m1.zek", c.module}});
    for (int threads : {1, 8}) EXPECT_EQ(bundle_graph(g, threads, ast::TargetLanguage::ArkTS).text, c.want) << c.name;
  }
}

// A chain of imports far longer than a thread's stack could hold as nested loads bundles, each
// module once, in order.
TEST(Bundler, LongImportChain) {
  constexpr int kLinks = 3000;
  std::map<std::string, std::string> files{{"main.zek", "import { v0 } from './m0'\nconsole.log(v0)\n"}};
  for (int k = 0; k < kLinks; ++k) {
    const std::string next = "m" + std::to_string(k + 1);
    files["m" + std::to_string(k) + ".zek"] =
        k + 1 < kLinks ? "import { v" + std::to_string(k + 1) + " } from './" + next + "'\nexport const v" +
                             std::to_string(k) + " = v" + std::to_string(k + 1) + " + 1\n"
                       : "export const v" + std::to_string(k) + " = 0\n";
  }
  Graph g(files);
  const std::string text = bundle_graph(g, 4).text;
  EXPECT_TRUE(text.starts_with("const v2999 = 0;\nconst v2998 = v2999 + 1;\n")) << text.substr(0, 200);
  EXPECT_TRUE(text.ends_with("const v0 = v1 + 1;\nconsole.log(v0);\n")) << text.substr(text.size() - 200);
}

// What finalization does by target: Kotlin renames keyword bindings (an import with its uses)
// and lowers template literals; ArkTS propagates constants and keeps templates; Swift keeps both.
TEST(Bundler, FinalizeByTarget) {
  Graph g({{"main.zek", "import { is } from './k'\nconst t = 1\nexport const s = `${is}-${t}`\n"},
           {"k.zek", "export const is = 2\n"}});
  EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::Kotlin).text,
            "const kIs = 2;\nconst t = 1;\nconst s = \"\" + kIs + \"-\" + t;\nexport { s as s };\n");
  EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::ArkTS).text, "const s = `${2}-${1}`;\nexport { s as s };\n");
  EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::Swift).text,
            "const is = 2;\nconst t = 1;\nconst s = `${is}-${t}`;\nexport { s as s };\n");
  // A constant of the source that copies an imported binding is no alias of it: the binding
  // may change afterwards.
  Graph copy({{"main.zek", "import { n, bump } from './m'\nconst snap = n\nbump()\nexport const v = [snap, n]\n"},
              {"m.zek", "export let n = 1\nexport function bump(): void { n = n + 1 }\n"}});
  EXPECT_EQ(bundle_graph(copy, 1, ast::TargetLanguage::ArkTS).text,
            "let n = 1;\nfunction bump(): void {\n    n = n + 1;\n}\nconst snap = n;\nbump();\nconst v = [\n    snap,\n"
            "    n\n];\nexport { v as v };\n");
}

// The lowerings of object rest and spread, array spread and patterns rewrite the construct in
// whichever item of the merged module it stands, the pool's stretches cut anywhere, and a pattern
// the rest lowering leaves is lowered in turn.
TEST(Bundler, LoweringsFindTheirConstructInAnyItem) {
  struct Case {
    const char* name;
    const char* construct;  // the last declaration of the dependency
    ast::TargetLanguage target;
    const char* want;       // the bundle's text from that declaration on
  };
  const Case cases[] = {
      {"object rest", "export function tail(o: any): any {\n  const { k, ...others } = o\n  return others\n}\n",
       ast::TargetLanguage::Kotlin,
       "function tail(o: any): any {\n    const k = o.k, others = _object_without_properties_loose(o, [\n"
       "        \"k\"\n    ]);\n    return others;\n}\nconsole.log(tail);\nexport { tail as tail };\n"},
      {"object spread", "export function tail(o: any): any {\n  return { ...o, k: 1 }\n}\n",
       ast::TargetLanguage::ArkTS,
       "function tail(o: any): any {\n    return ZEKJSONObject.assign({}, o, {\n        k: 1\n    });\n}\n"
       "console.log(tail);\nexport { tail as tail };\n"},
      {"array spread", "export function tail(xs: Array<number>): Array<number> {\n  return [0, ...xs]\n}\n",
       ast::TargetLanguage::ArkTS,
       "function tail(xs: Array<number>): Array<number> {\n    return [\n        0\n    ].concat(xs);\n}\n"
       "console.log(tail);\nexport { tail as tail };\n"},
      {"array pattern", "export function tail(xs: Array<number>): number {\n  const [a, b] = xs\n  return a + b\n}\n",
       ast::TargetLanguage::ArkTS,
       "function tail(xs: Array<number>): number {\n    const a = xs[0], b = xs[1];\n    return a + b;\n}\n"
       "console.log(tail);\nexport { tail as tail };\n"},
  };
  for (const Case& c : cases) {
    // Many plain items before the construct, so that it falls in a late stretch.
    std::string main;
    for (int k = 0; k < 40; ++k) main += "console.log(" + std::to_string(k) + ")\n";
    Graph g({{"main.zek", main + c.construct + "console.log(tail)\n"}});
    for (int threads : {1, 4}) {
      const std::string text = bundle_graph(g, threads, c.target).text;
      const size_t at = text.find("function tail");
      EXPECT_EQ(at == std::string::npos ? text : text.substr(at), c.want) << c.name << ", threads " << threads;
    }
  }
}

// A framework class the bundle declares keeps its name beside the free references of that
// name; an import kept external that is named like a keyword is renamed with its uses.
TEST(Bundler, FinalizeNames) {
  Graph g({{"main.zek", "import { b } from './b'\nimport { is } from 'missing-package/x'\nclass GenApp {}\n"
                        "export const a = new GenApp()\nexport const c = b + is\n"},
           {"b.zek", "export const b = GenApp\n"}});
  EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::Kotlin).text,
            "const b = GenApp;\nimport { is as kIs } from 'missing-package/x';\nclass GenApp {\n}\n"
            "const a = new GenApp();\nconst c = b + kIs;\nexport { a as a };\nexport { c as c };\n");
}

// Modules run in the order the declarations that name them come, an `export ... from` as an
// import does.
TEST(Bundler, ModulesRunInTheOrderTheyAreNamed) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* want;
  };
  const std::map<std::string, std::string> leaves{{"a.zek", "console.log('a')\nexport const x = 1\n"},
                                                  {"b.zek", "console.log('b')\nexport const y = 2\n"}};
  auto with_leaves = [&](std::map<std::string, std::string> files) {
    files.insert(leaves.begin(), leaves.end());
    return files;
  };
  const Case cases[] = {
      {"an export * before an import",
       with_leaves({{"main.zek", "export * from './a'\nimport { y } from './b'\nconsole.log(y)\n"}}),
       "console.log('a');\nconst x = 1;\nexport { x as x };\nconsole.log('b');\nconsole.log(2);\n"},
      {"a named re-export before an import, in a dependency",
       with_leaves({{"main.zek", "import './m'\n"},
                    {"m.zek", "export { x } from './a'\nimport { y } from './b'\nconsole.log(y)\n"}}),
       "console.log('a');\nconsole.log('b');\nconsole.log(2);\n"},
      {"an import before an export *",
       with_leaves({{"main.zek", "import { y } from './b'\nexport * from './a'\nconsole.log(y)\n"}}),
       "console.log('b');\nconsole.log('a');\nconst x = 1;\nexport { x as x };\nconsole.log(2);\n"},
      // A declaration of types only is erased: the module runs where a value import names it.
      {"an import of types only runs nothing",
       with_leaves({{"main.zek", "import type { T } from './a'\nexport type { U } from './a'\nimport { y } from './b'\n"
                                 "import { x } from './a'\nconsole.log(x + y)\n"},
                    {"a.zek", "console.log('a')\nexport type T = number\nexport type U = string\nexport const x = 1\n"}}),
       "console.log('b');\nconsole.log('a');\ntype U = string;\nexport { U as U };\nconsole.log(1 + 2);\n"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::ArkTS).text, c.want) << c.name;
  }
}

// `export default` of a value takes it where the module stands then: a call runs before the
// statements after it, and a variable changed afterwards is read as it was.
TEST(Bundler, DefaultValueTakenInPlace) {
  struct Case {
    const char* name;
    const char* module;
    const char* want;
  };
  const Case cases[] = {
      {"a call",
       "import './a'\nfunction make(): number { console.log('make')\n return 5 }\nexport default make()\nconsole.log('after')\n",
       "console.log('a');\nfunction make(): number {\n    console.log('make');\n    return 5;\n}\nconst _default = make();\n"
       "console.log('after');\nconsole.log(_default);\n"},
      {"a variable changed afterwards", "import './a'\nlet n: number = 0\nexport default n + '!'\nn = n + 1\n",
       "console.log('a');\nlet n: number = 0;\nconst _default = n + '!';\nn = n + 1;\nconsole.log(_default);\n"},
      // What reads and runs nothing is still placed where it is read.
      {"a literal", "import './a'\nexport default 5\nconsole.log('after')\n", "console.log('a');\nconsole.log('after');\nconsole.log(5);\n"},
  };
  for (const Case& c : cases) {
    Graph g({{"main.zek", "import d from './m'\nconsole.log(d)\n"}, {"m.zek", c.module}, {"a.zek", "console.log('a')\n"}});
    EXPECT_EQ(bundle_graph(g, 1, ast::TargetLanguage::ArkTS).text, c.want) << c.name;
  }
}

// The entry's exports, each listed once: also when a module reads the entry whole and an
// `export *` of another module leads back to it.
TEST(Bundler, EntryExportsListedOnce) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> files;
    const char* want;
  };
  const Case cases[] = {
      {"an export * of the entry beside a namespace import of it",
       {{"main.zek", "import './m1'\nexport function f(): number { return 1 }\nexport const c = 2\n"},
        {"m1.zek", "import * as ns from './main'\nexport { default as r } from './m2'\n"},
        {"m2.zek", "export * from './main'\nexport default 1\n"}},
       "function f(): number {\n    return 1;\n}\nconst c = 2;\nexport { f as f };\nexport { c as c };\nObject.freeze(function() {\n"
       "    return {\n        __proto__: null,\n        get c () {\n            return 2;\n        },\n        get f () {\n"
       "            return f;\n        },\n        [Symbol.toStringTag]: \"Module\"\n    };\n}());\n"},
      {"a namespace of the entry read whole, with an export * of it",
       {{"main.zek", "import { g } from './m1'\nexport const c = 2\nconsole.log(g())\n"},
        {"m1.zek", "import * as ns from './main'\nexport * from './main'\nexport function g(): any { return ns }\n"}},
       "const c = 2;\nconst mod = Object.freeze(function() {\n    return {\n        __proto__: null,\n        get c () {\n"
       "            return 2;\n        },\n        [Symbol.toStringTag]: \"Module\"\n    };\n}());\nfunction g(): any {\n    return mod;\n}\n"
       "console.log(g());\nexport { c as c };\n"},
  };
  for (const Case& c : cases) {
    Graph g(c.files);
    const std::string text = bundle_graph(g, 1, ast::TargetLanguage::ArkTS).text;
    EXPECT_EQ(text, c.want) << c.name;
  }
}

// A namespace read in types as in code (ns.Box) gives way to the named import like the code
// reads do, so no type is left naming the namespace.
// A namespace's member reads name the exports themselves wherever the module's items read
// them: before the import, in a function, a default export, a class's heritage and a type,
// with the namespace kept whole by another item or not; items that read members of other
// names stay as they are.
TEST(Bundler, NamespaceMemberReadsInEveryItem) {
  struct Case {
    const char* name;
    const char* main;
    const char* want;
  };
  const Case cases[] = {
      {"read before the import", "export const v = ns.k\nimport * as ns from './m'\n",
       "const k = 1;\nconst v = k;\nexport { v as v };\n"},
      {"in a function, a default export and a class's heritage",
       "import * as ns from './m'\nexport function f(): number { return ns.k + 1 }\n"
       "export class C implements ns.I { n: number = 1 }\nexport default ns.k * 2\n",
       "const k = 1;\ninterface I {\n    n: number;\n}\nfunction f(): number {\n    return k + 1;\n}\n"
       "class C implements I {\n    n: number = 1;\n}\nconst _default = k * 2;\nexport { f as f };\nexport { C as C };\n"
       "export { _default as default };\n"},
      {"in types", "import * as ns from './m'\nexport let t: ns.T = 1\nexport function g(a: ns.T): ns.T { return a }\n",
       "type T = number;\nlet t: T = 1;\nfunction g(a: T): T {\n    return a;\n}\nexport { t as t };\nexport { g as g };\n"},
      {"kept whole by another item", "import * as ns from './m'\nexport const o = [ns]\nexport const v = ns.k\n",
       "const k = 1;\nconst mod = {\n    k: k\n};\nconst o = [\n    mod\n];\nconst v = k;\nexport { o as o };\n"
       "export { v as v };\n"},
      {"beside member reads of other names",
       "import * as ns from './m'\nconst box = { k: 2 }\nexport const w = box.k\nexport const v = ns.k\n",
       "const k = 1;\nconst box = {\n    k: 2\n};\nconst w = box.k;\nconst v = k;\nexport { w as w };\nexport { v as v };\n"},
  };
  const char* m = "export const k = 1\nexport type T = number\nexport interface I { n: number }\n";
  for (const Case& c : cases) {
    Graph g({{"main.zek", c.main}, {"m.zek", m}});
    EXPECT_EQ(bundle_graph(g, 1).text, c.want) << c.name;
  }
}

TEST(Bundler, NamespaceReadInTypes) {
  Graph g({{"main.zek", "import * as m from './m'\nexport const v: m.Box = m.make()\n"},
           {"m.zek", "export class Box { n: number = 1 }\nexport function make(): Box { return new Box() }\n"}});
  EXPECT_EQ(bundle_graph(g, 1).text,
            "class Box {\n    n: number = 1;\n}\nfunction make(): Box {\n    return new Box();\n}\n"
            "const v: Box = make();\nexport { v as v };\n");
  Graph whole({{"main.zek", "import * as m from './m'\nexport const a = m.x\nexport const o = { m }\n"},
               {"m.zek", "export const x = 1\n"}});
  // A shorthand property reads the namespace whole, so it stays an object; a member read still
  // names the export.
  EXPECT_EQ(bundle_graph(whole, 1).text,
            "const x = 1;\nconst mod = {\n    x: x\n};\nconst a = x;\nconst o = {\n    m: mod\n};\n"
            "export { a as a };\nexport { o as o };\n");
}

}  // namespace
}  // namespace zek::bundler
