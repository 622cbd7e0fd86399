// The pass chain: rows run in order, each pass over the whole module before the next; a
// closed gate skips its row; a walk stopped by the depth guard ends the run with an error; the
// test hook finds what a pass left broken.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "ast/placeholders.h"
#include "common/diagnostics.h"
#include "chain/census/census_chain.h"
#include "chain/pass_chain.h"
#include "tests/support/pass_harness.h"
#include "tests/support/run_on_stack.h"

using namespace zek;
using namespace zek::ast;
using zek::driver::CensusChain;
using zek::driver::PassChain;

namespace {

using Log = std::vector<std::string>;
using driver::ItemChanges;
using driver::NodeCensus;
using driver::PassReach;
using driver::census_of;
using driver::census_of_names;

// A census table row: the chain's rows, and the log the passes must leave.
struct CensusCase {
  const char* name;
  std::function<void(CensusChain&, Log&)> rows;
  Log log;
};

// Runs each case's rows over `src`, with the census check off and on, and compares the log the
// passes leave; `every_row_runs` also asks that every row counts as run.
void run_census_cases(std::span<const CensusCase> cases, const char* src, bool every_row_runs) {
  for (const CensusCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool check : {false, true}) {
      pass_test::run_in_hygiene_scope([&] {
        Module m = pass_test::parse_module(src);
        Log log;
        CensusChain chain;
        c.rows(chain, log);
        chain.check_after_each_pass(check);
        ASSERT_TRUE(chain.run(m));
        EXPECT_EQ(log, c.log);
        if (every_row_runs)
          for (const auto& t : chain.timings()) { EXPECT_TRUE(t.ran) << t.name; }
      });
    }
  }
}

// Replaces every `if` statement with a call of Number, which the census must learn of.
struct IfToCall : visit::VisitMut {
  void leave_stmt(Stmt& s) override {
    if (!s.is<IfStmt>()) return;
    s = Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("Number"), false}))});
  }
};

// IfToCall counting the rewrites it made (see CensusPass::unchanged).
struct CountedIfToCall : IfToCall {
  std::size_t made = 0;
  void leave_stmt(Stmt& s) override {
    if (s.is<IfStmt>()) ++made;
    IfToCall::leave_stmt(s);
  }
  std::size_t changes() const { return made; }
};

// Logs "<pass>:<name>" for every identifier.
struct Names : visit::VisitMut {
  Names(std::string tag, Log* log) : tag(std::move(tag)), log(log) {}
  std::string tag;
  Log* log;
  void visit_mut_ident(Ident& n) override { log->push_back(tag + ":" + n.sym.to_string()); }
};

// Through the item list: a pass with work of its own around each item does it around the
// parts walked alone too; one with another walk of the items never walks parts alone.
struct AroundItems : Names {
  using Names::Names;
  template <typename F>
  void around_item(const ModuleItem&, F&& walk) {
    log->push_back(tag + ":(");
    walk();
    log->push_back(tag + ":)");
  }
  void visit_mut_module_item(ModuleItem& n) override {
    around_item(n, [&] { Names::visit_mut_module_item(n); });
  }
};
struct OwnItems : Names {
  using Names::Names;
  void visit_mut_module_item(ModuleItem& n) override {
    log->push_back(tag + ":item");
    Names::visit_mut_module_item(n);
  }
};

TEST(PassChain, RowsRunInOrderEachOverTheWholeModule) {
  pass_test::run_in_hygiene_scope([] {
    Module m = pass_test::parse_module("a; export const b = 1; function c() { d; }");
    Log log;
    CensusChain chain;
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

// The chain keeps its passes in blocks of its own: the passes keep their state however many
// and however large they are, whether a pass was handed in on its own, and wherever the chain
// is moved (onto a new chain, or onto one holding passes of its own, which go first).
TEST(PassChain, PassesKeepTheirStateWhereverTheChainMoves) {
  // A pass far larger than a block, which checks that none of its state was overwritten.
  struct Large : visit::VisitMut {
    Large(std::string tag, Log* log) : tag(std::move(tag)), log(log) { bytes.fill(0x5a); }
    std::array<unsigned char, 100'000> bytes;
    std::string tag;
    Log* log;
    void visit_mut_ident(Ident& n) override {
      const bool whole = std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0x5a; });
      log->push_back(tag + ":" + n.sym.to_string() + (whole ? "" : " (overwritten)"));
    }
  };
  struct Case {
    const char* name;
    int small_rows;      // Names rows "0", "1", ... before the rest
    bool large;          // then a Large row "L"
    bool handed_in;      // then a row "h" handed in as its own allocation
    int move;            // 0: run where built, 1: moved onto a new chain, 2: moved onto a chain with rows
    bool in_place = false;  // last, a row "p" whose pass is made in place, run through the item list
  } cases[] = {
      {"a few rows, run where built", 3, false, false, 0},
      {"more rows than a block holds", 400, false, false, 0},
      {"a pass larger than a block between others", 2, true, false, 0},
      {"a pass handed in", 1, false, true, 0},
      {"moved onto a new chain", 3, true, true, 1},
      {"moved onto a chain holding passes", 300, true, true, 2},
      {"a pass made in place", 2, false, false, 0, true},
      {"a pass made in place, moved onto a chain holding passes", 300, true, true, 2, true},
  };
  auto item_list = [](Names& p, Module& m) -> std::optional<ErrorChain> {
    visit::visit_mut_with(m.body, p);
    return std::nullopt;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module("a;");
      Log log, other_log;
      std::vector<std::string> tags;  // the rows' names, which the chain only refers to
      for (int i = 0; i < c.small_rows; ++i) tags.push_back(std::to_string(i));
      CensusChain built;
      for (const std::string& t : tags) built.add(std::string_view(t), true, Names(t, &log));
      if (c.large) built.add("L", true, Large("L", &log));
      if (c.handed_in) built.add_row("h", true, std::make_unique<driver::VisitorPass<Names>>(Names("h", &log)));
      if (c.in_place) built.add_item_filtered_in_place<Names>("p", true, item_list, PassReach{}, "p", &log);
      CensusChain moved_onto;
      for (int i = 0; i < 50; ++i) moved_onto.add("other", true, Names("o", &other_log));
      if (c.move == 2) moved_onto.add("other large", true, Large("o", &other_log));
      CensusChain* run = &built;
      std::optional<CensusChain> fresh;
      if (c.move == 1) run = &fresh.emplace(std::move(built));
      if (c.move == 2) run = &(moved_onto = std::move(built));
      ASSERT_TRUE(run->run(m));
      Log want;
      for (const std::string& t : tags) want.push_back(t + ":a");
      if (c.large) want.push_back("L:a");
      if (c.handed_in) want.push_back("h:a");
      if (c.in_place) want.push_back("p:a");
      EXPECT_EQ(log, want);
      EXPECT_TRUE(other_log.empty());
    });
  }
}

