// Settled statements: the expression simplifier notes the statements the branch simplifier
// would leave as they are, and the branch simplifier leaves them out. Which statements are
// noted, that leaving them out changes no output over generated programs, and that the
// checking mode catches a note that does not hold.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "ast/span.h"
#include "common/diagnostics.h"
#include "opt_test_support.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/expr_simplifier.h"

using namespace zek;
using namespace zek::opt_test;
using ast::Module;

namespace transforms_optimization_settled_statements_test {

// Both simplifiers over `m`; with `notes`, the first notes settled statements there and the
// second leaves them out (or, with `check`, walks them and fails on a change).
void simplify(Env& env, Module& m, opt::SettledStatements* notes, bool check = false) {
  opt::ExprSimplifier e(env.unresolved, opt::ExprSimplifierConfig{});
  e.settled_out = notes;
  e.visit_mut_module_items(m.body);
  opt::BranchSimplifier b(env.unresolved, {}, false);
  b.settled = notes;
  b.check_settled = check;
  b.visit_mut_module_items(m.body);
}

opt::SettledStatements notes_for(Env& env) {
  return opt::SettledStatements(opt::make_expr_context(env.unresolved, {}, false));
}

// Runs the expression simplifier over the module, noting the statements it leaves settled.
opt::SettledStatements simplify_noting(Env& env, Module& m) {
  opt::SettledStatements notes = notes_for(env);
  opt::ExprSimplifier e(env.unresolved, opt::ExprSimplifierConfig{});
  e.settled_out = &notes;
  e.visit_mut_module_items(m.body);
  return notes;
}

// The source printed after both simplifiers ran with notes handed from one to the other, and
// after they ran with every statement walked.
std::pair<std::string, std::string> printed_with_and_without_notes(const std::string& src) {
  Env env;
  Module fast = parse(env, src);
  opt::SettledStatements notes = notes_for(env);
  simplify(env, fast, &notes);
  Module full = parse(env, src);
  simplify(env, full, nullptr);
  return {print(fast), print(full)};
}

// The statements of the first function's body.
ast::List<ast::Stmt>& body_of_first_fn(Module& m) {
  return m.body[0].as<ast::Stmt>().as<ast::Decl>().as<ast::FnDecl>().function->body->stmts;
}

TEST(SettledStatements, WhichStatementsAreNoted) {
  struct Row {
    const char* stmt;
    bool noted;
  };
  const Row rows[] = {
      {"var a = 1, b = g;", true},
      {"let { p, q: [r] } = o;", true},
      {"x += 2 * 3;", true},
      {"x = y;", true},
      {"x = x + 1;", true},
      {"g(1 + 2);", true},
      {"'directive-like';", true},
      {"return a ? b : c;", true},
      {"throw new Error('e');", true},
      {"var f = () => a + 1;", true},
      {"x = x;", false},
      {"a, b;", false},
      {"1;", false},
      {"a + b;", false},
      {"var {} = o;", false},
      {"var [] = [];", false},
      {"var { p = 1 } = o;", false},
      {"var [p = undefined] = o;", false},
      {"({} = o);", false},
      {"return a ? undefined : b;", false},
      {"return a ? void 0 : b;", false},
      {"var h = function () { return 1; };", false},
      {"g(() => { return 1; });", false},
      {"var k = class { m() {} };", false},
      {"if (a) g();", false},
      {"{ g(); }", false},
      {";", false},
      {"L: g();", false},
  };
  for (const Row& row : rows) {
    Env env;
    Module m = parse(env, std::string("function f(a, b, c, o, x, y) { ") + row.stmt + " }");
    opt::SettledStatements notes = simplify_noting(env, m);
    const ast::List<ast::Stmt>& body = body_of_first_fn(m);
    ASSERT_FALSE(body.empty()) << row.stmt;
    EXPECT_EQ(notes.holds(body[0]), row.noted) << row.stmt;
    // The search by where a statement starts finds the same.
    EXPECT_EQ(notes.noted(body[0]), row.noted) << row.stmt;
  }
}

// Notes taken under another context are not used: pure names change which results go.
TEST(SettledStatements, NotesOfAnotherContextAreNotUsed) {
  Env env;
  Module m = parse(env, "function f() { pure(); }");
  opt::SettledStatements notes = simplify_noting(env, m);
  ASSERT_TRUE(notes.holds(body_of_first_fn(m)[0]));
  opt::BranchSimplifier b(env.unresolved, {Atom("pure")}, false);
  b.settled = &notes;
  b.visit_mut_module_items(m.body);
  EXPECT_EQ(print(m), canonical("function f() {}"));
}

// A note that does not hold is caught by the checking mode, and a statement built in the
// place of a noted one is not taken for it.
TEST(SettledStatements, CheckingModeFailsOnAWrongNote) {
  {
    Env env;
    Module m = parse(env, "function f(a) { a, 1; }");
    opt::SettledStatements notes = notes_for(env);
    notes.note(body_of_first_fn(m)[0]);
    opt::BranchSimplifier b(env.unresolved, {}, false);
    b.settled = &notes;
    b.check_settled = true;
    EXPECT_THROW(b.visit_mut_module_items(m.body), InternalError);
  }
  {
    Env env;
    Module m = parse(env, "function f(a) { g(a); }");
    opt::SettledStatements notes = notes_for(env);
    ast::Stmt& s = body_of_first_fn(m)[0];
    notes.note(s);
    s = ast::Stmt(ast::EmptyStmt{ast::span_of(s)});
    EXPECT_FALSE(notes.holds(s));
    EXPECT_FALSE(notes.noted(s));
  }
}

// The branch simplifier takes the notes in the order the statements are met; a statement met
// out of that order, or asked for again, is still found, and one built in a noted statement's
// place is not taken for it.
TEST(SettledStatements, NotesAreTakenInAnyOrder) {
  struct Row {
    std::vector<int> order;  // statement indexes asked for, in turn; -1 asks for a rebuilt one
    std::vector<bool> taken;
  };
  const Row rows[] = {
      {{0, 1, 2}, {true, true, true}},
      {{1, 0, 2}, {true, true, true}},
      {{2, 1, 0}, {true, true, true}},
      {{0, 0, 1, 1, 2}, {true, true, true, true, true}},
      {{0, -1, 2}, {true, false, true}},
      {{-1, 0, 2}, {false, true, true}},
  };
  for (const Row& row : rows) {
    Env env;
    Module m = parse(env, "function f(a) { g(1); g(2); g(3); }");
    opt::SettledStatements notes = simplify_noting(env, m);
    ast::List<ast::Stmt>& body = body_of_first_fn(m);
    ASSERT_EQ(body.size(), 3u);
    // A statement of another kind built where the second one was.
    ast::Stmt rebuilt = ast::Stmt(ast::EmptyStmt{ast::span_of(body[1])});
    for (size_t k = 0; k < row.order.size(); ++k) {
      const int i = row.order[k];
      if (i < 0) std::swap(body[1], rebuilt);
      EXPECT_EQ(notes.take(body[i < 0 ? 1 : i]), row.taken[k]) << "row step " << k;
      if (i < 0) std::swap(body[1], rebuilt);
    }
  }
}

// Programs made of the shapes the notes look at: leaving the settled statements out gives the
// output of walking them all, and the checking mode finds no noted statement that changes.
class ProgramGen {
 public:
  explicit ProgramGen(unsigned seed) : rng_(seed) {}
  std::string program(const std::string& fn = "main") {
    return "function " + fn + "(a, b, o, x) {\n" + fn_body(0, 3 + pick(8)) + "}\n";
  }
  // A module of several items: functions as `program` makes them, some exported, exported
  // constants, and statements at the top level (where a return would be a throw).
  std::string module() {
    std::string out;
    const int items = 2 + pick(5);
    for (int i = 0; i < items; ++i) {
      const std::string k = std::to_string(i);
      switch (pick(4)) {
        case 0: out += program("main" + k); break;
        case 1: out += "export " + program("main" + k); break;
        case 2: out += "export const c" + k + " = " + expr(0) + ";\n"; break;
        default: out += stmts(0, 1 + pick(3)); break;
      }
    }
    return out;
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string name() {
    static const char* names[] = {"a", "b", "o", "x", "undefined", "NaN"};
    return names[pick(6)];
  }
  std::string expr(int depth) {
    switch (pick(depth > 2 ? 6 : 22)) {
      case 0: return std::to_string(pick(5));
      case 1: return name();
      case 2: return "'s" + std::to_string(pick(3)) + "'";
      case 3: return "void 0";
      case 4: return pick(2) ? "true" : "null";
      case 5: return name() + ".p";
      case 6: return expr(depth + 1) + " + " + expr(depth + 1);
      case 7: return "(" + expr(depth + 1) + ", " + expr(depth + 1) + ")";
      case 8: return expr(depth + 1) + " ? " + expr(depth + 1) + " : " + expr(depth + 1);
      case 9: return "(" + name() + " ? undefined : void 0)";
      case 10: return "(function (p = " + expr(depth + 1) + ") { " + fn_body(depth + 1, 1 + pick(2)) + " })";
      case 11: return "((q) => " + expr(depth + 1) + ")";
      case 12: return "((q = void 0) => q)";
      case 13: return "(({ r = undefined } = o) => r)";
      case 14: return "[...[1, " + expr(depth + 1) + "]]";
      case 15: return "({ ...{ k: 1 }, m: " + expr(depth + 1) + " })";
      case 16: return "'abc'.length";
      case 17: return "g(" + expr(depth + 1) + ")";
      case 18: return "(" + name() + " = " + expr(depth + 1) + ")";
      case 19: return "([" + name() + "] = [" + expr(depth + 1) + "])";
      case 20: return "(class { m() { " + fn_body(depth + 1, 1) + " } })";
      default: return "!" + expr(depth + 1);
    }
  }
  std::string stmts(int depth, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
      const std::string v = "v" + std::to_string(next_++);
      switch (pick(depth > 1 ? 14 : 24)) {
        case 0: out += "var " + v + " = " + expr(depth) + ";\n"; break;
        case 1: out += "let { " + v + " = " + expr(depth) + " } = o;\n"; break;
        case 2: out += "const [" + v + "] = [" + expr(depth) + "];\n"; break;
        case 3: out += "var {} = " + expr(depth) + ";\n"; break;
        case 4: out += expr(depth) + ";\n"; break;
        case 5: out += "x = x;\n"; break;
        case 6: out += "x = " + expr(depth) + ";\n"; break;
        case 7: out += "({} = " + expr(depth) + ");\n"; break;
        case 8: out += "x += " + expr(depth) + ";\n"; break;
        case 9: out += "g(" + expr(depth) + ");\n"; break;
        case 10: out += (in_fn_ ? "return " : "throw ") + expr(depth) + ";\n"; break;
        case 11: out += "'d';\n"; break;
        case 12: out += "throw " + expr(depth) + ";\n"; break;
        case 13: out += ";\n"; break;
        case 14: out += "if (" + expr(depth) + ") { " + stmts(depth + 1, 1 + pick(3)) + " } else { " + stmts(depth + 1, pick(2)) + " }\n"; break;
        case 15: out += "{ " + stmts(depth + 1, pick(3)) + " }\n"; break;
        case 16: out += "while (" + expr(depth) + ") { " + stmts(depth + 1, 1 + pick(2)) + " break; }\n"; break;
        case 17: out += "do { " + stmts(depth + 1, 1 + pick(2)) + " } while (" + expr(depth) + ");\n"; break;
        case 18: out += "switch (" + expr(depth) + ") { case 1: " + stmts(depth + 1, 1 + pick(2)) + " default: " + stmts(depth + 1, 1) + " }\n"; break;
        case 19: out += "l" + v + ": { " + stmts(depth + 1, 1 + pick(2)) + " }\n"; break;
        case 20: out += "try { " + stmts(depth + 1, pick(2)) + " } catch (e) { " + stmts(depth + 1, 1) + " }\n"; break;
        case 21: out += "function " + v + "(p) { " + fn_body(depth + 1, 1 + pick(3)) + " }\n"; break;
        case 22: out += "for (let i = 0; i < 2; i++) { " + stmts(depth + 1, 1 + pick(2)) + " }\n"; break;
        default: out += "if (" + name() + ") " + expr(depth) + "; else { " + stmts(depth + 1, 1) + " }\n"; break;
      }
    }
    return out;
  }

