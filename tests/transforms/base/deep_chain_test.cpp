// Long operator chains, which the parser builds without a depth limit, go through every
// visitor here without a stack per link.
#include <gtest/gtest.h>

#include <string>

#include "tests/transforms/base/support.h"
#include "transforms/base/finders.h"
#include "transforms/base/fixer.h"
#include "transforms/base/rename.h"
#include "transforms/base/resolver.h"
#include "transforms/base/scope_collector.h"

using namespace zek;
using namespace zek::base_test;
using namespace zek::transforms;

namespace {
void walk_all(const std::string& source) {
  HygieneGlobals globals;
  HygieneGlobals::Scope scope(globals);
  Module m = parse_module(source);
  Resolver r(HygieneMark::fresh(), HygieneMark::fresh(), true);
  r.visit_mut_module(m);
  ContextIdentCollector ids;
  for (const ModuleItem& item : m.body) ids.visit_module_item(item);
  EXPECT_EQ(ids.ids.size(), 2u);  // a, and the unresolved x
  EvalCallFinder eval(true);
  for (const ModuleItem& item : m.body) eval.visit_module_item(item);
  EXPECT_FALSE(eval.found);
  ScopeBindingCollector scopes(HygieneMark::root(), false);
  for (const ModuleItem& item : m.body) scopes.visit_module_item(item);
  EXPECT_EQ(scopes.scope.rename_queue.size(), 1u);
  RenameTable table;
  RenameApplier rename(table);
  rename.visit_mut_module_items(m.body);
  Fixer fix(TargetLanguage::TypeScript);
  fix.visit_mut_module(m);
  const Expr& value = *m.body[1].as<Stmt>().as<ExprStmt>().expr->as<AssignExpr>().right;
  EXPECT_TRUE(value.is<BinExpr>());
}

std::string chain(const char* link, int links) {
  std::string source = "let a; x = a";
  for (int i = 0; i < links; ++i) source += link;
  return source + ";";
}
}  // namespace

TEST(DeepChains, EveryVisitorWalksALongChain) {
  // Nested to the left, alternating precedence so the fixer adds parentheses on the way.
  std::string source = "let a; x = a";
  for (int i = 0; i < 300000; ++i) source += i % 2 ? " + a" : " * a";
  walk_all(source + ";");
  // Nested to the right.
  walk_all(chain(" ** a", 300000));
  walk_all(chain(" ?? a", 300000));
}