// The chain reads the clock only when the passes are timed: untimed, every row's time and the
// census time are zero, whether the rows ran or not; timed, the rows that ran took some time.
TEST(PassChain, PassesAreTimedOnlyWhenAskedFor) {
  // A pass that takes a measurable time.
  struct Slow : visit::VisitMut {
    void visit_mut_ident(Ident&) override {
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
      while (std::chrono::steady_clock::now() < until) {
      }
    }
  };
  for (bool timed : {false, true}) {
    SCOPED_TRACE(timed ? "timed" : "untimed");
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module("a; if (b) c;");
      CensusChain chain;
      chain.add("plain", true, Slow{})
          .add("closed", false, Slow{})
          .add("reaching", true, Slow{}, PassReach{census_of<IfStmt>(), NodeCensus{}});
      if (timed) chain.time_passes(true);
      ASSERT_TRUE(chain.run(m));
      ASSERT_EQ(chain.timings().size(), 3u);
      for (const auto& t : chain.timings()) {
        SCOPED_TRACE(std::string(t.name));
        EXPECT_EQ(t.time.count() > 0, timed && t.ran);
      }
      if (!timed) { EXPECT_EQ(chain.census_time().count(), 0); }
    });
  }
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
      CensusChain chain;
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
    std::function<void(CensusChain&, Log&)> middle;
    std::optional<std::string> error;
    Log log;
  } cases[] = {
      {"an unbuilt optional row turned on",
       [](CensusChain& c, Log&) { c.add_unbuilt("Missing", true, RowGate::Optional); },
       "Missing is not available in this build", {}},
      {"an unbuilt optional row turned off",
       [](CensusChain& c, Log&) { c.add_unbuilt("Missing", false, RowGate::Optional); }, std::nullopt,
       {"1:a", "2:a"}},
      {"an unbuilt row that always runs",
       [](CensusChain& c, Log&) { c.add_unbuilt("Missing", true, RowGate::Always); }, std::nullopt, {"1:a", "2:a"}},
      {"a refusal",
       [](CensusChain& c, Log& log) {
         c.add_checked_module_pass("refuses", true, [&log](Module&) -> std::expected<void, ErrorChain> {
           log.push_back("refused");
           return std::unexpected(ErrorChain::message("no"));
         });
       },
       "no", {"1:a", "refused"}},
      {"a checked pass that accepts",
       [](CensusChain& c, Log& log) {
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
      CensusChain chain;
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

// A fused group: the rows named after the row that runs the fused walk take its gate and its
// kind, show as run exactly when it runs, run nothing themselves and are marked fused; behind
// an unbuilt row they are unbuilt too, and the error names the row of the walk. Behind a row
// the census steers, the walk leaves out the items it cannot change and the group's rows still
// show as run.
TEST(PassChain, FusedGroupsShowEveryRowTheirWalkDoes) {
  using driver::RowGate;
  struct Case {
    const char* name;
    bool census;
    std::function<void(CensusChain&, Log&)> group;
    std::optional<std::string> error;
    Log log;
    std::vector<bool> ran;  // of the rows first, g, f1, f2, last
  } cases[] = {
      {"an open group", false,
       [](CensusChain& c, Log& log) { c.add("g", true, Names("g", &log)).fused_with({"f1", "f2"}); }, std::nullopt,
       {"1:a", "g:a", "2:a"}, {true, true, true, true, true}},
      {"a closed group", false,
       [](CensusChain& c, Log& log) { c.add("g", false, Names("g", &log)).fused_with({"f1", "f2"}); }, std::nullopt,
       {"1:a", "2:a"}, {true, false, false, false, true}},
      {"an unbuilt group turned on", false,
       [](CensusChain& c, Log&) { c.add_unbuilt("g", true, RowGate::Optional).fused_with({"f1", "f2"}); },
       "g is not available in this build", {}, {}},
      {"an unbuilt group that always runs", false,
       [](CensusChain& c, Log&) { c.add_unbuilt("g", true, RowGate::Always).fused_with({"f1", "f2"}); }, std::nullopt,
       {"1:a", "2:a"}, {true, false, false, false, true}},
      {"a group behind a row the census steers", true,
       [](CensusChain& c, Log& log) {
         c.add("g", true, Names("g", &log), PassReach{census_of_names({"Number"}), NodeCensus{}})
             .fused_with({"f1", "f2"});
       },
       std::nullopt, {"1:a", "2:a"}, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module("a");
      Log log;
      CensusChain chain;
      chain.add("first", true, Names("1", &log));
      c.group(chain, log);
      if (c.census) chain.add("last", true, Names("2", &log), PassReach{std::nullopt, NodeCensus{}});
      else chain.add("last", true, Names("2", &log));
      chain.check_after_each_pass(true);
      ASSERT_EQ(chain.rows().size(), 5u);
      for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(chain.rows()[i].fused, i == 2 || i == 3) << i;
        EXPECT_EQ(chain.rows()[i].kind, chain.rows()[i == 2 || i == 3 ? 1 : i].kind) << i;
      }
      EXPECT_EQ(chain.rows()[2].name, "f1");
      EXPECT_EQ(chain.rows()[3].name, "f2");
      auto r = chain.run(m);
      EXPECT_EQ(r ? std::nullopt : std::optional<std::string>(r.error().render()), c.error);
      EXPECT_EQ(log, c.log);
      if (!r) return;
      ASSERT_EQ(chain.timings().size(), c.ran.size());
      for (size_t i = 0; i < c.ran.size(); ++i) EXPECT_EQ(chain.timings()[i].ran, c.ran[i]) << i;
    });
  }
}

// Logs "<pass>:<name>" for every identifier through its leave hook; the row named "rename"
// turns `a` into `z` too.
struct HookNames : visit::VisitMut {
  HookNames(std::string tag, Log* log) : tag(std::move(tag)), log(log) {}
  std::string tag;
  Log* log;
  void leave_ident(Ident& n) override {
    log->push_back(tag + ":" + n.sym.to_string());
    if (tag == "rename" && n.sym == Atom("a")) n.sym = Atom("z");
  }
};

// Consecutive rows made of hooks share one walk, their hooks called in row order at each node,
// closed rows between them passed over; a row that needs the finished tree, a module pass and a
// row that overrides a node's method each walk alone; a row that starts a walk leads the rows
// made of hooks below it. Unfused, every row walks on its own. The tree is the same either way.
TEST(PassChain, RowsMadeOfHooksShareAWalk) {
  for (bool fuse : {true, false}) {
    SCOPED_TRACE(fuse ? "fused" : "unfused");
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module("a; b;");
      Log log;
      PassChain chain;
      chain.add("rename", true, HookNames("rename", &log))
          .add("closed", false, HookNames("x", &log))
          .add("second", true, HookNames("2", &log))
          .add("finished", true, HookNames("f", &log))
          .needs_finished_tree()
          .add("third", true, HookNames("3", &log))
          .add("fourth", true, HookNames("4", &log))
          .add("starting", true, HookNames("s", &log))
          .starts_group()
          .add("joining", true, HookNames("j", &log))
          .add_module_pass("module", true, [&](Module&) { log.push_back("m"); })
          .add("fifth", true, HookNames("5", &log))
          .add("methods", true, Names("n", &log))
          .add("sixth", true, HookNames("6", &log));
      chain.fuse_rows(fuse);
      chain.check_after_each_pass(true);
      ASSERT_TRUE(chain.run(m));
      const Log fused = {"rename:a", "2:z", "rename:b", "2:b", "f:z", "f:b", "3:z", "4:z", "3:b", "4:b", "s:z",
                         "j:z",      "s:b", "j:b",      "m",   "5:z", "5:b", "n:z", "n:b", "6:z", "6:b"};
      const Log apart = {"rename:a", "rename:b", "2:z", "2:b", "f:z", "f:b", "3:z", "3:b", "4:z", "4:b", "s:z",
                         "s:b",      "j:z",      "j:b", "m",   "5:z", "5:b", "n:z", "n:b", "6:z", "6:b"};
      EXPECT_EQ(log, fuse ? fused : apart);
      ASSERT_EQ(chain.timings().size(), 12u);
      for (const auto& t : chain.timings()) EXPECT_EQ(t.ran, t.name != "closed") << t.name;
    });
  }
}

// A module pass told which items to walk, acting on `acts_on`: it logs its marks, one per item.
void add_marks_logger(CensusChain& c, Log& log, NodeCensus acts_on) {
  c.add_masked_module_pass(
      "masked", true,
      [&log](Module&, const std::vector<char>& walk) -> std::expected<void, ErrorChain> {
        std::string marks;
        for (char w : walk) marks += w ? '1' : '0';
        log.push_back(marks);
        return {};
      },
      PassReach{acts_on, NodeCensus{}});
}

