// The order of a cyclic chunk's items: each row's source holds the modules of one chunk,
// separated by the statement "---"; the modules import each other in a cycle, so the chunk's
// items are ordered statement by statement, and the result is printed.
#include <gtest/gtest.h>

#include "bundler/ordering.h"
#include "tests/support/pass_harness.h"

namespace zek::bundler {
// File-local names in a namespace of the file's own: the tests compile in unity batches.
namespace bundler_ordering_test {

using namespace zek::ast;
using pass_test::Road;
using pass_test::Row;

bool is_marker(const ModuleItem& item, std::string_view text) {
  auto* s = item.get_if<Stmt>();
  auto* e = s ? s->get_if<ExprStmt>() : nullptr;
  auto* lit = e ? e->expr->get_if<Lit>() : nullptr;
  auto* str = lit ? lit->get_if<Str>() : nullptr;
  return str && str->value.str() == text;
}

bool is_separator(const ModuleItem& item) { return is_marker(item, "---"); }

// The module's items split at the separators into the modules of one cyclic chunk, sorted.
void sort_as_chunk(Module& m) {
  MergedModules record;
  record.injected_ctxt = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  Module current;
  auto flush = [&] {
    record.modules.emplace_back(static_cast<ModuleId>(record.modules.size()), std::move(current));
    current = Module();
  };
  for (auto& item : m.body) {
    if (is_separator(item)) flush();
    else current.body.push_back(std::move(item));
  }
  flush();
  ModuleGraph graph;
  std::vector<ModuleId> cycle;
  const auto n = static_cast<ModuleId>(record.modules.size());
  for (ModuleId i = 0; i < n; ++i) {
    cycle.push_back(i);
    graph.add_edge(i, (i + 1) % n);
  }
  m.body = sort_items(record, 0, graph, {cycle});
}

const Road kRoad{.loose = true, .resolve = true};

// The module as the one module of its chunk, which imports a module outside the chunk (it is
// no leaf); the declarations and export lists after the statement "injected" are the bundler's
// own, as the merge injects them. Sorted.
void sort_one_module(Module& m) {
  MergedModules record;
  record.injected_ctxt = HygieneContext::empty().apply_mark(HygieneMark::fresh());
  Module module;
  bool injected = false;
  for (auto& item : m.body) {
    if (is_marker(item, "injected")) {
      injected = true;
      continue;
    }
    if (injected) {
      if (auto* d = item.get_if<ModuleDecl>()) {
        if (auto* named = d->get_if<NamedExport>()) named->span.ctxt = record.injected_ctxt;
      } else if (auto* decl = item.as<Stmt>().get_if<Decl>()) {
        if (auto* var = decl->get_if<Box<VarDecl>>()) (*var)->span.ctxt = record.injected_ctxt;
      }
    }
    module.body.push_back(std::move(item));
  }
  record.modules.emplace_back(0, std::move(module));
  ModuleGraph graph;
  graph.add_edge(0, 1);
  m.body = sort_items(record, 0, graph, {});
}

TEST(StatementOrder, OneModuleChunks) {
  const Row rows[] = {
      {"the module's items keep their order, its export lists after the declarations they name",
       "foo();\nfunction foo() {}\nconst x = 1;\n\"injected\";\nexport { x };\nexport { foo };\n",
       "foo();\nfunction foo() {}\nconst x = 1;\nexport { x };\nexport { foo };\n"},
      {"an injected declaration comes before the statement that needs it",
       "console.log(a);\nconst b = 1;\n\"injected\";\nconst a = 2;\n",
       "const a = 2;\nconsole.log(a);\nconst b = 1;\n"},
      {"beside export lists too",
       "console.log(a);\nconst b = 1;\n\"injected\";\nexport { b };\nconst a = 2;\n",
       "const a = 2;\nconsole.log(a);\nconst b = 1;\nexport { b };\n"},
  };
  pass_test::expect_rows(rows, {pass_test::Pass(sort_one_module)}, kRoad);
}

TEST(StatementOrder, CyclicChunks) {
  const Row rows[] = {
      {"inside one module the source order stays; the modules' first statements come first",
       "foo();\nfunction foo() {}\n\"---\";\nconst y = 1;\n", "foo();\nconst y = 1;\nfunction foo() {}\n"},
      {"a statement follows the declaration it needs from another module", "console.log(x);\n\"---\";\nconst x = 1;\n",
       "const x = 1;\nconsole.log(x);\n"},
      {"an enum counts as a declaration", "console.log(E.A);\n\"---\";\nenum E { A = 1 }\n",
       "enum E { A = 1 }\nconsole.log(E.A);\n"},
      {"a later call that fills a variable declared without a value counts as its declaration",
       "console.log(S.a);\n\"---\";\nvar S;\n(function (S) { S.a = 1; })(S || (S = {}));\n",
       "var S;\n(function (S) { S.a = 1; })(S || (S = {}));\nconsole.log(S.a);\n"},
      {"a prototype set-up counts as a declaration of the function",
       "new F().m();\n\"---\";\nfunction F() {}\nF.prototype.m = function () { return 1; };\n",
       "function F() {}\nF.prototype.m = function () { return 1; };\nnew F().m();\n"},
      {"Object.assign onto a prototype counts too",
       "new F().m();\n\"---\";\nfunction F() {}\nObject.assign(F.prototype, { m() { return 1; } });\n",
       "function F() {}\nObject.assign(F.prototype, { m() { return 1; } });\nnew F().m();\n"},
      // (The reading module is the one the sources run first: the other's assignment, code,
      // stays after it.)
      {"reading a prototype in an assigned value is no set-up",
       "function F() {}\nlet q;\nq = F.prototype;\n\"---\";\nconsole.log(F.x);\n",
       "function F() {}\nconsole.log(F.x);\nlet q;\nq = F.prototype;\n"},
      {"functions of two modules that call each other: the cycle is followed once",
       "function a() { return b(); }\n\"---\";\nfunction b() { return a(); }\n",
       "function a() { return b(); }\nfunction b() { return a(); }\n"},
      // The entry's module is the one the sources run last; a function is there from the start.
      {"code of two modules runs in the order the sources run them",
       "console.log('entry');\nfunction f() {}\n\"---\";\nconsole.log('dep', f());\n",
       "console.log('dep', f());\nconsole.log('entry');\nfunction f() {}\n"},
      {"a variable that code the sources run earlier reads stays after it, unset there as in the sources",
       "let v = 1;\nclass K {}\n\"---\";\nconsole.log(v, K);\n", "console.log(v, K);\nlet v = 1;\nclass K {\n}\n"},
      {"an object getter runs no later than the object: its needs are strong",
       "const o = { get v() { return x; } };\n\"---\";\nconst x = 1;\n",
       "const x = 1;\nconst o = { get v() { return x; } };\n"},
  };
  pass_test::expect_rows(rows, {pass_test::Pass(sort_as_chunk)}, kRoad);
}

// A namespace counts as a declaration like an enum (the dialect writes none, so the chunk is
// built from a wrapped module).
TEST(StatementOrder, NamespaceDeclaration) {
  pass_test::run_in_hygiene_scope([] {
    pass_test::Marks marks = pass_test::Marks::fresh();
    Module ns = pass_test::parse_module("export const y = 1;\n", kRoad);
    pass_test::wrap_in_namespace(ns);
    Module m = pass_test::parse_module("console.log(A.B.y);\n\"---\";\n", kRoad);
    for (auto& item : ns.body) m.body.push_back(std::move(item));
    pass_test::resolve(m, marks);
    sort_as_chunk(m);
    const std::string printed = pass_test::print_module(m);
    EXPECT_LT(printed.find("module A.B"), printed.find("console.log")) << printed;
  });
}

TEST(StatementOrder, StringExportNames) {
  pass_test::run_in_hygiene_scope([] {
    Module m = pass_test::parse_module("const a = 1;\nexport { a as 'b c' };\n\"---\";\nconst z = 1;\n", kRoad);
    try {
      sort_as_chunk(m);
      SUCCEED();
    } catch (const BundleStop& s) {
      ADD_FAILURE() << "an exported string name is no local name: " << s.message;
    }
    Module bad = pass_test::parse_module("const a = 1;\nexport { 'a b' as c } from './x';\n\"---\";\nconst z = 1;\n", kRoad);
    try {
      sort_as_chunk(bad);
      ADD_FAILURE() << "a string local name is not refused";
    } catch (const BundleStop& s) {
      EXPECT_EQ(s.message, kStringNamesMessage);
    }
  });
}

// The path test the sorter asks of an edge's two items, in the approximation edges are added
// with: an edge tells its start of all its end reaches, and what reaches its start of its end
// only.
TEST(StatementOrder, Reachability) {
  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
  struct Row {
    const char* name;
    Pairs edges;  // in the order they are added
    Pairs paths, no_paths;
  };
  const Row rows[] = {
      {"a chain", {{0, 1}, {1, 2}}, {{0, 1}, {1, 2}}, {{1, 0}, {2, 1}}},
      {"a chain closed into a cycle", {{0, 1}, {1, 2}, {2, 0}}, {{1, 0}, {2, 1}, {0, 2}}, {}},
      {"the end of an edge learns of the far end only",
       {{0, 1}, {2, 3}, {1, 2}, {3, 0}},
       {{3, 0}, {1, 2}},
       // 0 → 1 → 2 → 3 and 2 → 3 → 0 → 1, but 0 learnt of 2 only, and 2 of 3 and 0.
       {{0, 3}, {2, 1}}},
      {"an edge to itself", {{0, 0}, {0, 1}}, {{0, 0}, {0, 1}}, {{1, 0}}},
  };
  for (const Row& r : rows) {
    StatementGraph g(4);
    for (auto [a, b] : r.edges) g.add_edge(a, b, StatementGraph::Kind::Strong);
    for (auto [a, b] : r.paths) EXPECT_TRUE(g.has_path(a, b)) << r.name << ": " << a << " -> " << b;
    for (auto [a, b] : r.no_paths) EXPECT_FALSE(g.has_path(a, b)) << r.name << ": " << a << " -> " << b;
  }
  // Answers follow edges added after a question.
  StatementGraph g(3);
  g.add_edge(0, 1, StatementGraph::Kind::Strong);
  g.add_edge(1, 2, StatementGraph::Kind::Weak);
  EXPECT_FALSE(g.has_path(2, 1));
  g.add_edge(2, 0, StatementGraph::Kind::Strong);
  EXPECT_TRUE(g.has_path(2, 1));
  // A second edge between the same nodes changes its strength only.
  g.add_edge(2, 0, StatementGraph::Kind::Weak);
  EXPECT_EQ(g.edge(2, 0), StatementGraph::Kind::Weak);
  EXPECT_EQ(g.neighbours(2).size(), 2u);
  EXPECT_TRUE(g.has_path(1, 0));
}

}  // namespace bundler_ordering_test
}  // namespace zek::bundler
