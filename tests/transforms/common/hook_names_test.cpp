/*
 * Checks the lifecycle hook tables against each other, then three helpers that work on parsed
 * code. The table test pins sizes and end entries, because the callback table and the component
 * list have to stay in step. The helper tests parse a small source, run the helper and put its
 * output back into a module, so that results can be compared as code. Two of the helpers are pull
 * iterators, driven by calling next() until it returns nothing.
 */
#include <gtest/gtest.h>

#include "ast/debug.h"
#include "pass_test_support.h"
#include "transforms/common/hook_names.h"
#include "transforms/common/ios_guards.h"

namespace zek::transforms {
namespace {

using namespace zek::ast;
using namespace zek::pass_test;

bool contains(const std::vector<Atom>& list, std::string_view name) {
  for (const auto& a : list)
    if (a.str() == name) return true;
  return false;
}

TEST(HookNames, Tables) {
  const auto& comp = component_lifecycle_hooks();
  // A wrong size stops the test here, before front(), back() and the indexing further down rely on
  // the entries being present.
  ASSERT_EQ(comp.size(), 14u);
  EXPECT_EQ(comp.front().str(), "onBeforeCreate");
  EXPECT_EQ(comp.back().str(), "onServerPrefetch");
  EXPECT_EQ(page_lifecycle_hooks().size(), 11u);
  EXPECT_EQ(app_lifecycle_hooks().size(), 10u);
  EXPECT_EQ(show_hide_hooks().size(), 2u);

  const auto& names = hook_callback_table_names();
  ASSERT_EQ(names.size(), 37u);
  int with_arg = 0;
  // The dereference relies on each name in the table having an answer; an empty optional here
  // would be undefined behaviour, not a failed check.
  for (auto n : names) with_arg += *hook_callback_takes_arg(n) ? 1 : 0;
  EXPECT_EQ(with_arg, 15);
  // The last 14 names of the table are the component hooks without their "on".
  for (size_t i = 0; i < 14; ++i) {
    // With 37 names the loop starts at index 23. For i = 0 the name there must be beforeCreate:
    // its first letter is raised to B and "on" put in front, which gives onBeforeCreate, the first
    // component hook. The letter arithmetic needs a lowercase ASCII first letter.
    std::string n(names[names.size() - 14 + i]);
    n[0] = static_cast<char>(n[0] - 'a' + 'A');
    EXPECT_EQ(comp[i].str(), "on" + n);
  }
  struct Row {
    const char* name;
    // nullopt stands for a name the callback table does not know, which differs from false, a
    // known hook whose callback takes no argument.
    std::optional<bool> takes_arg;
    bool in_lists;
  } rows[] = {{"onShow", false, false}, {"onHide", false, false}, {"onAppShow", true, true},
              {"onAppHide", false, true}, {"onLoad", true, true}, {"nothing", std::nullopt, false}};
  for (const auto& r : rows) {
    EXPECT_EQ(hook_callback_takes_arg(r.name), r.takes_arg) << r.name;
    bool listed = contains(comp, r.name) || contains(page_lifecycle_hooks(), r.name) ||
                  contains(app_lifecycle_hooks(), r.name);
    EXPECT_EQ(listed, r.in_lists) << r.name;
  }
  EXPECT_TRUE(contains(show_hide_hooks(), "onShow"));
}

// The array literal of `[...]` and the parameters of `function f(...) {}`.
const ArrayLit& array_of(const Module& m) {
  // The result points into m, so the module must outlive it, and the source must begin with an
  // array expression statement.
  return m.body[0].as<Stmt>().as<ExprStmt>().expr->as<ArrayLit>();
}

TEST(HookNames, PropTypeNameElements) {
  struct Case {
    const char* src;
    const char* want_elems;  // the yielded elements, as a source array
    std::vector<std::string_view> names;
    bool has_null;
  } cases[] = {
      {"[String, Number, null];", "['String', 'Number'];", {"String", "Number"}, true},
      {"[a.b, 'x', 1, , Boolean];", "['Boolean'];", {"Boolean"}, false},
      {"[];", "[];", {}, false},
  };
  for (const auto& c : cases) {
    Module m = parse(c.src);
    std::vector<std::string_view> names;
    bool has_null = false;
    // Identifiers come out as string literals and are also collected in names, while null just
    // sets has_null. Member accesses, strings, numbers and holes yield nothing. Both outputs are
    // read after the loop below has drained the iterator.
    PropTypeNameElements it(array_of(m).elems, names, has_null);
    Module want = parse(c.want_elems);
    ArrayLit& got = want.body[0].as<Stmt>().as<ExprStmt>().expr->as<ArrayLit>();
    List<Opt<ExprOrSpread>> produced;
    while (auto e = it.next()) produced.push_back(std::move(*e));
    // The yielded elements replace those parsed from want_elems, so the module compared below is a
    // normal one with the helper's output inside.
    got.elems.swap(produced);
    expect_module(want, c.want_elems, c.src);
    EXPECT_EQ(names, c.names) << c.src;
    EXPECT_EQ(has_null, c.has_null) << c.src;
  }
}

TEST(HookNames, ForwardParamArgs) {
  struct Case {
    const char* params;
    const char* want_call;
  } cases[] = {
      {"a, b = 1, ...c", "f(a, b, arrayOf(...c));"},
      {"a, {x}, b", "f(a, b);"},
      {"[x], ...{y}", "f();"},
  };
  for (const auto& c : cases) {
    Module m = parse(std::string("function g(") + c.params + ") {}");
    const auto& fn = m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function;
    Module want = parse("f();");
    auto& call = want.body[0].as<Stmt>().as<ExprStmt>().expr->as<CallExpr>();
    // A default value is dropped and its name passed on, a rest parameter becomes `arrayOf(...c)`,
    // and destructured parameters are skipped, so `a, {x}, b` forwards just a and b.
    ForwardParamArgs it(fn->params);
    while (auto a = it.next()) call.args.push_back(std::move(*a));
    expect_module(want, c.want_call, c.params);
  }
}

TEST(HookNames, RetainItems) {
  struct Case {
    const char* src;
    const char* want;
  } cases[] = {
      {"", ""},
      {"a(); if (x) b();", "a(); if (x) b();"},
      {"a(); if (ZEKiOS.available('iOS 15')) b(); c(); if (ZEKiOS.macros('X')) {}",  "a(); c();"},
      {"if (ZEKiOS.unavailable('iOS 9')) b();", ""},
      {"if (ZEKiOS.other('x')) b(); if (ZEKiOS.available(x)) c();",
       "if (ZEKiOS.other('x')) b(); if (ZEKiOS.available(x)) c();"},
  };
  for (const auto& c : cases) {
    Module m = parse(c.src);
    List<Stmt> stmts;
    // retain_items takes a list of statements, not module items, so they are moved out first. That
    // leaves moved-from items in m.body, which is why it is cleared before the survivors go back.
    // The cast requires sources made of plain statements, without imports or exports.
    for (auto& i : m.body) stmts.push_back(std::move(i.as<Stmt>()));
    PlatformAvailabilityRewriter::retain_items(stmts);
    m.body.clear();
    for (auto& s : stmts) m.body.push_back(ModuleItem(std::move(s)));
    expect_module(m, c.want, c.src);
  }
}

}  // namespace
}  // namespace zek::transforms