// Rows that say what their pass reaches: a visitor walks only the items whose census meets
// what it acts on (still in row order, and the row still counts as run); a module pass runs
// when any item does; the census follows what passes make.
TEST(PassChain, ACensusLeavesOutTheItemsAPassCannotChange) {
  const CensusCase cases[] = {
      {"a visitor over the items holding a switch",
       [](CensusChain& c, Log& log) {
         c.add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}});
       },
       {"s:b", "s:f", "s:c"}},
      {"a visitor over the items naming Number",
       [](CensusChain& c, Log& log) {
         c.add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"n:Number", "n:x"}},
      {"a visitor acting anywhere",
       [](CensusChain& c, Log& log) { c.add("all", true, Names("a", &log), PassReach{std::nullopt, NodeCensus{}}); },
       {"a:Number", "a:x", "a:b", "a:f", "a:c", "a:d"}},
      {"a module pass when no item meets it",
       [](CensusChain& c, Log& log) {
         c.add_module_pass("regexps", true, [&log](Module&) { log.push_back("ran"); })
             .reach(PassReach{census_of<Regex>(), NodeCensus{}});
       },
       {}},
      {"a module pass when an item meets it",
       [](CensusChain& c, Log& log) {
         c.add_module_pass("ifs", true, [&log](Module&) { log.push_back("ran"); })
             .reach(PassReach{census_of<IfStmt>(), NodeCensus{}});
       },
       {"ran"}},
      {"what a pass makes is counted for the next",
       [](CensusChain& c, Log& log) {
         c.add("ifs", true, IfToCall{}, PassReach{census_of<IfStmt>(), census_of_names({"Number"})})
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"n:Number", "n:x", "n:Number"}},
      {"an item a pass leaves unsaid is counted afresh",
       [](CensusChain& c, Log& log) {
         c.add("ifs", true, IfToCall{}, PassReach{census_of<IfStmt>(), std::nullopt})
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"n:Number", "n:x", "n:Number"}},
      {"a pass over the item list walks only the items that meet it, and always runs",
       [](CensusChain& c, Log& log) {
         c.add_item_filtered("list", true, Names("l", &log),
                             [&log](Names& p, Module& m) -> std::optional<ErrorChain> {
                               log.push_back("items:" + std::to_string(m.body.size()));
                               visit::visit_mut_with(m.body, p);
                               return std::nullopt;
                             },
                             PassReach{census_of<SwitchStmt>(), NodeCensus{}})
             .add_item_filtered("none", true, Names("x", &log),
                                [&log](Names& p, Module& m) -> std::optional<ErrorChain> {
                                  log.push_back("ran");
                                  visit::visit_mut_with(m.body, p);
                                  return std::nullopt;
                                },
                                PassReach{census_of<Regex>(), NodeCensus{}});
       },
       {"items:4", "l:b", "l:f", "l:c", "ran"}},
      {"a pass over the item list that made less than its row says, as its record tells",
       [](CensusChain& c, Log& log) {
         c.add_item_filtered(
              "list", true, Names("l", &log),
              [](Names& p, Module& m) -> std::optional<ErrorChain> {
                visit::visit_mut_with(m.body, p);
                return std::nullopt;
              },
              PassReach{census_of<SwitchStmt>(), census_of_names({"Number"})},
              [](const Names& p, NodeCensus& made) {
                if (p.log->size() < 10) made = NodeCensus{};
              })
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"l:b", "l:f", "l:c", "n:Number", "n:x"}},
      {"a module pass told which items to walk",
       [](CensusChain& c, Log& log) { add_marks_logger(c, log, census_of<IfStmt>()); },
       {"0001"}},
      {"a pass acting also on a second census walks the items meeting both",
       [](CensusChain& c, Log& log) {
         PassReach r{census_of<SwitchStmt>(), NodeCensus{}};
         r.acts_also_on = census_of<FnDecl>();
         c.add("switches in functions", true, Names("s", &log), r);
       },
       {"s:f", "s:c"}},
      {"an item a pass changed, as its count of changes tells, is counted afresh",
       [](CensusChain& c, Log& log) {
         c.add_item_filtered("ifs", true, CountedIfToCall{},
                             [](CountedIfToCall& p, Module& m) -> std::optional<ErrorChain> {
                               visit::visit_mut_with(m.body, p);
                               return std::nullopt;
                             },
                             PassReach{census_of<IfStmt, SwitchStmt>(), std::nullopt})
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"n:Number", "n:x", "n:Number"}},
      {"an item a module pass changed is counted afresh, one it tells it left as it was keeps its census",
       [](CensusChain& c, Log& log) {
         c.add_masked_module_pass(
              "ifs", true,
              [](Module& m, driver::MaskedItems& items) -> std::expected<void, ErrorChain> {
                for (size_t i = 0; i < m.body.size(); ++i) {
                  if (!items.walk[i]) continue;
                  if (m.body[i].is<Stmt>() && m.body[i].as<Stmt>().is<IfStmt>()) {
                    CountedIfToCall p;
                    visit::visit_mut_with(m.body[i], p);
                  } else {
                    items.left_as_it_was(i);
                  }
                }
                return {};
              },
              PassReach{census_of<IfStmt, SwitchStmt>(), std::nullopt})
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"n:Number", "n:x", "n:Number"}},
      {"a module pass told which items to walk asks what the others may hold",
       [](CensusChain& c, Log& log) {
         c.add_masked_module_pass(
             "masked", true,
             [&log](Module& m, driver::MaskedItems& items) -> std::expected<void, ErrorChain> {
               std::string marks;
               for (size_t i = 0; i < m.body.size(); ++i)
                 marks += items.walk[i] ? 'w' : items.may_hold(i, census_of<SwitchStmt>()) ? 's' : '-';
               log.push_back(marks);
               return {};
             },
             PassReach{census_of<IfStmt>(), NodeCensus{}});
       },
       {"-ssw"}},
      {"a module pass told which items to walk runs when no item meets it, told to walk none",
       [](CensusChain& c, Log& log) { add_marks_logger(c, log, census_of<Regex>()); },
       {"0000"}},
      {"a visitor made for the module is made only when an item meets it",
       [](CensusChain& c, Log& log) {
         auto make = [&log](const char* tag) {
           return std::function<Names(Module&)>([&log, tag](Module&) {
             log.push_back(std::string("made ") + tag);
             return Names(tag, &log);
           });
         };
         c.add_made_for_module<Names>("regexps", true, make("r"), PassReach{census_of<Regex>(), NodeCensus{}})
             .add_made_for_module<Names>("ifs", true, make("i"), PassReach{census_of<IfStmt>(), NodeCensus{}});
       },
       {"made i", "i:d"}},
      {"rows meeting nothing between two rows leave the census the first made to the second",
       [](CensusChain& c, Log& log) {
         c.add("ifs", true, IfToCall{}, PassReach{census_of<IfStmt>(), census_of_names({"Number"})})
             .add("regexps", true, Names("r", &log), PassReach{census_of<Regex>(), NodeCensus{}})
             .add("reordering regexps", true, Names("k", &log), PassReach{census_of<Regex>(), NodeCensus{}, ItemChanges::Any})
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}});
       },
       {"n:Number", "n:x", "n:Number"}},
      {"an item a pass adds is counted",
       [](CensusChain& c, Log& log) {
         c.add_module_pass("adds", true,
                           [](Module& m) {
                             m.body.push_back(
                                 ModuleItem(Stmt(SwitchStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("e"), false})), {}})));
                           })
             .reach(PassReach{std::nullopt, NodeCensus{}, ItemChanges::Inserts})
             .add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}});
       },
       {"s:b", "s:f", "s:c", "s:e"}},
  };
  run_census_cases(cases, "Number.x; switch (b) {} function f() { switch (c) {} } if (d) {}", true);
}