  // Statements of a function body.
  std::string fn_body(int depth, int count) {
    const bool was = in_fn_;
    in_fn_ = true;
    std::string out = stmts(depth, count);
    in_fn_ = was;
    return out;
  }

  std::mt19937 rng_;
  int next_ = 0;
  bool in_fn_ = false;
};

TEST(SettledStatements, LeftOutStatementsChangeNothing) {
  for (unsigned seed = 0; seed <= 1500; ++seed) {
    const std::string src = seed == 1500 ? std::string(kTypicalUnit) : ProgramGen(seed).program();
    const auto [fast, full] = printed_with_and_without_notes(src);
    ASSERT_EQ(fast, full) << src;
    Env env;
    Module checked = parse(env, src);
    opt::SettledStatements check_notes = notes_for(env);
    ASSERT_NO_THROW(simplify(env, checked, &check_notes, true)) << src;
  }
}

// Both simplifiers item by item (simplify_module_items) over modules of several items: the
// output of one run after the other, with notes handed over and without, and the checking
// mode finds no noted statement that changes.
std::string printed_item_by_item(const std::string& src, bool with_notes, bool check = false) {
  Env env;
  Module m = parse(env, src);
  opt::SettledStatements notes = notes_for(env);
  opt::ExprSimplifier e(env.unresolved, opt::ExprSimplifierConfig{});
  opt::BranchSimplifier b(env.unresolved, {}, false);
  if (with_notes) {
    e.settled_out = &notes;
    b.settled = &notes;
    b.check_settled = check;
  }
  opt::simplify_module_items(e, b, m.body);
  return print(m);
}

std::string printed_one_after_the_other(const std::string& src, bool with_notes) {
  Env env;
  Module m = parse(env, src);
  opt::SettledStatements notes = notes_for(env);
  simplify(env, m, with_notes ? &notes : nullptr);
  return print(m);
}

TEST(SimplifyModuleItems, MatchesOneRunAfterTheOther) {
  std::vector<std::string> sources = {
      std::string(kTypicalUnit),
      // Folds across the items: a jump at the top level (a function and `var` names after it
      // are kept), an export that runs code after one, blocks spliced in, a known test.
      "function a(x) { if (false) g(); return x; } throw e; function b() { if (0) h(); } var v = 1, w; g();",
      "g(1 + 2); throw e; export const k = 1 + 2; function c() { return void 0; }",
      "{ f(1); } { let z = 2; g(z); } if (true) { var y = 3; } else { h(); } export function d() { do { g(); } while (false); }",
      "L: { if (a) break L; g(); } switch (1) { case 1: g(); } export default function () { while (0) {} }",
      "",
  };
  for (unsigned seed = 0; seed < 800; ++seed) sources.push_back(ProgramGen(seed).module());
  for (const std::string& src : sources) {
    for (const bool with_notes : {false, true})
      ASSERT_EQ(printed_item_by_item(src, with_notes), printed_one_after_the_other(src, with_notes)) << src;
    ASSERT_NO_THROW(printed_item_by_item(src, true, true)) << src;
  }
}

}  // namespace

namespace transforms_optimization_settled_statements_test {

// A `do { } while (false)` whose body holds only settled statements is not visited again:
// the output is the same as with every statement walked, the list flag included (it decides
// whether a later nested list drops literal statements).
TEST(SettledStatements, SettledLoopBodiesNeedNoSecondVisit) {
  const char* const sources[] = {
      "function f(a) { do { g(a); var v = a; } while (false); }",
      "function f(a) { if (a) do { g(a); } while (false); else { 1n; } }",
      "function f(a) { if (a) do { } while (false); else { 1n; } }",
      "function f(a) { if (a) do { g(a); return a; } while (false); else { 1n; } }",
      "function f(a) { do { g(a); throw a; } while (false); h(); }",
      "function f(a) { do { g(a); } while (false); 2; }",
  };
  for (const char* src : sources) {
    const auto [fast, full] = printed_with_and_without_notes(src);
    EXPECT_EQ(fast, full) << src;
  }
}

}  // namespace
