// Generated expressions over literals of every type, through the expression and branch
// simplifiers: Node must print the same for every expression before and after.
#include <gtest/gtest.h>

#include "opt_test_support.h"
#include "transforms/optimization/branch_simplifier.h"
#include "transforms/optimization/dce.h"
#include "transforms/optimization/expr_simplifier.h"

using namespace zek;
using namespace zek::opt_test;

namespace {

const char* const kLiterals[] = {
    "0",      "(-0)",   "1",         "2.5",     "(-3)",   "NaN",     "Infinity", "(-Infinity)", "4294967296", "1e21",
    "''",     "'a'",    "'12'",      "' 0x1F '", "'-2147483649'", "'\\u00e9\\ud83d\\ude00'", "true", "false", "null",
    "undefined", "void 0", "[]",     "[1]",     "[1, 2]", "[null]",  "[, 1]",    "({})",        "({a: 1})",   "1n",
    "/r/",    "`t`",    "'abc'",     "[[1], 2]", "0.1",
};
const char* const kBinary[] = {"+",  "-",  "*",   "/",   "%",   "**", "|",  "^",   "&",   "<<",  ">>", ">>>", "==",
                               "===", "!=", "!==", "<",   "<=",  ">",  ">=", "&&",  "||",  "??"};
const char* const kUnary[] = {"-", "+", "!", "~", "typeof ", "void "};

std::vector<std::string> expressions() {
  const size_t n = std::size(kLiterals);
  std::vector<std::string> out;
  for (const char* u : kUnary)
    for (const char* l : kLiterals) out.push_back(std::string(u) + l);
  for (size_t i = 0; i < std::size(kBinary); ++i)
    for (size_t k = 0; k < 14; ++k)
      out.push_back(std::string(kLiterals[(i * 7 + k) % n]) + " " + kBinary[i] + " " + kLiterals[(i * 3 + k * 5) % n]);
  for (const char* l : kLiterals) {
    out.push_back(std::string("(") + l + ").length");
    out.push_back(std::string("(") + l + ")[0]");
    out.push_back(std::string("(") + l + ")[1]");
    out.push_back(std::string("(") + l + " ? 'y' : 'n')");
    out.push_back(std::string("(") + l + ", 'seq')");
    // Operands with effects: the effects must still run, once, in order.
    out.push_back(std::string("(log(), ") + l + ") + 'x'");
    out.push_back(std::string("'x' + void log() + ") + l);
    out.push_back(std::string("[log(), ") + l + "][1]");
    out.push_back(std::string("({a: log(), b: ") + l + "}).b");
    out.push_back(std::string("!(log(), ") + l + ")");
  }
  return out;
}

TEST(GeneratedExpressions, SameOutputInNode) {
  std::vector<std::string> exprs = expressions();
  std::string src = "function log() { console.log('L'); return 1; }\n";
  for (const std::string& e : exprs)
    src += "try { console.log(show(" + e + ")); } catch (e) { console.log('throw ' + e.constructor.name); }\n";
  Pass pass = [](Env& env, ast::Module& m) {
    opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{});
    s.visit_mut_module_items(m.body);
    opt::BranchSimplifier b(env.unresolved, {}, false);
    b.visit_mut_module_items(m.body);
  };
  std::string before = canonical(src, false);
  std::string after = run_pass(pass, src, false);
  EXPECT_NE(before, after);  // something was folded
  std::vector<std::string> outs = run_in_node({before, after});
  ASSERT_NE(outs[0], "<node failed>");
  auto split = [](const std::string& s) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
      if (c == '|') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += c;
      }
    }
    parts.push_back(cur);
    return parts;
  };
  std::vector<std::string> a = split(outs[0]), b = split(outs[1]);
  ASSERT_EQ(a.size(), b.size());
  // Lines of effects ("L") come before the value of their expression; compare in order.
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i], b[i]) << "line " << i;
  EXPECT_GE(a.size(), exprs.size());
}

}  // namespace

namespace {

// A program of everyday code with constants to fold, dead branches, switches and unused
// declarations: every pass of the optimizer in a row must leave what it prints unchanged.
TEST(GeneratedExpressions, WholePipelineKeepsAProgramsOutput) {
  const char* src = kTypicalUnit;
  Pass all = [](Env& env, ast::Module& m) {
    opt::ExprSimplifier s(env.unresolved, opt::ExprSimplifierConfig{});
    s.visit_mut_module_items(m.body);
    opt::BranchSimplifier b(env.unresolved, {}, false);
    b.visit_mut_module_items(m.body);
    opt::DceConfig cfg;
    cfg.drop_unused_var_decls = true;
    opt::run_dce(m, cfg, env.unresolved);
  };
  std::string before = canonical(src, false);
  std::string after = run_pass(all, src, false);
  EXPECT_LT(after.size(), before.size());
  std::vector<std::string> outs = run_in_node({before, after});
  ASSERT_NE(outs[0], "<node failed>");
  EXPECT_EQ(outs[0], outs[1]) << after;
}

}  // namespace