// A first census given to the chain that does not fit the module is not used: the chain counts
// the items itself.
TEST(PassChain, AFirstCensusThatDoesNotFitIsNotUsed) {
  auto given = [](size_t items, bool failed) {
    driver::ModuleCensus c;
    c.items.assign(items, NodeCensus{});
    c.parts.assign(items, driver::ItemParts{});
    c.failed = failed;
    return c;
  };
  const CensusCase cases[] = {
      {"a census of another number of items",
       [&](CensusChain& c, Log& log) {
         c.add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}});
         c.use_first_census(given(3, false));
       },
       {"s:b", "s:f", "s:c"}},
      {"a census whose count failed",
       [&](CensusChain& c, Log& log) {
         c.add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}});
         c.use_first_census(given(4, true));
       },
       {"s:b", "s:f", "s:c"}},
  };
  run_census_cases(cases, "Number.x; switch (b) {} function f() { switch (c) {} } if (d) {}", true);
}

// A row that may act anywhere runs on a module without items too: the items it adds are
// counted for the rows after it.
// A pass that takes syntax out of the items it walks and tells where it left none of it: a
// later row acting on that syntax leaves those items out, without counting them afresh.
// `if (x)` statements become `Number;`; other ifs stay.
struct TakeIfs : visit::VisitMut {
  std::size_t met = 0, taken = 0;
  std::size_t left_in_place() const { return met - taken; }
  void visit_mut_if_stmt(IfStmt& n) override {
    ++met;
    VisitMut::visit_mut_if_stmt(n);
  }
  void leave_stmt(Stmt& s) override {
    const auto* i = s.get_if<IfStmt>();
    const auto* test = i ? i->test->get_if<Ident>() : nullptr;
    if (!test || test->sym != Atom("x")) return;
    ++taken;
    s = Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("Number"), false}))});
  }
};
// The same pass, not telling.
struct TakeIfsUntold : visit::VisitMut {
  void leave_stmt(Stmt& s) override {
    const auto* i = s.get_if<IfStmt>();
    const auto* test = i ? i->test->get_if<Ident>() : nullptr;
    if (test && test->sym == Atom("x"))
      s = Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("Number"), false}))});
  }
};

TEST(PassChain, ARowThatTakesSyntaxOutLeavesTheItemsItEmptiedOutOfLaterRows) {
  PassReach takes{census_of<IfStmt>(), census_of_names({"Number"}), ItemChanges::None};
  takes.takes = census_of<IfStmt>();
  const PassReach ifs{census_of<IfStmt>(), NodeCensus{}, ItemChanges::None};
  auto item_list = [](auto& p, Module& m) -> std::optional<ErrorChain> {
    visit::visit_mut_with(m.body, p);
    return std::nullopt;
  };
  const CensusCase cases[] = {
      {"items left without ifs are left out",
       [&](CensusChain& c, Log& log) {
         c.add_item_filtered("take", true, TakeIfs{}, item_list, takes).add("ifs", true, Names("i", &log), ifs);
       },
       // a held only `if (x)`; b still holds `if (y)`; c held two of `if (x)`, one nested.
       {"i:b", "i:Number", "i:y", "i:z"}},
      {"a pass that does not tell leaves the census as it was",
       [&](CensusChain& c, Log& log) {
         c.add_item_filtered("take", true, TakeIfsUntold{}, item_list, takes).add("ifs", true, Names("i", &log), ifs);
       },
       {"i:a", "i:Number", "i:b", "i:Number", "i:y", "i:z", "i:c", "i:Number"}},
  };
  run_census_cases(cases, "function a() { if (x) {} } function b() { if (x) {} if (y) { z; } } "
                          "function c() { if (x) { if (x) {} } }", false);
}

TEST(PassChain, ARowActingAnywhereRunsOnAModuleWithoutItems) {
  const CensusCase cases[] = {
      {"a module pass adding an item",
       [](CensusChain& c, Log& log) {
         c.add_module_pass("adds", true,
                           [&log](Module& m) {
                             log.push_back("ran");
                             m.body.push_back(
                                 ModuleItem(Stmt(SwitchStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("e"), false})), {}})));
                           })
             .reach(PassReach{std::nullopt, NodeCensus{}, ItemChanges::Inserts})
             .add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}});
       },
       {"ran", "s:e"}},
      {"a module pass acting on a kind no item holds",
       [](CensusChain& c, Log& log) {
         c.add_module_pass("regexps", true, [&log](Module&) { log.push_back("ran"); })
             .reach(PassReach{census_of<Regex>(), NodeCensus{}});
       },
       {}},
  };
  run_census_cases(cases, "", false);
}

// A census that misses what a pass made (or an item list changed without saying so) is an
// internal error under the test hook, naming the pass; without the hook the run goes on.
TEST(PassChain, TheCheckHookFindsAStaleCensus) {
  struct Case {
    const char* name;
    std::function<void(Module&)> makes;
    ItemChanges items;
    const char* what;
  } cases[] = {
      {"makes a switch unsaid",
       [](Module& m) {
         m.body[0] = ModuleItem(Stmt(SwitchStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("e"), false})), {}}));
       },
       ItemChanges::None, "pass makes left syntax in module item 0 that its census does not show: SwitchStmt"},
      {"adds an item unsaid", [](Module& m) { m.body.push_back(ModuleItem(Stmt(EmptyStmt{SourceSpan()}))); },
       ItemChanges::None, "pass makes changed the module items without saying so"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool check : {false, true}) {
      pass_test::run_in_hygiene_scope([&] {
        Module m = pass_test::parse_module("a; b;");
        Log log;
        CensusChain chain;
        chain.add_module_pass("makes", true, c.makes)
            .reach(PassReach{std::nullopt, NodeCensus{}, c.items})
            .add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}});
        chain.check_after_each_pass(check);
        if (!check) {
          EXPECT_TRUE(chain.run(m));
          return;
        }
        try {
          (void)chain.run(m);
          ADD_FAILURE() << "no internal error";
        } catch (const InternalError& e) {
          EXPECT_EQ(e.message(), c.what);
        }
      });
    }
  }
}

