// Constant propagation and global inlining: tables of source and printed output.
#include <gtest/gtest.h>

#include <cstdlib>

#include "opt_test_support.h"
#include "transforms/optimization/constant_propagation.h"
#include "transforms/optimization/global_inlining.h"

using namespace zek;
using namespace zek::ast;
using namespace zek::opt_test;

namespace transforms_optimization_propagation_and_inlining_test {

void propagate(Env&, Module& m) {
  opt::ConstantPropagator p;
  p.visit_mut_module_items(m.body);
}

// The first statement's declaration carries no source position, as a synthesised one would.
void propagate_synthesised(Env& env, Module& m) {
  m.body[0].as<Stmt>().as<Decl>().as<Box<VarDecl>>()->span = SourceSpan();
  propagate(env, m);
}

TEST(ConstantPropagation, Table) {
  check_table(propagate, {
      {"const A = 1; console.log(A);", "const A = 1; console.log(1);", true},
      {"const B = 'b'; f(B);", "const B = 'b'; f(B);"},
      {"const A = 1, C = A; f(C);", "const A = 1, C = A; f(C);"},
      {"const A = 2; function f() { return A * 2; } console.log(f());", "const A = 2; function f() { return 2 * 2; } console.log(f());", true},
      {"function f() { const L = 1; } g(L);", "function f() { const L = 1; } g(L);"},
      {"function f() { { const L = true; } return L; }", "function f() { { const L = true; } return L; }"},
      {"function f() { { const L = true; g(L); } }", "function f() { { const L = true; g(true); } }"},
      {"const A = 1; x = A; A = 2;", "const A = 1; x = A; A = 2;"},
      {"const A = 1; f(-A + typeof A);", "const A = 1; f(-1 + typeof 1);"},
      // A literal operand of ++ would not even parse.
      {"const A = 1; try { A++; } catch (e) { console.log('threw'); }", "const A = 1; try { A++; } catch (e) { console.log('threw'); }", true},
      {"const A = null; console.log(JSON.stringify({ A }));", "const A = null; console.log(JSON.stringify({ A: null }));", true},
      {"const A = 1; export { A };", "const A = 1; export { A };"},
      {"let A = 1, B = 2; var C = 3; f(A, B, C);", "let A = 1, B = 2; var C = 3; f(A, B, C);"},
  });
  check_table(propagate_synthesised, {
      {"const a = b; export { a };", "const a = b; export { b as a };"},
      {"const a = b; export { a as c }; f(a);", "const a = b; export { b as c }; f(b);"},
  });
}

// The functions of the module's scope noted and walked after the module's statements, in the
// reverse order, as the bundler walks them on its pool: each sees the constants known where it
// stands, and no later one.
void propagate_noted(Env&, Module& m) {
  opt::ConstantPropagator p;
  p.note_functions();
  p.visit_mut_module_items(m.body);
  for (auto it = p.noted().rbegin(); it != p.noted().rend(); ++it) p.walk_noted(*it);
}

TEST(ConstantPropagation, FunctionsWalkedApart) {
  const std::vector<Case> cases = {
      {"const A = 2; function f() { return A * 2; } console.log(f());", "const A = 2; function f() { return 2 * 2; } console.log(f());", true},
      // A function met before the constant does not see it, as in one walk.
      {"function f() { return A; } const A = 1; g(A);", "function f() { return A; } const A = 1; g(1);"},
      {"const A = 1; class C { m() { return A; } n = A; } const B = true; function g() { return B && A; }",
       "const A = 1; class C { m() { return 1; } n = 1; } const B = true; function g() { return true && 1; }"},
      // Functions inside a noted one are walked with it, in its scope.
      {"const A = 1; function f() { const L = null; return function () { return [A, L]; }; }",
       "const A = 1; function f() { const L = null; return function () { return [1, null]; }; }"},
      // An arrow function's body is the module's own code: its constants count where they stand.
      {"const h = () => { const K = 3; }; function f() { return K; } const A = 1; const g = function () { return A; };",
       "const h = () => { const K = 3; }; function f() { return K; } const A = 1; const g = function () { return 1; };"},
      {"const A = 1; export function f() { return A; } export default function () { return A; }",
       "const A = 1; export function f() { return 1; } export default function () { return 1; }"},
  };
  check_table(propagate_noted, cases);
  check_table(propagate, cases);
}

Pass inline_with(std::optional<opt::GlobalPassOption> options) {
  return [options](Env&, Module& m) {
    opt::GlobalInliner g = opt::GlobalInliner::from_options(options);
    g.run(m.body);
  };
}

TEST(GlobalInlining, Table) {
  opt::GlobalPassOption o;
  o.vars = {{"DEBUG", "true"}, {"A", "B"}, {"B", "2"}, {"S", "'x'"}, {"N", "  1e3 "}, {"W", "two words"},
            {"SELF", "SELF"}, {"P", "Q"}, {"Q", "P"}, {"NEG", "-5"}};
  o.envs = std::vector<std::pair<std::string, std::string>>{{"MODE", "prod"}};
  check_table(inline_with(o), {
      {"if (DEBUG) f();", "if (true) f();"},
      {"const DEBUG = false; if (DEBUG) f();", "const DEBUG = false; if (DEBUG) f();"},
      {"x = A;", "x = 2;"},
      {"x = S; y = N; z = NEG;", "x = \"'x'\"; y = 1000; z = -5;"},
      {"x = { DEBUG };", "x = { DEBUG: true };"},
      {"let DEBUG = 1; x = { DEBUG };", "let DEBUG = 1; x = { DEBUG };"},
      {"x = process.env.MODE; y = import.meta.env.MODE; z = process.env['MODE'];", "x = 'prod'; y = 'prod'; z = 'prod';"},
      {"x = process.env.OTHER; y = process.env[k];", "x = null; y = process.env[k];"},
      {"process.env.MODE = 'a'; DEBUG = 1; g.field = DEBUG;", "process.env.MODE = 'a'; DEBUG = 1; g.field = true;"},
      {"x = typeof DEBUG;", "x = typeof true;"},
      {"x = a.DEBUG;", "x = a.DEBUG;"},
      // A value that names itself, directly or through another, stops expanding.
      {"x = SELF; y = P;", "x = SELF; y = P;"},
  });
  EXPECT_EQ(run_pass(inline_with(o), "x = W;"), "x=two words;");
  ::unsetenv("ZEK_TEST_UNSET_ENV");
  ::setenv("ZEK_TEST_SET_ENV", "on", 1);
  opt::GlobalPassOption listed;
  listed.envs = std::vector<std::string>{"ZEK_TEST_UNSET_ENV", "ZEK_TEST_SET_ENV"};
  check_table(inline_with(listed), {
      {"x = process.env.ZEK_TEST_UNSET_ENV; y = process.env.ZEK_TEST_SET_ENV; z = process.env.NODE_ENV;", "x = ''; y = 'on'; z = null;"},
  });
  check_table(inline_with(std::nullopt), {{"x = DEBUG;", "x = DEBUG;"}});
}

}  // namespace
