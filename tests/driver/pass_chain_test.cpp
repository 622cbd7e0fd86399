// The pass chain: rows run in order, each pass over the whole module before the next; a
// closed gate skips its row; a walk stopped by the depth guard ends the run with an error; the
// test hook finds what a pass left broken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ast/placeholders.h"
#include "common/diagnostics.h"
#include "driver/pass_chain.h"
#include "tests/support/pass_harness.h"
#include "tests/support/run_on_stack.h"

using namespace zek;
using namespace zek::ast;
using zek::driver::PassChain;

namespace {

using Log = std::vector<std::string>;

// Logs "<pass>:<name>" for every identifier.
struct Names : visit::VisitMut {
  Names(std::string tag, Log* log) : tag(std::move(tag)), log(log) {}
  std::string tag;
  Log* log;
  void visit_mut_ident(Ident& n) override { log->push_back(tag + ":" + n.sym.to_string()); }
};

TEST(PassChain, RowsRunInOrderEachOverTheWholeModule) {
  pass_test::run_in_hygiene_scope([] {
    Module m = pass_test::parse_module("a; export const b = 1; function c() { d; }");
    Log log;
    PassChain chain;
    chain.add("first", true, Names("1", &log))
        .add("closed", false, Names("x", &log))
        .add_module_pass("module", true, [&](Module& mod) { log.push_back("m:" + std::to_string(mod.body.size())); })
        .add("second", true, Names("2", &log));
    ASSERT_TRUE(chain.run(m));
    EXPECT_EQ(log, (Log{"1:a", "1:b", "1:c", "1:d", "m:3", "2:a", "2:b", "2:c", "2:d"}));
    ASSERT_EQ(chain.timings().size(), 4u);
    EXPECT_EQ(chain.timings()[1].name, "closed");
    EXPECT_FALSE(chain.timings()[1].ran);
    EXPECT_TRUE(chain.timings()[3].ran);
  });
}

// A pass that walks expressions recursively cannot go through 100,000 links: the guard stops
// it and the chain reports the error instead of the thread overflowing its stack; the rows
// after it do not run.
TEST(PassChain, TooDeepNestingIsACompileError) {
  struct Recursive : visit::VisitMut {
    void visit_mut_expr(Expr& e) override { visit::visit_mut_children_with(e, *this); }
  };
  Box<Expr> e(Ident{SourceSpan(), Atom("a"), false});
  for (int i = 0; i < 100000; ++i) {
    e = Box<Expr>(BinExpr{SourceSpan(), BinaryOperator::Add, SourceSpan(), std::move(e),
                          Box<Expr>(Ident{SourceSpan(), Atom("a"), false})});
  }
  Module m;
  m.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(e)})));
  Log log;
  PassChain chain;
  chain.add("recursive", true, Recursive{}).add_module_pass("after", true, [&](Module&) { log.push_back("ran"); });
  std::expected<void, ErrorChain> r;
  zek::testing::run_on_stack(8u << 20, [&] { r = chain.run(m); });
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().render(), "too deeply nested");
  EXPECT_TRUE(log.empty());
}

// Passes that leave the tree broken, caught by the test hook right after them.
TEST(PassChain, TheCheckHookNamesThePassThatBrokeTheTree) {
  struct Case {
    const char* name;
    std::function<void(Module&)> breaks;
    const char* what;
  } cases[] = {
      {"takes an expression", [](Module& mod) { (void)take(mod.body[0].as<Stmt>().as<ExprStmt>().expr); },
       "a placeholder expression or pattern"},
      {"moves a box out", [](Module& mod) { Box<Expr> gone = std::move(mod.body[0].as<Stmt>().as<ExprStmt>().expr); },
       "a moved-from box"},
      {"takes a declaration", [](Module& mod) { (void)take(mod.body[1].as<Stmt>().as<Decl>()); },
       "a declaration without declarators"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module("f(a + b); let x = 1;");
      PassChain chain;
      Log names;
      chain.add("fine", true, Names("n", &names)).add_module_pass(c.name, true, c.breaks);
      chain.check_after_each_pass(true);
      try {
        (void)chain.run(m);
        ADD_FAILURE() << "no internal error";
      } catch (const InternalError& e) {
        EXPECT_EQ(e.message(), std::string("pass ") + c.name + " left " + c.what + " in the tree");
      }
      // Without the hook a later walk passes over the broken spot without crashing.
      EXPECT_TRUE(driver::find_broken_node(m));
    });
  }
}

// Rows whose pass is not built and passes that refuse their input: an option that opens an
// unbuilt row fails the run before anything runs; an unbuilt row that always runs is passed
// over; a refusal ends the run with its error and the rows after it do not run.
TEST(PassChain, UnbuiltRowsAndRefusals) {
  using driver::RowGate;
  struct Case {
    const char* name;
    std::function<void(PassChain&, Log&)> middle;
    std::optional<std::string> error;
    Log log;
  } cases[] = {
      {"an unbuilt optional row turned on",
       [](PassChain& c, Log&) { c.add_unbuilt("Missing", true, RowGate::Optional); },
       "Missing is not available in this build", {}},
      {"an unbuilt optional row turned off",
       [](PassChain& c, Log&) { c.add_unbuilt("Missing", false, RowGate::Optional); }, std::nullopt,
       {"1:a", "2:a"}},
      {"an unbuilt row that always runs",
       [](PassChain& c, Log&) { c.add_unbuilt("Missing", true, RowGate::Always); }, std::nullopt, {"1:a", "2:a"}},
      {"a refusal",
       [](PassChain& c, Log& log) {
         c.add_checked_module_pass("refuses", true, [&log](Module&) -> std::expected<void, ErrorChain> {
           log.push_back("refused");
           return std::unexpected(ErrorChain::message("no"));
         });
       },
       "no", {"1:a", "refused"}},
      {"a checked pass that accepts",
       [](PassChain& c, Log& log) {
         c.add_checked_module_pass("accepts", true, [&log](Module&) -> std::expected<void, ErrorChain> {
           log.push_back("accepted");
           return {};
         });
       },
       std::nullopt, {"1:a", "accepted", "2:a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module("a");
      Log log;
      PassChain chain;
      chain.add("first", true, Names("1", &log));
      c.middle(chain, log);
      chain.add("last", true, Names("2", &log));
      auto r = chain.run(m);
      EXPECT_EQ(r ? std::nullopt : std::optional<std::string>(r.error().render()), c.error);
      EXPECT_EQ(log, c.log);
      if (r) {
        ASSERT_EQ(chain.timings().size(), 3u);
        EXPECT_EQ(chain.timings()[1].ran, std::string(c.name).starts_with("a checked"));
      }
    });
  }
}

}  // namespace