// Rows whose pass walks by part, item by item or through its own entry over the item list:
// of a function's body or a class's members, only the statements and members holding what
// the pass acts on are walked, inside the rest of their item (its name, the function's
// parameters); an item with a single part is walked whole.
// What a pass makes reaches the census of the parts it walked, and a part list whose length
// changed is walked whole.
TEST(PassChain, ARowByPartWalksOnlyThePartsHoldingItsKinds) {
  const auto by_part = [](std::optional<NodeCensus> acts_on, std::optional<NodeCensus> creates) {
    return PassReach{std::move(acts_on), std::move(creates), ItemChanges::None, true};
  };
  const CensusCase cases[] = {
      {"the parts holding a switch",
       [&](CensusChain& c, Log& log) { c.add("switches", true, Names("s", &log), by_part(census_of<SwitchStmt>(), NodeCensus{})); },
       {"s:f", "s:p", "s:b", "s:d", "s:e", "s:K", "s:m", "s:h", "s:one", "s:j"}},
      {"what a pass makes is counted for the parts it walked",
       [&](CensusChain& c, Log& log) {
         c.add("ifs", true, IfToCall{}, by_part(census_of<IfStmt>(), census_of_names({"Number"})))
             .add("numbers", true, Names("n", &log), by_part(census_of_names({"Number"}), NodeCensus{}));
       },
       {"n:f", "n:p", "n:Number"}},
      {"an item a pass leaves unsaid is counted afresh, parts too",
       [&](CensusChain& c, Log& log) {
         c.add("ifs", true, IfToCall{}, by_part(census_of<IfStmt>(), std::nullopt))
             .add("numbers", true, Names("n", &log), by_part(census_of_names({"Number"}), NodeCensus{}));
       },
       {"n:f", "n:p", "n:Number"}},
      {"a part list whose length changed is walked whole",
       [&](CensusChain& c, Log& log) {
         c.add_module_pass("adds", true,
                           [](Module& m) {
                             auto& body = m.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->body->stmts;
                             body.insert(body.begin(), Stmt(ExprStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("z"), false}))}));
                           })
             .reach(PassReach{std::nullopt, NodeCensus{}})
             .add("switches", true, Names("s", &log), by_part(census_of<SwitchStmt>(), NodeCensus{}));
       },
       {"s:f", "s:p", "s:z", "s:a", "s:b", "s:c", "s:d", "s:e", "s:K", "s:m", "s:h", "s:one", "s:j"}},
      {"a pass over the item list, by part",
       [&](CensusChain& c, Log& log) {
         c.add_item_filtered("list", true, Names("l", &log),
                             [](Names& p, Module& m) -> std::optional<ErrorChain> {
                               visit::visit_mut_with(m.body, p);
                               return std::nullopt;
                             },
                             by_part(census_of<SwitchStmt>(), NodeCensus{}));
       },
       {"l:f", "l:p", "l:b", "l:d", "l:e", "l:K", "l:m", "l:h", "l:one", "l:j"}},
      {"what a pass over the item list makes is counted for the parts it walked",
       [&](CensusChain& c, Log& log) {
         c.add_item_filtered("ifs", true, IfToCall{},
                             [](IfToCall& p, Module& m) -> std::optional<ErrorChain> {
                               visit::visit_mut_with(m.body, p);
                               return std::nullopt;
                             },
                             by_part(census_of<IfStmt>(), census_of_names({"Number"})))
             .add("numbers", true, Names("n", &log), by_part(census_of_names({"Number"}), NodeCensus{}));
       },
       {"n:f", "n:p", "n:Number"}},
      {"a pass that rewrites members from their class: every part gains what it makes",
       [&](CensusChain& c, Log& log) {
         struct NumberProps : visit::VisitMut {
           void visit_mut_class(Class& n) override {
             for (auto& member : n.body)
               if (auto* p = member.get_if<ClassProp>()) p->value = Box<Expr>(Expr(Ident{SourceSpan(), Atom("Number"), false}));
             visit::visit_mut_children_with(n, *this);
           }
         };
         PassReach r = by_part(census_of<SwitchStmt>(), census_of_names({"Number"}));
         r.touches_all_parts = true;
         c.add("props", true, NumberProps{}, r)
             .add("numbers", true, Names("n", &log), by_part(census_of_names({"Number"}), NodeCensus{}));
       },
       {"n:f", "n:p", "n:a", "n:b", "n:c", "n:d", "n:e", "n:K", "n:x", "n:Number", "n:m", "n:h", "n:n", "n:i", "n:one",
        "n:j"}},
      {"members a pass only took out of a class leave the others' census as it was",
       [&](CensusChain& c, Log& log) {
         struct DropProps : visit::VisitMut {
           void visit_mut_class(Class& n) override {
             std::erase_if(n.body, [](const ClassMember& m) { return m.is<ClassProp>(); });
             visit::visit_mut_children_with(n, *this);
           }
         };
         PassReach r{census_of<ClassProp>(), NodeCensus{}};
         r.removes_parts = true;
         c.add("drops", true, DropProps{}, r)
             .add("switches", true, Names("s", &log), by_part(census_of<SwitchStmt>(), NodeCensus{}));
       },
       {"s:f", "s:p", "s:b", "s:d", "s:e", "s:K", "s:m", "s:h", "s:one", "s:j"}},
      {"members a pass took out of a class before walking it: the others are walked by their marks",
       [&](CensusChain& c, Log& log) {
         // Takes the properties out of each class it walks, telling where the members left stood.
         struct DropPropsNamed : Names {
           using Names::Names;
           struct Left {
             const List<ClassMember>* list;
             std::vector<std::uint32_t> places;
           };
           const Left* left = nullptr;
           const std::vector<std::uint32_t>* earlier_places(const List<ClassMember>& n) const {
             return left && left->list == &n ? &left->places : nullptr;
           }
           void visit_mut_class(Class& n) override {
             Left here{&n.body, {}};
             for (std::uint32_t j = 0; j < n.body.size(); ++j)
               if (!n.body[j].is<ClassProp>()) here.places.push_back(j);
             std::erase_if(n.body, [](const ClassMember& m) { return m.is<ClassProp>(); });
             const Left* outer = std::exchange(left, &here);
             visit::visit_mut_children_with(n, *this);
             left = outer;
           }
         };
         PassReach r = by_part(census_of<SwitchStmt, ClassProp>(), NodeCensus{});
         r.removes_parts = true;
         c.add("drops", true, DropPropsNamed("d", &log), r)
             .add("switches", true, Names("s", &log), by_part(census_of<SwitchStmt>(), NodeCensus{}));
       },
       {"d:f", "d:p", "d:b", "d:d", "d:e", "d:K", "d:m", "d:h", "d:one", "d:j", "s:f", "s:p", "s:b", "s:d", "s:e",
        "s:K", "s:m", "s:h", "s:one", "s:j"}},
      {"without by part, whole items",
       [&](CensusChain& c, Log& log) { c.add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}}); },
       {"s:f", "s:p", "s:a", "s:b", "s:c", "s:d", "s:e", "s:K", "s:x", "s:g", "s:m", "s:h", "s:n", "s:i", "s:one", "s:j"}},
  };
  run_census_cases(cases,
                   "function f(p) { a; switch (b) {} c; if (d) { switch (e) {} } }"
                   "class K { x = g; m() { switch (h) {} } n() { i; } } function one() { switch (j) {} }",
                   false);
  // A body or a class of a single part is walked by part too.
  const CensusCase single[] = {
      {"one statement, one member",
       [&](CensusChain& c, Log& log) {
         c.add("numbers", true, Names("n", &log), by_part(census_of_names({"Number"}), NodeCensus{}));
       },
       {"n:two", "n:q", "n:Number", "n:three", "n:Number", "n:L", "n:Number"}},
  };
  run_census_cases(single, "function two(q: Number) { r; } function three() { Number; } class L extends Number { s() { t; } }",
                   false);
}

