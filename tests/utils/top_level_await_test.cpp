// The top-level-await finder over parsed modules, item by item as the bundler asks it.
#include <gtest/gtest.h>

#include <vector>

#include "utils/top_level_await.h"
#include "utils_test_support.h"

using namespace zek::ast;
using namespace zek::utils;
using namespace zek::utils_test;

namespace {

// Uses a new finder for each source, because `found` stays set once an await has been seen.
bool finds(const char* src, bool jsx = false) {
  Module m = parse_module(src, jsx);
  NodeFinder finder;
  for (const ModuleItem& item : m.body) finder.visit_module_item(item);
  return finder.found;
}

// The line between the two answers is when the code runs. A computed key, a decorator or an
// extends clause is evaluated with the module, so an await there counts; the body of a function or
// method runs later, so `class C { [await k]() {} }` is found and `class C { async m() { await
// g(); } }` is not.
TEST(TopLevelAwait, Table) {
  struct Case {
    const char* src;
    bool found;
  };
  const std::vector<Case> cases = {
      {"await f();", true},
      {"const x = await f();", true},
      {"if (a) { await f(); }", true},
      {"export default await f();", true},
      {"for await (const x of xs) {}", true},
      {"class C { [await k] = 1; }", true},
      {"class C { [await k]() {} }", true},
      {"export const x = { a: await f() };", true},
      {"const o = { [await k]: 1 };", true},
      {"const o = { get [await k]() { return 1; } };", true},
      {"const [a = await d] = xs;", true},
      {"export class C extends (await base()) {}", true},
      {"@dec(await x) class C {}", true},
      {"label: while (x) { try { g(); } catch (e) { await h(); } }", true},
      {"switch (x) { case await y: break; }", true},
      {"enum E { A = await f() }", true},
      {"const v = cond ? 1 : (await f()) as number;", true},
      {"const v = [1, ...(await xs)];", true},
      {"const v = `${await f()}`;", true},
      {"const v = a + b + c + (await d);", true},
      {"for (const x of await xs) {}", true},
      {"async function f() { await g(); }", false},
      {"const f = async function () { await g(); };", false},
      {"const f = async () => await g();", false},
      {"class C { async m() { await g(); } }", false},
      {"class C { static { f(); } }", false},
      {"class C { p = f(); }", false},
      {"const o = { async m() { await g(); } };", false},
      {"const o = { get [k]() { return (async () => await g())(); } };", false},
      {"export default async function () { await g(); }", false},
      {"for (const x of xs) { f(x); }", false},
      {"let x: Array<number> = 1;", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(finds(c.src), c.found) << c.src;
}

// JSX needs the parser switch, hence the extra argument. Attribute values and children are
// evaluated in place, but the await inside the async arrow belongs to that arrow.
TEST(TopLevelAwait, Jsx) {
  EXPECT_TRUE(finds("const e = <a b={await f()}>{x}</a>;", true));
  EXPECT_TRUE(finds("const e = <a>{await f()}</a>;", true));
  EXPECT_FALSE(finds("const e = <a onClick={async () => await f()}>x</a>;", true));
}

TEST(TopLevelAwait, FoundStopsStatements) {
  Module m = parse_module("f();");
  NodeFinder finder;
  // Set by hand before anything is visited, to check that visiting a statement without an await
  // does not reset it.
  finder.found = true;
  finder.visit_stmt(m.body[0].as<Stmt>());
  EXPECT_TRUE(finder.found);

  // A statement after the one that awaits is not entered: a counting subclass sees no call
  // for the second statement's expression.
  struct Counting : NodeFinder {
    int exprs = 0;
    void visit_expr_stmt(const ExprStmt& s) override {
      ++exprs;
      // Passing on to the base method keeps the search going; without it the await would not be
      // reached and all three statements would be counted.
      NodeFinder::visit_expr_stmt(s);
    }
  };
  Module two = parse_module("await a; b; c;");
  Counting counting;
  for (const ModuleItem& item : two.body) counting.visit_module_item(item);
  EXPECT_TRUE(counting.found);
  // Only `await a;` is counted. By the time the loop hands over `b;` and `c;`, `found` is set and
  // they are turned away before this override.
  EXPECT_EQ(counting.exprs, 1);
}

}  // namespace