// A row whose pass keeps to its parts walks the parts it acts on without the way down to them
// where what encloses them holds nothing it acts on, once a walk of an item of the same shape
// has met the part list; elsewhere it walks down to them. Walked alone, a part is walked as
// the way down would have walked it.
TEST(PassChain, ARowKeepingToItsPartsWalksThemAloneWhereWhatEnclosesThemHoldsNothingItActsOn) {
  PassReach alone{census_of<IfStmt>() | census_of_names({"Number"}), NodeCensus{}, ItemChanges::None, true};
  alone.parts_alone = true;
  auto item_list = [](auto& p, Module& m) -> std::optional<ErrorChain> {
    visit::visit_mut_with(m.body, p);
    return std::nullopt;
  };
  const CensusCase cases[] = {
      {"alone where it can",
       [&](CensusChain& c, Log& log) { c.add("ifs", true, Names("s", &log), alone); },
       // c, d and L are walked alone (c's `w;` and L's o() are no parts it acts on); b's
       // parameter type holds a name it acts on; a and K are the first of their shapes.
       {"s:a", "s:x", "s:b", "s:p", "s:Number", "s:y", "s:Number", "s:z", "s:u", "s:K", "s:m", "s:k", "s:n", "s:n"}},
      {"alone where it can, through the item list",
       [&](CensusChain& c, Log& log) { c.add_item_filtered("ifs", true, Names("s", &log), item_list, alone); },
       {"s:a", "s:x", "s:b", "s:p", "s:Number", "s:y", "s:Number", "s:z", "s:u", "s:K", "s:m", "s:k", "s:n", "s:n"}},
      {"alone with the pass's work around each item",
       [&](CensusChain& c, Log& log) { c.add_item_filtered("ifs", true, AroundItems("s", &log), item_list, alone); },
       {"s:(", "s:a", "s:x", "s:)", "s:(", "s:b", "s:p", "s:Number", "s:y", "s:Number", "s:)", "s:(", "s:z", "s:)",
        "s:(", "s:u", "s:)", "s:(", "s:K", "s:m", "s:k", "s:)", "s:(", "s:n", "s:n", "s:)"}},
      {"never alone with a walk of the items of its own",
       [&](CensusChain& c, Log& log) { c.add_item_filtered("ifs", true, OwnItems("s", &log), item_list, alone); },
       {"s:item", "s:a", "s:x", "s:item", "s:b", "s:p", "s:Number", "s:y", "s:Number", "s:item", "s:c", "s:z",
        "s:item", "s:d", "s:u", "s:item", "s:K", "s:m", "s:k", "s:item", "s:L", "s:n", "s:n"}},
      {"what a pass makes in the parts it walked alone is counted for them",
       [&](CensusChain& c, Log& log) {
         PassReach r = alone;
         r.creates = census_of_names({"Number"});
         r.acts_on = census_of<IfStmt>();
         c.add("ifs", true, IfToCall{}, r)
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}, ItemChanges::None, true});
       },
       {"n:a", "n:Number", "n:b", "n:p", "n:Number", "n:Number", "n:Number", "n:c", "n:Number", "n:d", "n:Number", "n:K",
        "n:m", "n:Number", "n:L", "n:n", "n:Number"}},
      {"what a pass makes in the parts it walked alone through the item list is counted for them",
       [&](CensusChain& c, Log& log) {
         PassReach r = alone;
         r.creates = census_of_names({"Number"});
         r.acts_on = census_of<IfStmt>();
         c.add_item_filtered("ifs", true, IfToCall{}, item_list, r)
             .add("numbers", true, Names("n", &log), PassReach{census_of_names({"Number"}), NodeCensus{}, ItemChanges::None, true});
       },
       {"n:a", "n:Number", "n:b", "n:p", "n:Number", "n:Number", "n:Number", "n:c", "n:Number", "n:d", "n:Number", "n:K",
        "n:m", "n:Number", "n:L", "n:n", "n:Number"}},
  };
  // A part walked alone is walked at the depth the way down would have reached: the same
  // names at the same depths in items of the same shapes, whichever way they were walked.
  struct Depths : visit::VisitMut {
    explicit Depths(Log* log) : log(log) {}
    Log* log;
    void visit_mut_ident(Ident& n) override {
      if (n.sym == Atom("x") || n.sym == Atom("y")) log->push_back(n.sym.to_string() + "@" + std::to_string(walk_state.depth));
    }
  };
  pass_test::run_in_hygiene_scope([&] {
    const char* src = "function a() { if (x) { y; } } function c() { if (x) { y; } } "
                      "export class K { m() { if (x) { y; } } } export class L { m() { if (x) { y; } } }";
    for (bool through_items : {false, true}) {
      SCOPED_TRACE(through_items ? "through the item list" : "item by item");
      // Also with the census off: every item walked by the pass's own walk of the list.
      Log walked_alone, walked_down, walked_all;
      for (int how : {0, 1, 2}) {
        Module m = pass_test::parse_module(src);
        PassReach r = alone;
        r.parts_alone = how == 0;
        CensusChain chain;
        chain.use_census(how != 2);
        Depths pass(how == 0 ? &walked_alone : how == 1 ? &walked_down : &walked_all);
        if (through_items) chain.add_item_filtered("depths", true, pass, item_list, r);
        else chain.add("depths", true, pass, r);
        ASSERT_TRUE(chain.run(m));
      }
      EXPECT_EQ(walked_alone, walked_down);
      EXPECT_EQ(walked_alone, walked_all);
      ASSERT_EQ(walked_alone.size(), 8u);
      // Items of one shape meet their parts at one depth.
      EXPECT_EQ(walked_alone[0], walked_alone[2]);
      EXPECT_EQ(walked_alone[4], walked_alone[6]);
    }
  });
  run_census_cases(cases,
                   "function a() { if (x) {} } function b(p: Number) { if (y) {} Number; } "
                   "function c() { if (z) {} w; } function d() { t; if (u) {} } "
                   "class K { m() { if (k) {} } } class L { o() {} n() { if (n) {} } }",
                   false);
}

// A pass that walks statement lists itself walks by part where it says its walk of the part
// list is the default one, and walks the item whole where it is not.
TEST(PassChain, APassWalkingItsOwnListsWalksByPartWhereItsWalkIsTheDefault) {
  struct OwnLists : Names {
    using Names::Names;
    void visit_mut_stmts(List<Stmt>& n) override {
      if (!walks_elements_only(n)) log->push_back(tag + ":list");
      VisitMut::visit_mut_stmts(n);
    }
    // A list holding a `debugger;` statement is walked this pass's own way.
    bool walks_elements_only(const List<Stmt>& n) const {
      return std::none_of(n.begin(), n.end(), [](const Stmt& s) { return s.is<DebuggerStmt>(); });
    }
  };
  static_assert(driver::kWalksByPart<OwnLists>);
  const PassReach reach{census_of<SwitchStmt>(), NodeCensus{}, ItemChanges::None, true};
  const CensusCase cases[] = {
      {"per item", [&](CensusChain& c, Log& log) { c.add("own", true, OwnLists("o", &log), reach); },
       {"o:f", "o:p", "o:b", "o:g", "o:list", "o:d", "o:e"}},
      {"through the item list",
       [&](CensusChain& c, Log& log) {
         c.add_item_filtered("own", true, OwnLists("o", &log),
                             [](OwnLists& p, Module& m) -> std::optional<ErrorChain> {
                               visit::visit_mut_with(m.body, p);
                               return std::nullopt;
                             },
                             reach);
       },
       {"o:f", "o:p", "o:b", "o:g", "o:list", "o:d", "o:e"}},
  };
  run_census_cases(cases, "function f(p) { a; switch (b) {} c; } function g() { d; switch (e) {} debugger; }", false);
}

// A part whose census misses what a pass made is an internal error under the test hook, naming
// the pass and the part; a row that walks by part with a pass that rebuilds statement lists
// itself is refused when it is added.
TEST(PassChain, TheCheckHookFindsAStalePartCensus) {
  // What encloses the parts is checked on its own: a name the item holds in a part, put where
  // the parts' census does not reach.
  pass_test::run_in_hygiene_scope([&] {
    Module m = pass_test::parse_module("function f(p) { Number; switch (b) {} }");
    Log log;
    CensusChain chain;
    chain
        .add_module_pass("makes", true,
                         [](Module& mod) {
                           auto& param = mod.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->params[0];
                           param.pat.as<BindingIdent>().id.sym = Atom("Number");
                         })
        .reach(PassReach{std::nullopt, NodeCensus{}})
        .add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}, ItemChanges::None, true});
    chain.check_after_each_pass(true);
    try {
      (void)chain.run(m);
      ADD_FAILURE() << "no internal error";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message(),
                "pass makes left syntax outside the parts of module item 0 that its census does not show: name Number");
    }
  });
  pass_test::run_in_hygiene_scope([&] {
    Module m = pass_test::parse_module("function f() { a; switch (b) {} }");
    Log log;
    CensusChain chain;
    chain
        .add_module_pass("makes", true,
                         [](Module& mod) {
                           auto& body = mod.body[0].as<Stmt>().as<Decl>().as<FnDecl>().function->body->stmts;
                           body[0] = Stmt(SwitchStmt{SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("e"), false})), {}});
                         })
        .reach(PassReach{std::nullopt, NodeCensus{}})
        .add("switches", true, Names("s", &log), PassReach{census_of<SwitchStmt>(), NodeCensus{}, ItemChanges::None, true});
    chain.check_after_each_pass(true);
    try {
      (void)chain.run(m);
      ADD_FAILURE() << "no internal error";
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message(), "pass makes left syntax in part 0 of module item 0 that its census does not show: SwitchStmt");
    }
  });
  struct OwnLists : visit::VisitMut {
    void visit_mut_stmts(List<Stmt>& n) override { visit::visit_mut_children_with(n, *this); }
  };
  CensusChain chain;
  try {
    chain.add("lists", true, OwnLists{}, PassReach{census_of<SwitchStmt>(), NodeCensus{}, ItemChanges::None, true});
    ADD_FAILURE() << "no internal error";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), "row lists walks by part, which its pass cannot");
  }
}

// The traits some passes key on: a value given to a name (untyped or not) that is a number
// expression or an array of them; a division, also deep in a long binary chain; an assignment
// or update of a parameter of a function around it; a static class member; a class accessor;
// a function without a return type returning an object literal from its top level; a declarator
// with neither a type nor a value; a finally block; a test that is a name (or an assignment)
// through parentheses, casts, `!`, `&&` and `||`; a class with a base; a type `any`; a sum that may add a string to a number.
TEST(PassChain, TheCensusNotesTheTraitsPassesKeyOn) {
  using driver::CensusTrait;
  const NodeCensus value = driver::census_of_traits({CensusTrait::NumberValue});
  const NodeCensus untyped = driver::census_of_traits({CensusTrait::NumberValue, CensusTrait::UntypedNumberValue});
  const NodeCensus division = driver::census_of_traits({CensusTrait::Division});
  const NodeCensus assigned = driver::census_of_traits({CensusTrait::ParamAssigned});
  const NodeCensus statics = driver::census_of_traits({CensusTrait::StaticMember});
  const NodeCensus accessor = driver::census_of_traits({CensusTrait::Accessor});
  const NodeCensus returns = driver::census_of_traits({CensusTrait::ObjectReturn});
  const NodeCensus read = driver::census_of_traits({CensusTrait::AssignValue});
  const NodeCensus bare = driver::census_of_traits({CensusTrait::BareDeclarator});
  const NodeCensus finalizer = driver::census_of_traits({CensusTrait::Finalizer});
  const NodeCensus tested = driver::census_of_traits({CensusTrait::TestedName});
  const NodeCensus based = driver::census_of_traits({CensusTrait::ClassWithBase});
  const NodeCensus strict = driver::census_of_traits({CensusTrait::StrictEquality});
  const NodeCensus either = driver::census_of_traits({CensusTrait::LogicalOr});
  const NodeCensus capital = driver::census_of_traits({CensusTrait::CapitalNameRead});
  const NodeCensus uncommon = driver::census_of_traits({CensusTrait::UncommonClassName});
  const NodeCensus any = driver::census_of_traits({CensusTrait::AnyType});
  const NodeCensus sum = driver::census_of_traits({CensusTrait::Sum});
  const struct {
    const char* src;
    NodeCensus traits;
  } cases[] = {
      {"let a = 1;", untyped},
      {"let a = -(2 << 1) + 3;", untyped},
      {"let a = [1, 2];", untyped},
      {"let a: number = 1;", value},
      {"let [a] = 1;", value},
      {"let a = b, c;", bare},
      {"let a = [1, b];", {}},
      {"class K { x = 1; }", untyped},
      {"class K { x: number = 1; y = z; }", value},
      {"f({ k: 1 });", value},
      {"f({ k: 1 + b });", sum},
      {"f(a / b);", division},
      {"f(a + b * (c - d / e) + f);", division | sum},
      {"let a = 1 / 2;", untyped | division},
      {"f(a * b);", {}},
      {"function f(x) { x = y; }", assigned},
      {"function f(x) { x += 1; }", assigned},
      {"function f(x = 1) { return () => x++; }", assigned},
      {"const g = (x) => { x--; };", assigned},
      {"class K { constructor(x: number) { x = 1; } }", assigned},
      {"function f(x) { y = x; }", {}},
      {"function f(x) { [x] = y; }", {}},
      {"function f(x) { x.p = 1; }", {}},
      {"function f(x) {} x = 1;", {}},
      {"x = y;", {}},
      {"--o[k];", {}},
      {"class K { static s() {} }", statics},
      {"class K { static #p; }", statics},
      {"class K { static { f(); } }", statics},
      {"class K { m() {} #n() {} }", {}},
      {"class K { get a(): number { return 1; } }", accessor},
      {"class K { static set a(v: number) {} }", statics | accessor},
      {"o = { get a(): number { return 1; } };", {}},
      {"function f() { if (a) return b; return ({ a: b }); }", returns | tested},
      {"class K { m() { return { a: b } as P; } }", returns},
      {"function f(): P { return { a: b }; }", {}},
      {"function f() { if (a) { return { a: b }; } }", tested},
      // Assignments whose value may be read: all but the whole expression of an expression
      // statement and a for loop's head and step.
      {"if (c) x = 1; else y += 2;", tested},
      {"for (i = 0; i < n; i = i + 1) { x = i; }", {}},
      {"for (i = 0; ; ) { for (j = 0; ; j = j + 1) {} }", {}},
      {"a = b = c;", read},
      {"(x = 1);", read},
      {"x = 1, y = 2;", read},
      {"f(x = 1);", read},
      {"const y = x = 1;", read},
      {"function f() { return x = 1; }", read},
      {"const g = () => x = 1;", read},
      {"while ((m = f()) !== null) {}", read | strict},
      {"for (; (k = g()); ) {}", read | tested},
      {"for (i = (j = 0); ; ) {}", read},
      {"o = { get a(): number { return this.b = 1; } };", read},
      // Declarations of a plain name with neither a type nor a value, but for the name a
      // for-in or for-of loop's head gives the elements.
      {"var t;", bare},
      {"let a: number, b: string;", {}},
      {"let [a] = b, { c } = d;", {}},
      {"function f() { if (a) { let t; } }", bare | tested},
      {"for (const k in o) {}", {}},
      {"for (let x of xs) { f(x); }", {}},
      {"for (let x of xs) { let t; }", bare},
      {"for (const a of xs) for (const b of ys) {}", {}},
      {"for (x of xs) { var t; }", bare},
      {"for (let i; ; ) {}", bare},
      // A try statement with a finally block, also one nested in a catch clause.
      {"try { a(); } finally { b(); }", finalizer},
      {"try { a(); } catch (e) { b(); }", {}},
      {"try { a(); } catch (e) { try { b(); } finally { c(); } }", finalizer},
      {"class K { m() { try {} catch (e) {} } }", {}},
      // Tests of names and of members, and tests that compare or call.
      {"if (!(a as boolean) || (b || c!)) {}", tested | either},
      {"while (!done) {}", tested},
      {"do {} while (go);", tested},
      {"f(ok ? 1 : 2);", tested},
      {"function f() { if (a > b || f(c) || !g.h) {} while (a < 1) {} f(x ? 1 : 2); }", tested | either},
      {"function f() { if (a > b || f(c) || !g.h) {} while (a < 1) {} }", tested | either},
      {"function f() { if (a > b || f(c) || !g.h()) {} while (a?.b < 1) {} }", either},
      {"if (a?.b) {}", tested},
      {"for (; k < 3; ) {}", {}},
      {"let t = 1, u;", untyped | bare},
      // Classes that extend another, declared or as expressions, at any depth.
      {"class K extends B {}", based | capital},
      {"function f() { return class extends B {}; }", based | capital},
      {"class K { m() { class In extends K {} } }", based | capital},
      {"class K implements I {}", capital},
      // Names that may read a class as a value: an identifier or a shorthand property of a
      // capitalised name the census does not count, and class declarations of any other name.
      {"f(A);", capital},
      {"const o = { A };", capital},
      {"f(Number, a.B);", {}},
      {"let a: A = b;", {}},
      {"class K {}", {}},
      {"class k {}", uncommon},
      {"function f() { class Map {} }", uncommon},
      {"class _K { m() { return K; } }", uncommon | capital},
      // Strict equalities, at any depth; loose ones are none.
      {"f(a === b);", strict},
      {"class K { m() { return () => [x !== 1]; } }", strict},
      {"if (a == b || c != d) {}", either},
      // A `||` read as a value, at any depth.
      {"class K { m() { return () => [a || 1]; } }", either},
      // A type written `any`, wherever it stands; `unknown` is none.
      {"let a: any = null;", any},
      {"function f(v: any) {}", any},
      {"class K { m(): Promise<any[]> { return p; } }", any},
      {"let a: unknown = b;", {}},
      // A `+` that may add a string to a number, at any depth, and a `+=` read as a value; a
      // `+` of a literal string or template, or with a literal number, is none.
      {"class K { m() { return () => [a + b]; } }", sum},
      {"f(1 + (n));", sum},
      {"f(s += t);", read | sum},
      {"s += t;", {}},
      {"f(\"k\" + n, `t${n}` + n, n + 1, s - t);", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(c.src);
      // Counted without the reads of classes, the rest is the same.
      EXPECT_EQ(driver::take_census(m.body[0], true).traits(), c.traits.traits());
      EXPECT_EQ(driver::take_census(m.body[0]).traits(), without(c.traits, capital | uncommon).traits());
    });
  }
  // Parentheses of expressions are counted, those of types are not.
  const struct {
    const char* src;
    bool parens;
  } paren_cases[] = {
      {"f((a));", true},
      {"x = (y = 1);", true},
      {"f(a);", false},
      {"let t: (number | string)[] = [];", false},
  };
  for (const auto& c : paren_cases) {
    SCOPED_TRACE(c.src);
    pass_test::run_in_hygiene_scope([&] {
      Module m = pass_test::parse_module(c.src);
      EXPECT_EQ(driver::take_census(m.body[0]).meets(census_of<ParenExpr>()), c.parens);
    });
  }
  // A division at the far end of a long chain is found without the census walk stopping.
  Box<Expr> e(BinExpr{SourceSpan(), BinaryOperator::Div, SourceSpan(), Box<Expr>(Expr(Ident{SourceSpan(), Atom("a"), false})),
                      Box<Expr>(Expr(Ident{SourceSpan(), Atom("b"), false}))});
  for (int i = 0; i < 50000; ++i) {
    e = Box<Expr>(BinExpr{SourceSpan(), i % 2 ? BinaryOperator::Add : BinaryOperator::Mul, SourceSpan(), std::move(e),
                          Box<Expr>(Expr(Ident{SourceSpan(), Atom("c"), false}))});
  }
  Module m;
  m.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(e)})));
  NodeCensus deep;
  zek::testing::run_on_stack(8u << 20, [&] { deep = driver::take_census(m.body[0]); });
  EXPECT_FALSE(visit::take_walk_too_deep());
  EXPECT_EQ(deep.traits(), (division | sum).traits());
  EXPECT_EQ(deep.kinds, 0u);
}

// Chains of every kind the census notes a link of (assignments, conditionals, `as`, optional
// accesses, `await`, unary operators, else-if and nested loops), far longer than a walk could
// nest: counted in one activation, to the same census as two links of each.
TEST(PassChain, TheCensusCountsLongChainsWhole) {
  auto chain = [](int links) {
    auto name = [](const char* n) { return Box<Expr>(Expr(Ident{SourceSpan(), Atom(n), false})); };
    Box<Expr> e(BinExpr{SourceSpan(), BinaryOperator::Div, SourceSpan(), name("a"), name("b")});
    for (int i = 0; i < links; ++i) {
      switch (i % 6) {
        case 0: e = Box<Expr>(AssignExpr{SourceSpan(), AssignOperator::AddAssign, AssignLeft(name("x")), std::move(e)}); break;
        case 1: e = Box<Expr>(CondExpr{SourceSpan(), name("t"), name("u"), std::move(e)}); break;
        case 2: e = Box<Expr>(UnaryExpr{SourceSpan(), UnaryOperator::Bang, std::move(e)}); break;
        case 3: e = Box<Expr>(AwaitExpr{SourceSpan(), std::move(e)}); break;
        case 4: e = Box<Expr>(TsAsExpr{SourceSpan(), false, std::move(e), Box<TsType>(TsType(TsKeywordType{SourceSpan(), TsKeywordKind::TsAnyKeyword}))}); break;
        default:
          e = Box<Expr>(OptChainExpr{SourceSpan(), SourceSpan(), Box<OptChainTarget>(OptChainTarget(MemberExpr{SourceSpan(), std::move(e), MemberKey(Ident{SourceSpan(), Atom("p"), false})}))});
          break;
      }
    }
    Stmt s(ExprStmt{SourceSpan(), std::move(e)});
    for (int i = 0; i < links; ++i) {
      if (i % 2) s = Stmt(IfStmt{SourceSpan(), name("c"), Box<Stmt>(Stmt(EmptyStmt{SourceSpan()})), Box<Stmt>(std::move(s))});
      else s = Stmt(ForStmt{SourceSpan(), std::nullopt, std::nullopt, std::nullopt, Box<Stmt>(std::move(s))});
    }
    Module m;
    m.body.push_back(ModuleItem(std::move(s)));
    return m;
  };
  Module small = chain(12), large = chain(60000);
  NodeCensus want, got;
  want = driver::take_census(small.body[0]);
  zek::testing::run_on_stack(8u << 20, [&] { got = driver::take_census(large.body[0]); });
  EXPECT_FALSE(visit::take_walk_too_deep());
  EXPECT_EQ(got, want);
  EXPECT_NE(want, NodeCensus::everything());
}

// An item nested past what the census walk follows (array literals in array literals, which
// it walks recursively) counts as holding everything: the passes still walk it, and the stop
// of the census walk is not taken for one of theirs.
TEST(PassChain, AnItemTooDeepToCountHoldsEverything) {
  Box<Expr> e(Ident{SourceSpan(), Atom("a"), false});
  for (int i = 0; i < 50000; ++i) {
    List<Opt<ExprOrSpread>> elems;
    elems.push_back(ExprOrSpread{std::nullopt, std::move(e)});
    e = Box<Expr>(ArrayLit{SourceSpan(), std::move(elems)});
  }
  Module m;
  m.body.push_back(ModuleItem(Stmt(ExprStmt{SourceSpan(), std::move(e)})));
  EXPECT_EQ(driver::take_census(m.body[0]), NodeCensus::everything());
  EXPECT_FALSE(visit::take_walk_too_deep());
  Log log;
  CensusChain chain;
  chain.add_module_pass("switches", true, [&](Module&) { log.push_back("ran"); })
      .reach(PassReach{census_of<SwitchStmt>(), NodeCensus{}});
  std::expected<void, ErrorChain> r;
  zek::testing::run_on_stack(8u << 20, [&] { r = chain.run(m); });
  EXPECT_TRUE(r);
  EXPECT_EQ(log, Log{"ran"});
}

}  // namespace
